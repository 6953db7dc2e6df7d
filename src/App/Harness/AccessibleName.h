#pragma once
// The name a screen reader reads for an item: its Accessible attached object's, or empty.
#include <QQuickItem>

namespace Tavlo::App {

inline QString AccessibleName(const QQuickItem* item)
{
    const auto children = item->children();
    for (const QObject* child : children)
        if (child->inherits("QQuickAccessibleAttached")) return child->property("name").toString();
    return {};
}

} // namespace Tavlo::App
