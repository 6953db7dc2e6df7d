#pragma once
// ViewCacheBudget: bounds what the view cache holds. It remembers the order in which cached
// screens were last shown and, once the cache holds more screens or more controls than its
// budget, names the least recently shown ones to drop. Screens the caller must keep (the one on
// display, the screens the back key leads through) are never named, but they count.
#include <QList>
#include <QPointer>
#include <functional>

namespace Tavlo::Viewer {

class ContentView;

class ViewCacheBudget
{
public:
    // Sixteen screens, or fewer when they hold more than 400 controls between them.
    static constexpr int DefaultMaxScreens = 16;
    static constexpr int DefaultMaxControls = 400;

    int MaxScreens() const { return _MaxScreens; }
    int MaxControls() const { return _MaxControls; }
    // Values below 1 read as 1.
    void SetLimits(int maxScreens, int maxControls);

    // The screen was shown (again): it is now the most recently shown.
    void Shown(ContentView* view);

    // The cached screens to drop, least recently shown first, so that `cached` fits the budget
    // as far as screens outside `keep` allow.
    QList<ContentView*> OverBudget(const QList<ContentView*>& cached,
                                   const std::function<bool(const ContentView*)>& keep);

private:
    int _MaxScreens = DefaultMaxScreens;
    int _MaxControls = DefaultMaxControls;
    // Least recently shown first.
    QList<QPointer<ContentView>> _Order;
};

} // namespace Tavlo::Viewer
