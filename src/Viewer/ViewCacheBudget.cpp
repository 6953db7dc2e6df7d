/*
 * Keeps views in order of use and works out which cached ones to give up. Shown moves a view to
 * the end of _Order; OverBudget reads that order and only names views, so removing them is left to
 * the caller.
 */
#include "Viewer/ViewCacheBudget.h"

#include "Viewer/Component/ContentView.h"

#include <algorithm>

namespace Tavlo::Viewer {

void ViewCacheBudget::SetLimits(int maxScreens, int maxControls)
{
    _MaxScreens = std::max(1, maxScreens);
    _MaxControls = std::max(1, maxControls);
}

void ViewCacheBudget::Shown(ContentView* view)
{
    // Removing the old entry first keeps one per view; entries of destroyed views go too.
    _Order.removeIf([view](const QPointer<ContentView>& entry) { return entry.isNull() || entry == view; });
    if (view) _Order.append(view);
}

QList<ContentView*> ViewCacheBudget::OverBudget(const QList<ContentView*>& cached,
                                                const std::function<bool(const ContentView*)>& keep)
{
    qsizetype screens = cached.size();
    qsizetype controls = 0;
    for (const ContentView* view : cached)
        controls += view->ContentControls().size();
    if (screens <= _MaxScreens && controls <= _MaxControls) return {};

    // A cached screen never shown through here (cached before this budget saw it) goes first.
    QList<ContentView*> byAge;
    for (ContentView* view : cached)
        if (std::none_of(_Order.begin(), _Order.end(), [view](const auto& entry) { return entry == view; }))
            byAge.append(view);
    for (const auto& entry : std::as_const(_Order))
        if (entry && cached.contains(entry.data())) byAge.append(entry.data());

    QList<ContentView*> drop;
    for (ContentView* view : byAge) {
        if (screens <= _MaxScreens && controls <= _MaxControls) break;
        // Skipped without lowering the totals, so the result can stay over budget. With 18 small
        // screens and a limit of 16, the two oldest not kept are named.
        if (keep && keep(view)) continue;
        drop.append(view);
        --screens;
        controls -= view->ContentControls().size();
    }
    return drop;
}

} // namespace Tavlo::Viewer
