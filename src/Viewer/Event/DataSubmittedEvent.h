#pragma once
// Data a control wants sent to the service for the content on display.
#include "Util/Xml.h"

#include <QLatin1StringView>
#include <functional>

namespace Tavlo::Viewer {

struct DataSubmittedEvent
{
    static constexpr QLatin1StringView TYPE{"dataSubmitted"};

    double ContentId = 0;
    Util::XmlElement DataXML;
    std::function<void(bool)> Callback;
};

} // namespace Tavlo::Viewer
