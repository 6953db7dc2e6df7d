#pragma once
// CouponValidateButton: the right part of a coupon ticket, the push button that redeems it.
#include "MessageBoxButton.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class CouponValidateButton : public Tavlo::Viewer::MessageBoxButton
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CouponValidateButton(QQuickItem* parent = nullptr) : MessageBoxButton(parent) {}
};

} // namespace Tavlo::Viewer
