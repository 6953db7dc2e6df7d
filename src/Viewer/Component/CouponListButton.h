#pragma once
// CouponListButton: the left part of a coupon ticket, a text menu button in the ticket's look.
#include "TextMenuButton.h"

namespace Tavlo::Viewer {

class CouponListButton : public Tavlo::Viewer::TextMenuButton
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CouponListButton(QQuickItem* parent = nullptr) : TextMenuButton(parent) {}
};

} // namespace Tavlo::Viewer
