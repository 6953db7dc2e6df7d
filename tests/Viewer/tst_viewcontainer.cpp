// The view container: the view cache with its clock, selections, sub-contents, data submission,
// the back key, orientation changes, creation complete and faults while a screen is built.
#include "ViewerTestSupport.h"

#include "BL/AppSettingManager.h"
#include "Core/Motion.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Core/SorviApplication.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/GlobalSettings.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Controls/Image/ImageControl.h"
#include "Viewer/ViewContainer.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <memory>
#include <optional>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::BL::AppSettingManager;
using Tavlo::Util::GlobalSettings;

// Lets the optional travel through the QVariant cells of the test data table, where a null has to
// stay distinct from an empty string or a "0".
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Applies a settings answer; nullopt values leave the key out.
void applySettings(const QList<std::pair<QString, QString>>& settings)
{
    auto response = std::make_shared<Tavlo::ServiceAccess::SettingsResponse>();
    for (const auto& [key, value] : settings)
        response->AddSetting(key, value);
    // Callers that add another key pass ContentCacheTime again, so they do not depend on whether a
    // second answer adds to the first or replaces it.
    AppSettingManager::Instance().HandleResponse(response);
}

// An application object that offers the landscape switch.
class LandscapeApp : public Tavlo::Core::SorviApplication
{
    Q_OBJECT
    Q_PROPERTY(bool AllowLandscape MEMBER allowLandscape)
public:
    // Written through the AllowLandscape property and read directly by the test. A MEMBER property
    // has no setter, so a write changes this flag and nothing else.
    bool allowLandscape = false;
    double scaleFactor() const override { return 1; }
};

// The two contents differ only in their id, so one can push the other off display. Both hold the
// same control, so their log entries read alike ("Unload:A") and only order or count tells them
// apart.
const char* const Main5 = "<Content contentId='5'><A/></Content>";
const char* const Main6 = "<Content contentId='6'><A/></Content>";
} // namespace

// Each test gets a new container from init, built after the fake clock, the settings and the
// cleared logs are in place, and drives it through its public calls. Results are read from four
// sides: the current and cached views, signal spies, the static log of the recording controls, and
// the trace lines. Time passes for the cache only when a test adds to the clock, while transitions
// run on real time. Static state such as preview mode, reduced motion and the platform services
// outlives a container, so a test that changes it has to put it back or leave that to init.
class ViewContainerTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the container so that it is destroyed after it: skins stay available as long
    // as a container can exist.
    std::unique_ptr<QmlFixture> qml;
    std::unique_ptr<ViewContainer> container;
    // Shared with the platform services, so adding to its now here moves the time the container
    // sees. The unit is milliseconds, while ContentCacheTime is in seconds.
    std::shared_ptr<Tavlo::Core::Platform::FakeClock> clock;
    QStringList traceLines;

    // Replaces the container, which destroys the previous one with its views and ends what a spy
    // on it could record. A test that calls this again must therefore create its spies and take
    // its view pointers afterwards. The controls are registered under the element name plus
    // "Control", so <A/> in a content builds AControl and logs as "A".
    ViewContainer* makeContainer(bool complete = true)
    {
        container = std::make_unique<ViewContainer>();
        container->setSize({400, 600});
        container->RegisterControl(QStringLiteral("AControl"), Recording());
        container->RegisterControl(QStringLiteral("OnlyControl"), Recording());
        // This control builds without trouble and throws only when its own back handling is
        // called, so a screen holding it can be shown first.
        container->RegisterControl(QStringLiteral("BadBackControl"), Recording([](RecordingControl* c) {
                                       c->SetEnableCustomBackButtonHandling(true);
                                       c->onCustomBack = [] { throw std::runtime_error("bad back"); };
                                   }));
        // Two history steps mean that the control takes two back presses before the key can leave
        // the screen.
        container->RegisterControl(QStringLiteral("PageControl"),
                                   Recording([](RecordingControl* c) { c->historySteps = 2; }));
        container->RegisterControl(QStringLiteral("NoCacheControl"),
                                   Recording([](RecordingControl* c) { c->SetAllowViewChaching(false); }));
        container->RegisterControl(QStringLiteral("TurnControl"),
                                   Recording([](RecordingControl* c) { c->SetAllowAutoOrientation(true); }));
        container->RegisterControl(QStringLiteral("NoBackgroundControl"),
                                   Recording([](RecordingControl* c) { c->SetAllowBackgroundImage(false); }));
        // The first callback stays empty and the second one throws, which makes the building of
        // the whole screen fail, not a later call.
        container->RegisterControl(QStringLiteral("BadControl"), Recording({}, [](RecordingControl*) {
                                       throw std::runtime_error("bad element");
                                   }));
        // Creating the skin brings the container to creation complete. Passing false stops short
        // of that, so a test can hand over content first.
        if (complete) container->createSkin();
        return container.get();
    }

    // Returns the new view only if the build succeeds; after a fault the current view is still the
    // earlier one. The container owns the view, so hold it in a QPointer if it may be released
    // during the test.
    ContentView* show(const char* xml)
    {
        container->ShowContent(Xml(xml));
        return container->CurrentView();
    }

