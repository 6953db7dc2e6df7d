#include "VerticalGroup.h"

namespace Tavlo::Viewer {

VerticalGroup::VerticalGroup(QQuickItem* parent) : QQuickItem(parent)
{
}

void VerticalGroup::SetFillHeight(double height)
{
    if (qFuzzyCompare(_FillHeight, height)) return;
    _FillHeight = height;
    polish();
}

void VerticalGroup::SetFillsHeight(std::function<bool(QQuickItem*)> fills)
{
    _FillsHeight = std::move(fills);
    polish();
}

void VerticalGroup::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange && value.item) {
        QQuickItem* child = value.item;
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && value.item) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
}

void VerticalGroup::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void VerticalGroup::updatePolish()
{
    Relayout();
}

void VerticalGroup::Relayout()
{
    // A hidden group (a screen kept in the view cache) keeps its last layout: every child reads as
    // invisible there, and laying that out would fold the screen to nothing and lose its scroll
    // position. Showing it again makes its children visible, which lays it out anew.
    if (_InLayout || !isVisible()) return;
    _InLayout = true;
    double y = 0;
    const auto children = childItems();
    for (QQuickItem* child : children) {
        if (!child->isVisible()) continue;
        const bool fills = _FillsHeight && _FillsHeight(child);
        child->setPosition({0, y});
        child->setSize({width(), fills ? _FillHeight : child->implicitHeight()});
        y += child->height();
    }
    setImplicitHeight(y);
    setHeight(y);
    _InLayout = false;
}

} // namespace Tavlo::Viewer
