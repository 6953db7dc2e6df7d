#pragma once
// TitleBarButton: the back button of the title bar.
#include "MessageBoxButton.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class TitleBarButton : public Tavlo::Viewer::MessageBoxButton
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TitleBarButton(QQuickItem* parent = nullptr) : MessageBoxButton(parent) {}
};

} // namespace Tavlo::Viewer