private slots:
    void initTestCase()
    {
        // The signal spies store arguments as QVariant, and subContent takes the XML element and
        // the callback out of them again.
        qRegisterMetaType<Tavlo::Util::XmlElement>();
        qRegisterMetaType<std::function<void(bool)>>();
        qml = std::make_unique<QmlFixture>();
        for (const char* skin : {"RecordingControlSkin", "TitleBarControlSkin"})
            qml->UseEmptySkin(QString::fromLatin1(skin));
        // Tests look the two items up by objectName, so the names must match. The items have no
        // size of their own, so tests that depend on geometry set it by hand.
        qml->UseSkin(QStringLiteral("ViewContainerSkin"), "import QtQuick\nItem {\n"
                                                          "  Item { objectName: 'groupBackgroundImage' }\n"
                                                          "  Item { objectName: 'groupContainer' }\n}\n");
        Tavlo::Util::Trace::SetSink([this](const QString& line) { traceLines << line; });
    }

    void init()
    {
        // The clock has to be in place before makeContainer below, and a new one for each test
        // keeps added time from leaking into the next.
        clock = std::make_shared<Tavlo::Core::Platform::FakeClock>();
        clock->now = 1'700'000'000'000;
        Tavlo::Core::Platform::Services::Instance().SetClock(clock);
        // Reset comes first so that no setting from an earlier test survives, then the library is
        // initialised, then settings are applied. cacheAge repeats the same order.
        AppSettingManager::Reset();
        Tavlo::Viewer::InitializeViewerLibrary();
        applySettings({{"ContentCacheTime", "300"}});
        // Tests that switch preview mode on restore it themselves, but a failed QCOMPARE returns
        // at once and skips that line. This assignment covers that case.
        GlobalSettings::ViewerRunsInPreviewMode = false;
        RecordingControl::Log.clear();
        traceLines.clear();
        makeContainer();
    }

    void cleanup() { container.reset(); }

    // A cached screen counts as fresh while its age is below the cache time: 299,999 ms is under
    // 300 x 1000, 300,000 ms is not. A cache time of 0 gives no hits, and missing settings behave
    // the same even at age 0.
    void cacheAge_data()
    {
        QTest::addColumn<std::optional<QString>>("cacheTime"); // nullopt: no settings answer yet
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("hit");
        QTest::newRow("299 999 ms under 300 s") << std::optional<QString>("300") << qint64(299'999) << true;
        QTest::newRow("300 000 ms under 300 s") << std::optional<QString>("300") << qint64(300'000) << false;
        QTest::newRow("cache time 0") << std::optional<QString>("0") << qint64(1) << false;
        QTest::newRow("no settings yet") << std::optional<QString>() << qint64(0) << false;
    }
    void cacheAge()
    {
        QFETCH(std::optional<QString>, cacheTime);
        QFETCH(qint64, age);
        QFETCH(bool, hit);
        // init has already applied 300 seconds, so the row without settings needs a reset to get
        // back to the state before any answer.
        AppSettingManager::Reset();
        Tavlo::Viewer::InitializeViewerLibrary();
        if (cacheTime) applySettings({{"ContentCacheTime", *cacheTime}});
        makeContainer();
        // The spy must follow makeContainer, because the container from init is gone by now.
        QSignalSpy selected(container.get(), &ViewContainer::contentSelected);

        ContentView* first = show(Main5);
        QCOMPARE(container->CachedView(5), first); // stored whatever the cache time
        QVERIFY(traceLines.contains(QStringLiteral("caching content view: 5")));
        ContentView* second = show(Main6);
        clock->now += age;
        // Showing the second screen has already logged calls. Clearing here leaves only what the
        // selection itself causes.
        RecordingControl::Log.clear();
        container->ContentSelected(5, {QStringLiteral("gps")});

        QVERIFY(traceLines.contains(QStringLiteral("Content selected: 5")));
        if (hit) {
            QCOMPARE(selected.count(), 0); // the keys are not used on a hit
            QCOMPARE(container->CurrentView(), first);
            QCOMPARE(RecordingControl::Log,
                     (QStringList{"Resume:A", "Unload:A"})); // resumed, then the old one unloaded
            QCOMPARE(container->CurrentMainContentXML(), first->ContentXML());
            QVERIFY(traceLines.contains(QStringLiteral("Using view from cache: 5")));
        } else {
            QCOMPARE(selected.count(), 1);
            QCOMPARE(selected[0][0].toDouble(), 5.0);
            QCOMPARE(selected[0][1].toStringList(), QStringList{"gps"});
            // A miss has two effects: the old entry leaves the cache, and contentSelected asks for
            // the content with the given keys. The display does not change until someone calls
            // ShowContent.
            QCOMPARE(container->CachedView(5), nullptr); // the stale entry is dropped
            QCOMPARE(container->CurrentView(), second);  // until the content arrives
        }
    }

    // The first selection comes 200 s after building and hits; the second comes 300 s after
    // building and misses. If a hit restarted the age, the second would see 100 s and no signal
    // would be sent.
    void ageCountsFromBuilding()
    {
        ContentView* first = show(Main5);
        show(Main6);
        clock->now += 200'000;
        container->ContentSelected(5);
        QCOMPARE(container->CurrentView(), first);
        show(Main6);
        clock->now += 100'000; // shown again 100 s ago, built 300 s ago
        QSignalSpy selected(container.get(), &ViewContainer::contentSelected);
        container->ContentSelected(5);
        QCOMPARE(selected.count(), 1);
    }

    // Building an id that is already cached shows the new view but does not replace the stored
    // one. A later selection therefore brings back the first view, not the one shown last.
    void firstStoredScreenStays()
    {
        ContentView* first = show(Main5);
        ContentView* rebuilt = show(Main5);
        QVERIFY(rebuilt != first);
        QCOMPARE(container->CachedView(5), first);
        QCOMPARE(container->CurrentView(), rebuilt);
        show(Main6);
        container->ContentSelected(5);
        QCOMPARE(container->CurrentView(), first);
    }

    // The cache keeps the most recently shown screens within a count of screens and of controls;
    // the screen on display and those the back key leads through stay even past it. Steps:
    // "show ID[>PARENT]" builds a content, "select ID" picks it (from the cache when there).
    void cacheBudget_data()
    {
        QTest::addColumn<int>("maxScreens");
        QTest::addColumn<int>("maxControls");
        QTest::addColumn<int>("controlsPerScreen");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("cached");
        const QStringList four{"show 1", "show 2", "show 3", "show 4"};
        QTest::newRow("at the screen budget") << 4 << 100 << 1 << four << QList<int>{1, 2, 3, 4};
        QTest::newRow("one screen past it") << 3 << 100 << 1 << four << QList<int>{2, 3, 4};
        // Selecting 1 moves it behind 2 and 3, so the order is 2, 3, 1. Showing 4 then exceeds the
        // three allowed screens, and 2 is the oldest.
        QTest::newRow("a screen shown again goes last")
            << 3 << 100 << 1 << QStringList{"show 1", "show 2", "show 3", "select 1", "show 4"}
            << QList<int>{1, 3, 4};
        QTest::newRow("at the control budget") << 10 << 8 << 2 << four << QList<int>{1, 2, 3, 4};
        // Four screens of two controls make 8, one above the limit of 7. Dropping screen 1 leaves
        // 6, although 10 screens would be allowed.
        QTest::newRow("one control past it") << 10 << 7 << 2 << four << QList<int>{2, 3, 4};
        QTest::newRow("the back path stays past the budget")
            << 2 << 100 << 1 << QStringList{"show 1", "show 2>1", "show 3>2"} << QList<int>{1, 2, 3};
        // While 4 is shown, its parents 3, 2 and 1 are held. Screen 5 has no parent, so that hold
        // ends and the cache shrinks to the two most recent screens.
        QTest::newRow("off the back path it goes again")
            << 2 << 100 << 1 << QStringList{"show 1", "show 2>1", "show 3>2", "show 4>3", "show 5"}
            << QList<int>{4, 5};
        // Each screen has three controls, more than the single one allowed, so even one screen is
        // over the limit. The one on display is kept all the same.
        QTest::newRow("the shown screen stays alone") << 1 << 1 << 3 << four << QList<int>{4};
    }
    void cacheBudget()
    {
        QFETCH(int, maxScreens);
        QFETCH(int, maxControls);
        QFETCH(int, controlsPerScreen);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, cached);
        container->SetCacheBudget(maxScreens, maxControls);
        // The map is ordered by id, so the kept list below comes out ascending and can be compared
        // directly with the expected one. The QPointers turn null when a view is destroyed.
        std::map<int, QPointer<ContentView>> built;
        for (const QString& step : steps) {
            // "show 2>1" splits into "show" and "2>1", then into the id 2 and the parent 1.
            // Without ">" the list has one entry and no parentId is written.
            const QStringList words = step.split(u' ');
            const QStringList ids = words[1].split(u'>');
            const int id = ids[0].toInt();
            if (words[0] == QLatin1String("select")) {
                container->ContentSelected(id);
                // Only a cache hit changes the view within the call, so this also proves that the
                // screen was still cached. A miss would leave the earlier screen current.
                QCOMPARE(container->CurrentView()->ContentId(), double(id));
                continue;
            }
            QString xml = QStringLiteral("<Content contentId='%1'").arg(id);
            if (ids.size() > 1) xml += QStringLiteral(" parentId='%1'").arg(ids[1]);
            xml += u'>' + QStringLiteral("<A/>").repeated(controlsPerScreen) + QStringLiteral("</Content>");
            built[id] = show(qPrintable(xml));
        }
        QList<int> kept;
        for (const auto& [id, view] : built)
            if (container->CachedView(id)) kept.append(id);
        QCOMPARE(kept, cached);
        // The loop above can only find ids that were built here. The total count makes sure
        // nothing else is stored.
        QCOMPARE(container->CachedViewCount(), int(cached.size()));
        for (const auto& [id, view] : built)
            if (!cached.contains(id)) QTRY_VERIFY(view.isNull()); // a dropped screen goes
    }

    void selectingTheShownScreen()
    {
        // A fresh cached screen on display is resumed, unloaded and shown again.
        ContentView* shown = show("<Content contentId='5'><Only/></Content>");
        RecordingControl::Log.clear();
        QSignalSpy selected(container.get(), &ViewContainer::contentSelected);
        container->ContentSelected(5);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(container->CurrentView(), shown);
        // The same view is both the one coming and the one left, so its control gets both calls,
        // in the order a change between two screens gives.
        QCOMPARE(RecordingControl::Log, (QStringList{"Resume:Only", "Unload:Only"}));
    }

    // The switch is set on each screen change in both directions: on for a screen whose control
    // allows auto orientation, off again for one without. The application object has to exist
    // before the first screen is shown.
    void landscapeSwitchFollowsScreen()
    {
        LandscapeApp app;
        show("<Content contentId='9'><Turn/></Content>");
        QCOMPARE(app.allowLandscape, true);
        show(Main5);
        QCOMPARE(app.allowLandscape, false);
    }

    void nothingCached_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("xml");
        QTest::newRow("preview mode") << true << Main5;
        // The control that forbids caching sits between two that allow it, so the row fails if
        // only the first or the last control decides.
        QTest::newRow("a control forbids caching")
            << false << "<Content contentId='5'><A/><NoCache/><A/></Content>";
        QTest::newRow("unreadable content id") << false << "<Content contentId='five'><A/></Content>";
    }
    void nothingCached()
    {
        QFETCH(bool, preview);
        QFETCH(QString, xml);
        GlobalSettings::ViewerRunsInPreviewMode = preview;
        QSignalSpy selected(container.get(), &ViewContainer::contentSelected);
        container->ShowContent(XmlElement::Parse(xml));
        show(Main6);
        QCOMPARE(container->CachedView(5), nullptr);
        container->ContentSelected(5);
        // With nothing stored, the selection has to go out as a request. This holds even for the
        // id that could not be read, since 5 was never stored.
        QCOMPARE(selected.count(), 1);
        GlobalSettings::ViewerRunsInPreviewMode = false;
    }

    // A view that may not be cached is released as soon as another replaces it, while a cached one
    // lives until the cache lets go of it. Release may take a turn of the event loop, hence the
    // polling checks.
    void replacedScreensAreReleased()
    {
        QPointer<ContentView> uncached = show("<Content contentId='8'><NoCache/></Content>");
        show(Main6);
        QTRY_VERIFY(uncached.isNull());
        QPointer<ContentView> cached = container->CachedView(6);
        show(Main5);
        container->ClearViewStack();
        QTRY_VERIFY(cached.isNull());
        QVERIFY(container->CurrentView()); // the shown screen stays
    }

    void subContent()
    {
        QSignalSpy submitted(container.get(), &ViewContainer::dataSubmitted);
        ContentView* main = show("<Content contentId='31' parentId='4' title='Shop'><A/></Content>");
        container->SubContentSelected(Xml("<Content><A/></Content>"));
        ContentView* sub = container->CurrentView();
        QVERIFY(sub != main);
        QCOMPARE(sub->ContentId(), 31.0);
        // The sub-content takes its main content's id both as its own and as its parent, so the
        // parent is 31 and not the 4 of the main content. Back from it therefore leads to the main
        // content.
        QCOMPARE(sub->ParentContentId(), 31.0);
        QCOMPARE(container->CachedView(31), main); // same id: the main screen stays cached
        QVERIFY(traceLines.contains(QStringLiteral("SubContent selected:<Content><A/></Content>")));

        // A sub-content of a sub-content is built under the same main content.
        container->SubContentSelected(Xml("<Sub><A/></Sub>"));
        QCOMPARE(container->CurrentView()->ParentContentId(), 31.0);
        // The title is not in the sub-content's XML; it comes from the main content, two levels
        // up.
        QCOMPARE(container->CurrentView()->ContentXML().Attribute("title"), QStringLiteral("Shop"));

        bool outcome = false;
        container->DataSubmitted(Xml("<Newsletter/>"), [&](bool ok) { outcome = ok; });
        QCOMPARE(submitted.count(), 1);
        // Data submitted from a sub-content goes out under the main content's id. The callback
        // travels as the third argument, and calling it from the spy must reach the lambda passed
        // in above.
        QCOMPARE(submitted[0][0].toDouble(), 31.0);
        QCOMPARE(submitted[0][1].value<XmlElement>().Name(), QStringLiteral("Newsletter"));
        submitted[0][2].value<std::function<void(bool)>>()(true);
        QVERIFY(outcome);
    }

    // In preview neither the signal nor the callback occurs, so a caller gets no outcome at all,
    // not a false one.
    void dataNotSubmittedInPreview()
    {
        GlobalSettings::ViewerRunsInPreviewMode = true;
        QSignalSpy submitted(container.get(), &ViewContainer::dataSubmitted);
        show(Main5);
        bool called = false;
        container->DataSubmitted(Xml("<UsedCoupon/>"), [&](bool) { called = true; });
        GlobalSettings::ViewerRunsInPreviewMode = false;
        QCOMPARE(submitted.count(), 0);
        QVERIFY(!called);
    }

    // Only a parent above 0 gives the key somewhere to go. In the other rows it is reported as not
    // handled and no content is requested.
    void backKey_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("handled");
        QTest::newRow("no parentId") << "<Content contentId='3'/>" << false;
        QTest::newRow("parent 0") << "<Content contentId='3' parentId='0'/>" << false;
        QTest::newRow("parent below 0") << "<Content contentId='3' parentId='-2'/>" << false;
        QTest::newRow("parent 12") << "<Content contentId='3' parentId='12'/>" << true;
    }
    void backKey()
    {
        QFETCH(QString, xml);
        QFETCH(bool, handled);
        QSignalSpy selected(container.get(), &ViewContainer::contentSelected);
        QVERIFY(!container->BackKeyPressed()); // nothing shown yet
        container->ShowContent(XmlElement::Parse(xml));
        QCOMPARE(container->BackKeyPressed(), handled);
        QCOMPARE(selected.count(), handled ? 1 : 0);
        if (handled) QCOMPARE(selected[0][0].toDouble(), 12.0);
    }

    // A page inside the screen (an in-app web page) steps back in its own history first; only
    // then does the key leave the screen.
    void backKeyStepsBackInAPageFirst()
    {
        QSignalSpy selected(container.get(), &ViewContainer::contentSelected);
        container->ShowContent(Xml("<Content contentId='3' parentId='12'><Page/></Content>"));
        RecordingControl::Log.clear();
        QVERIFY(container->BackKeyPressed());
        QVERIFY(container->BackKeyPressed());
        QCOMPARE(selected.count(), 0);
        // Checked before the third press: both presses went to the page and no request was sent.
        // The third finds the page's history used up and asks for the parent, 12.
        QCOMPARE(RecordingControl::Log, (QStringList{"BackKey:Page", "BackKey:Page"}));
        QVERIFY(container->BackKeyPressed());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected[0][0].toDouble(), 12.0);
    }

    // In a window, a screen change slides: forward the new screen comes over the one left, back
    // the one left slides off and uncovers its parent. Both are drawn until the change ends, then
    // only the current one, in its place. A cache hit slides the same way; reduced motion and a
    // turn change at once.
    void transitions_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("sliding") << false;
        QTest::newRow("reduced motion") << true;
    }
    void transitions()
    {
        QFETCH(bool, reduced);
        QQuickWindow window;
        window.resize(400, 600);
        // This sets only the visual parent. The container stays owned by the unique_ptr and
        // outlives this local window.
        container->setParentItem(window.contentItem());
        auto* group = container->findChild<QQuickItem*>(QStringLiteral("groupContainer"));
        QVERIFY(group);
        group->setSize(container->size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        container->SetTransitionsEnabled(true);
        Tavlo::Core::Motion::SetReduced(reduced);
        // Reduced motion is static, so the guard resets it even when a failed check returns early.
        auto restore = qScopeGuard([] { Tavlo::Core::Motion::SetReduced(false); });
        QSignalSpy ended(container.get(), &ViewContainer::transitionFinished);

        ContentView* parent = show(Main5);
        QVERIFY(!container->IsTransitionRunning()); // nothing to slide from
        // Runs one screen change and checks it during and after the slide. Pass null for the
        // coming view if the step builds it, since its address is known only afterwards. The z of
        // the leaving view tells the direction: 0 when the new screen comes over it, 1 when it
        // slides off on top of its parent.
        auto change = [&](auto step, ContentView* leaving, ContentView* coming, double leavingZ) {
            QElapsedTimer timer;
            timer.start();
            step();
            if (!coming) coming = container->CurrentView(); // a new screen
            QCOMPARE(container->CurrentView(), coming);
            QCOMPARE(container->IsTransitionRunning(), !reduced);
            if (!reduced) {
                QVERIFY(leaving->isVisible() && leaving->parentItem() == group);
                QCOMPARE(leaving->z(), leavingZ);
                QTRY_VERIFY_WITH_TIMEOUT(!container->IsTransitionRunning(), 5000);
                // The lower limit shows that the slide really took time and was not cut short to
                // its end.
                QVERIFY2(timer.elapsed() >= 200, qPrintable(QString::number(timer.elapsed())));
            }
            QVERIFY(!leaving->isVisible());
            QCOMPARE(leaving->x(), 0.0);
            QCOMPARE(coming->x(), 0.0);
            QVERIFY(coming->isVisible());
        };
        change([&] { show("<Content contentId='6' parentId='5'><A/></Content>"); }, parent, nullptr, 0);
        ContentView* child = container->CurrentView();
        change([&] { container->ContentSelected(5); }, child, parent, 1); // back, from the cache
        change([&] { container->ContentSelected(6); }, parent, child, 0); // forward, from the cache
        // One signal for each of the three slides. With reduced motion no transition starts, so
        // none can finish.
        QCOMPARE(ended.count(), reduced ? 0 : 3);

        // A change that starts while one runs ends that one first, where it was going.
        container->ContentSelected(5);
        container->ContentSelected(6);
        QCOMPARE(container->CurrentView(), child);
        QTRY_VERIFY_WITH_TIMEOUT(!container->IsTransitionRunning(), 5000);
        QVERIFY(!parent->isVisible());
        QCOMPARE(parent->x(), 0.0);
        QCOMPARE(child->x(), 0.0);
    }

    // A screen whose control allows auto orientation keeps its view and only passes the turn on to
    // its controls; other screens are built again.
    void orientationChange()
    {
        ContentView* turning = show("<Content contentId='9'><Turn/></Content>");
        RecordingControl::Log.clear();
        container->OrientationChange();
        QCOMPARE(container->CurrentView(), turning);
        QCOMPARE(RecordingControl::Log, QStringList{"Orientation:Turn"});

        // Without auto orientation a turn builds the main content again, also over a sub-content.
        ContentView* main = show(Main5);
        container->SubContentSelected(Xml("<X><A/></X>"));
        container->setSize({600, 400});
        container->OrientationChange();
        QVERIFY(container->CurrentView() != main);
        // Equal XML shows that the main content was rebuilt and not the sub-content that was on
        // display. The rebuilt view does not take over the cache entry.
        QCOMPARE(container->CurrentView()->ContentXML(), main->ContentXML());
        QCOMPARE(container->CachedView(5), main);
    }

    // A resize that is no turn (the on-screen keyboard, a window dragged) keeps the screen with
    // its state; a turn signalled as width, height and orientation in turn builds it once.
    void resizeKeepsTheScreen()
    {
        QTRY_VERIFY(container->IsCreationComplete());
        ContentView* main = show(Main5);
        // At 400 x 300 the shape has become wider than tall but the width is unchanged, so shape
        // alone must not count as a turn.
        container->setSize({400, 300}); // the keyboard takes the lower part, wider than tall now
        container->OrientationChange();
        container->setSize({400, 600});
        container->OrientationChange();
        QCOMPARE(container->CurrentView(), main);

        RecordingControl::Log.clear();
        // 600 x 600 is only half of a turn. The rebuild comes when the height follows to give 600
        // x 400, and the repeated notice must not add another.
        container->setSize({600, 600}); // width first
        container->OrientationChange();
        QCOMPARE(container->CurrentView(), main);
        container->setSize({600, 400}); // then height
        container->OrientationChange();
        container->OrientationChange(); // and the orientation's own notice
        ContentView* turned = container->CurrentView();
        QVERIFY(turned != main);
        QCOMPARE(RecordingControl::Log.count(QStringLiteral("Unload:A")), 1); // one rebuild only
        container->setSize({600, 300});
        container->OrientationChange();
        QCOMPARE(container->CurrentView(), turned);
    }

    // A sub-content screen is built anew on every tap and never cached, not even under its main
    // content's id: back from it leads to its main content, also when that may not be cached.
    void subScreenIsBuiltAnewEveryTime_data()
    {
        QTest::addColumn<QString>("mainXml");
        QTest::newRow("main cached") << "<Content contentId='40' parentId='1'><A/></Content>";
        QTest::newRow("main not cached") << "<Content contentId='40' parentId='1'><NoCache/></Content>";
    }
    void subScreenIsBuiltAnewEveryTime()
    {
        QFETCH(QString, mainXml);
        const QByteArray main = mainXml.toUtf8();
        QTRY_VERIFY(container->IsCreationComplete());
        QSignalSpy selected(container.get(), &ViewContainer::contentSelected);
        ContentView* mainView = show(main.constData());
        // This is 1 or 0 depending on the row. The sub-screen must leave it unchanged in both,
        // although it carries the main content's id.
        const int cachedBefore = container->CachedViewCount();
        const XmlElement sub = Xml("<Page><A/></Page>");
        container->SubContentSelected(sub);
        QPointer<ContentView> subView = container->CurrentView();
        QVERIFY(subView != mainView);
        QCOMPARE(container->CachedViewCount(), cachedBefore);

        QVERIFY(container->BackKeyPressed());
        if (container->CachedView(40)) {
            QCOMPARE(container->CurrentView(), mainView);
        } else {
            QCOMPARE(selected.count(), 1); // the main content is requested, not the sub-screen shown
            QCOMPARE(selected[0][0].toDouble(), 40.0);
            // The test answers the request as the application would, so that both rows go on from
            // the main screen.
            show(main.constData());
        }
        container->SubContentSelected(sub);
        QVERIFY(container->CurrentView() != subView);
        QTRY_VERIFY(subView.isNull()); // the first one went once it was left
    }

    // ShowContent before creation complete builds at once, and completion builds the content a
    // second time; the first view keeps the cache entry. SetContentXMLSource only stores the
    // content, and the first build happens at completion.
    void creationComplete()
    {
        makeContainer(false);
        ContentView* early = show(Main5);
        QVERIFY(early);
        QCOMPARE(container->skinState(), QStringLiteral("disabled"));
        container->createSkin();
        QCOMPARE(container->skinState(), QStringLiteral("normal"));
        QVERIFY(container->CurrentView() != early); // built once more
        QCOMPARE(container->CachedView(5), early);

        // Content handed over before creation complete waits for it.
        makeContainer(false);
        container->SetContentXMLSource(Xml(Main6));
        QCOMPARE(container->CurrentView(), nullptr);
        container->createSkin();
        QVERIFY(container->CurrentView());
        QCOMPARE(container->CurrentView()->ContentId(), 6.0);
    }

    void debugMessageAtCreationComplete()
    {
        QQuickItem root;
        // The message box opens during makeContainer, so the root, the device values and the debug
        // flag must all be set before that call.
        Tavlo::Core::PopUpManager::Instance().SetRoot(&root);
        auto device = std::make_shared<Tavlo::Core::Platform::FakeDeviceInfo>();
        device->dpi = 240;
        Tavlo::Core::Platform::Services::Instance().SetDeviceInfo(device);
        GlobalSettings::SetDeviceOS(QStringLiteral("Linux"));
        GlobalSettings::DebugEnabled = true;
        makeContainer();
        GlobalSettings::DebugEnabled = false;
        auto* box = qobject_cast<MessageBox*>(Tavlo::Core::PopUpManager::Instance().Top());
        QVERIFY(box);
        QCOMPARE(box->message(), QStringLiteral("OS: Linux\nDPI240"));
        // The root item is local, so the pop-ups and the reference to it have to go before this
        // method returns.
        Tavlo::Core::PopUpManager::Instance().Clear();
        Tavlo::Core::PopUpManager::Instance().SetRoot(nullptr);
        Tavlo::Core::Platform::Services::Instance().Reset();
    }

    // A failed build must leave no trace: the old screen stays current and is not unloaded, the
    // broken one is not cached, and the main content XML still belongs to the screen on display.
    // The fault is reported through contentFailed with the exception's text.
    void faultWhileBuildingKeepsScreen()
    {
        QSignalSpy failed(container.get(), &ViewContainer::contentFailed);
        ContentView* good = show(Main5);
        RecordingControl::Log.clear();
        container->ShowContent(Xml("<Content contentId='7'><A/><Bad/></Content>"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed[0][0].toString(), QStringLiteral("bad element"));
        QCOMPARE(container->CurrentView(), good);
        QCOMPARE(container->CachedView(7), nullptr);
        QCOMPARE(container->CurrentMainContentXML(), good->ContentXML());
        QVERIFY(RecordingControl::Log.isEmpty()); // the shown screen was not unloaded

        container->SubContentSelected(Xml("<X><Bad/></X>"));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(container->CurrentView(), good);

        // A control's own back handling that fails while the screen answers a tap.
        show("<Content contentId='8' parentId='5'><BadBack/></Content>");
        // This screen was built without a fault, so the exception arises while the click is
        // handled. It comes out through the same signal as the third failure.
        container->CurrentView()->OnBackButtonClick();
        QCOMPARE(failed.count(), 3);
        QCOMPARE(failed[2][0].toString(), QStringLiteral("bad back"));
    }

    void backgroundImage_data()
    {
        QTest::addColumn<QString>("setting"); // empty: no "ViewBGImage"
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("made");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no setting") << "" << Main5 << 0 << false;
        QTest::newRow("shown") << "17" << Main5 << 1 << true;
        QTest::newRow("hidden by a control") << "17,0,0,100,100"
                                             << "<Content><NoBackground/></Content>" << 1 << false;
    }
    // The background picture covers the container at every size without distortion: a short wide
    // picture on a tall screen grows to the screen's height, cut at the sides; on a wide screen it
    // spans the width with its bottom on the bottom.
    void backgroundCoversTheContainer_data()
    {
        QTest::addColumn<QSizeF>("containerSize");
        QTest::addColumn<QRectF>("expected");
        // The picture is 400 x 500 units (4:5).
        QTest::newRow("tall screen") << QSizeF(400, 834) << QRectF(-133.6, 0, 667.2, 834);
        QTest::newRow("screen of the picture's shape") << QSizeF(400, 500) << QRectF(0, 0, 400, 500);
        // The scale is the larger of the two ratios. Here 800/400 = 2 beats 480/500 = 0.96, giving
        // 800 x 1000 and a top of 480 - 1000 = -520. In the tall row 834/500 = 1.668 wins, giving
        // a width of 667.2 and a left edge of (400 - 667.2) / 2 = -133.6.
        QTest::newRow("wide screen") << QSizeF(800, 480) << QRectF(0, -520, 800, 1000);
    }
    void backgroundCoversTheContainer()
    {
        QFETCH(QSizeF, containerSize);
        QFETCH(QRectF, expected);
        applySettings({{"ContentCacheTime", "300"}, {"ViewBGImage", "17"}});
        container->SetBackgroundImageFactory([](const QString&) {
            // The implicit size stands for the picture's natural size, from which the container
            // works out the scale.
            auto* picture = new QQuickItem;
            picture->setImplicitWidth(400);
            picture->setImplicitHeight(500);
            return picture;
        });
        QTRY_VERIFY(container->IsCreationComplete());
        container->setSize(containerSize);
        // This test's skin does not size its groups; the real one fills the container with them.
        container->findChild<QQuickItem*>(QStringLiteral("groupBackgroundImage"))->setSize(containerSize);
        show(Main5);
        const QRectF placed(container->BackgroundImage()->position(), container->BackgroundImage()->size());
        QCOMPARE(placed, expected);
    }

    // The real background picture: fetched whole, and drawn over all of its box even where the
    // picture is smaller than the screen it covers.
    void backgroundPictureFillsItsBox()
    {
        auto loader = std::make_shared<Tavlo::Core::Platform::FakeBitmapLoader>();
        // The request stays pending until the test answers it, so its query can be checked before
        // any picture exists.
        loader->answerAutomatically = false;
        Tavlo::Core::Platform::Services::Instance().SetBitmapLoader(loader);
        applySettings({{"ContentCacheTime", "300"},
                       {"ViewBGImage", "17"},
                       {"ImageServiceURL", "http://127.0.0.1:9/Image.ashx"}});
        makeContainer();
        QTRY_VERIFY(container->IsCreationComplete());
        container->setSize({400, 834});
        container->findChild<QQuickItem*>(QStringLiteral("groupBackgroundImage"))->setSize({400, 834});
        show(Main5);
        qobject_cast<Tavlo::Core::SkinnableComponent*>(container->BackgroundImage())->createSkin();
        QTRY_COMPARE(loader->pending.size(), 1);
        QCOMPARE(loader->requested.first().query(), QStringLiteral("id=17")); // no size: the whole picture
        QImage picture(200, 300, QImage::Format_RGB32);                       // 2:3, smaller than the screen
        picture.fill(Qt::darkGreen);
        // The picture has to be stored under the requested address before Answer looks it up.
        loader->images.insert(loader->requested.first(), picture);
        loader->Answer(loader->pending.first());
        auto* background = qobject_cast<ImageControl*>(container->BackgroundImage());
        QVERIFY(background && background->Bitmap());
        QTRY_COMPARE(background->height(), 834.0);
        QCOMPARE(background->width(), 834.0 * 2 / 3);
        ImageControlBitmap* bitmap = background->Bitmap();
        // The box of 400 x 834 needs the larger scale, 834/300 = 2.78, so the 200 x 300 picture
        // becomes 556 x 834 and starts at 200 - 278 = -78. Mapping the drawn rectangle, not just
        // the item, shows that the picture fills its box.
        QCOMPARE(bitmap->mapRectToItem(container.get(), bitmap->PictureRect()),
                 QRectF(200 - 834.0 / 3, 0, 834.0 * 2 / 3, 834));
        Tavlo::Core::Platform::Services::Instance().Reset();
    }

    // Two screens are shown, so a picture made anew for each would count 2. In the last row the
    // first screen creates it and the second only hides it. The factory receives the setting's
    // text unchanged.
    void backgroundImage()
    {
        QFETCH(QString, setting);
        QFETCH(QString, xml);
        if (!setting.isEmpty()) applySettings({{"ContentCacheTime", "300"}, {"ViewBGImage", setting}});
        QStringList references;
        container->SetBackgroundImageFactory([&](const QString& reference) {
            references << reference;
            return new QQuickItem;
        });
        show(Main6);
        container->ShowContent(XmlElement::Parse(xml));
        QTEST(int(references.size()), "made"); // made once at most
        if (!references.isEmpty()) {
            QCOMPARE(references.first(), setting);
            QTEST(container->BackgroundImage()->isVisible(), "visible");
        }
    }
};

// Supplies main and runs the private slots. The generated moc source is included after it because
// the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(ViewContainerTest)
#include "tst_viewcontainer.moc"
