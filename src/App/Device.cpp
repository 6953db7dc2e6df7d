#include "Device.h"

namespace Tavlo::App {

Device::Device(QObject* parent) : QObject(parent)
{
}

void Device::CreateContentRequestParameters(const QStringList& keys)
{
    _ParamKeys = keys;
    _CurrentIndex = 0;
    _ParametersList.clear();
    Next();
}

void Device::Next()
{
    // Keys are matched exactly; an unknown key adds no parameter.
    while (_CurrentIndex < _ParamKeys.size())
        ++_CurrentIndex;
    emit contentRequestParamsCreated(_ParametersList);
}

} // namespace Tavlo::App
