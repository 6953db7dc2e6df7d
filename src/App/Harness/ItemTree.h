#pragma once
// Walks an item tree: visit gets the item and every item below it, a parent before its children;
// where enter answers false, that item and all below it are left out.
#include <QQuickItem>

namespace Tavlo::App {

template <typename Enter, typename Visit>
void ForEachItemWhere(QQuickItem* item, const Enter& enter, const Visit& visit)
{
    if (!item || !enter(item)) return;
    visit(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        ForEachItemWhere(child, enter, visit);
}

template <typename Visit> void ForEachItem(QQuickItem* item, const Visit& visit)
{
    ForEachItemWhere(
        item, [](const QQuickItem*) { return true; }, visit);
}

} // namespace Tavlo::App
