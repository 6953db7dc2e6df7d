/*
 * Plays a scripted user journey against the running viewer and ends the process with a code: 0
 * when the steps went through, 1 when one failed, 2 when the script cannot be used. Start reads
 * and checks the whole script before the first step runs. Next then starts one step, most often
 * through WaitFor, which polls until the screen is ready and then acts; the act leads back to
 * Next, directly or through Gesture, or ends in Fail. The shared _Finished flag lets callbacks
 * still pending after the end do nothing. Addresses the app wants to open are collected by the
 * Recorder and written to opened.json at the end.
 */
#include "JourneyRunner.h"

#include "AccessibleName.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Core/ZoomView.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/FormFlow.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/Component/MobileTextInput.h"
#include "Viewer/Controls/Map/MapView.h"
#include "Viewer/ViewContainer.h"
#include "ViewerAppBase.h"
#include "ViewerRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace Tavlo::App {

namespace {
constexpr int kScreenLimitMs = 30000;  // a request, its answer and the building of the screen
constexpr int kElementLimitMs = 10000; // an element, an input or a message box to appear
constexpr int kSettleLimitMs = 10000;  // the pictures of a screen before it is written
constexpr int kLongPressMs = 800;      // how long a long press holds the finger down
// CheckStep accepts exactly these keys and Next has one branch for each. A kind added here without
// a branch there would pass the check and then stall the journey, since nothing would call Next
// again.
const QStringList StepKinds = {QStringLiteral("wait"),     QStringLiteral("tap"),   QStringLiteral("type"),
                               QStringLiteral("back"),     QStringLiteral("box"),   QStringLiteral("picture"),
                               QStringLiteral("swipe"),    QStringLiteral("pinch"), QStringLiteral("scroll"),
                               QStringLiteral("longpress")};
// Gesture takes whatever is not left, right or up as down, so a misspelt direction has to be
// turned away here, before the journey starts.
const QStringList SwipeDirections = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"),
                                     QStringLiteral("down")};

// Depth-first search, a parent before its children, that ends at the first item for which visit
// answers true. An invisible item is left out with all below it. A visitor that answers false
// throughout sees the whole visible tree, which is how MovableState and the scroller search use
// it.
template <typename Visit> bool AnyItem(QQuickItem* item, Visit visit)
{
    if (!item || !item->isVisible()) return false;
    if (visit(item)) return true;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        if (AnyItem(child, visit)) return true;
    return false;
}

// The comparison is exact, case included, and against the whole text. QQuickText is a private Qt
// class, so it is recognised by its class name and read through its property instead of a cast.
bool Named(const QQuickItem* item, const QString& name)
{
    if (item->objectName() == name || AccessibleName(item) == name) return true;
    return item->inherits("QQuickText") && item->property("text").toString() == name;
}

// What a finger can move under a point: the scroll positions, a picture's zoom and the map's view,
// as one text, so a gesture can tell whether it moved anything.
QString MovableState(QQuickItem* root)
{
    QString state;
    // The map's centre is printed with seven decimals because arg's default keeps six significant
    // digits: 52.520008 and 52.520012 would both read 52.52, and a short pan would look like no
    // movement.
    AnyItem(root, [&](QQuickItem* item) {
        if (item->inherits("QQuickFlickable"))
            state += QStringLiteral("F%1,%2;")
                         .arg(item->property("contentX").toDouble())
                         .arg(item->property("contentY").toDouble());
        else if (auto* zoom = qobject_cast<Core::ZoomView*>(item))
            state += QStringLiteral("Z%1,%2,%3;").arg(zoom->scale()).arg(zoom->x()).arg(zoom->y());
        else if (auto* map = qobject_cast<Viewer::MapView*>(item))
            state += QStringLiteral("M%1,%2,%3;")
                         .arg(map->centerLatitude(), 0, 'f', 7)
                         .arg(map->centerLongitude(), 0, 'f', 7)
                         .arg(map->zoomLevel());
        return false;
    });
    return state;
}

// Nothing is flicking, snapping or springing back.
bool AtRest(QQuickItem* root)
{
    // Only visible items count, so a list still moving on a hidden page does not hold up a step.
    return !AnyItem(root, [](QQuickItem* item) {
        if (item->inherits("QQuickFlickable") && item->property("moving").toBool()) return true;
        auto* zoom = qobject_cast<Core::ZoomView*>(item);
        return zoom && zoom->IsSpringingBack();
    });
}

// The item's centre in window coordinates, kept inside the window.
QPoint CentreOf(const QQuickItem* item, const QSize& window)
{
    // Clamping keeps the touch off the outermost pixels when the item reaches past an edge: in a
    // window 400 wide, a centre at x = 450 becomes 398 and one at -20 becomes 1.
    QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    c.setX(std::clamp(c.x(), 1.0, window.width() - 2.0));
    c.setY(std::clamp(c.y(), 1.0, window.height() - 2.0));
    return c.toPoint();
}

// One device serves the whole run, created at first use. Press, move and release have to come from
// the same device to count as one touch.
QPointingDevice* TouchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Compact form keeps the failure message on one line. QJsonObject sorts its keys, so "into" is
// printed before "type" whatever the order in the script.
QString StepText(const QJsonObject& step)
{
    return QString::fromUtf8(QJsonDocument(step).toJson(QJsonDocument::Compact));
}
} // namespace

// Records each address a step would have sent outside the app, with the step's number (from 1).
class JourneyRunner::Recorder : public Core::Platform::IUrlOpener
{
public:
    int step = 0; // the step running now
    QJsonArray opened, refused;

protected:
    // Answers true although nothing leaves the app, so the address counts as opened and the
    // journey goes on.
    bool OpenAllowed(const QUrl& url) override
    {
        opened.append(Entry(url));
        return true;
    }
    void Refused(const QUrl& url) override { refused.append(Entry(url)); }

private:
    // The step number is read when the address arrives, so one that comes late is booked to the
    // step running at that moment, not to the one that caused it.
    QJsonObject Entry(const QUrl& url) const
    {
        return {{QStringLiteral("step"), step}, {QStringLiteral("url"), url.toString()}};
    }
};

// Only stores what it is given; the script is not read before Start, which can still report a bad
// one through the exit code.
JourneyRunner::JourneyRunner(ViewerRunner& runner, QString scriptFile, QObject* parent)
    : QObject(parent), _Runner(runner), _File(std::move(scriptFile))
{
}

// Returns the steps, or nothing with the reason in error, which must not be null. The first
// problem ends the reading, and its step number counts from 1 as in the other messages. An empty
// list is accepted.
std::optional<QJsonArray> JourneyRunner::Read(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file;
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray()) {
        *error = file + QStringLiteral(": not a JSON list of steps") +
                 (parse.error != QJsonParseError::NoError
                      ? QStringLiteral(" (%1 at offset %2)").arg(parse.errorString()).arg(parse.offset)
                      : QString());
        return std::nullopt;
    }
    const QJsonArray steps = doc.array();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString problem =
            steps.at(i).isObject() ? CheckStep(steps.at(i).toObject()) : QStringLiteral("not an object");
        if (!problem.isEmpty()) {
            *error = QStringLiteral("step %1: %2").arg(i + 1).arg(problem);
            return std::nullopt;
        }
    }
    return steps;
}

// Returns an empty string for a usable step, else the complaint. Next relies on this and reads the
// values without testing their types again.
QString JourneyRunner::CheckStep(const QJsonObject& step)
{
    QStringList kinds;
    for (const QString& kind : StepKinds)
        if (step.contains(kind)) kinds << kind;
    // Two kinds in one step would leave the second one silently undone, since Next takes the first
    // branch that matches. Keys that are no kind are not counted, so {"tap": "OK", "note": "x"}
    // still passes.
    if (kinds.size() != 1)
        return QStringLiteral("a step names one of ") + StepKinds.join(QStringLiteral(", "));
    const QString kind = kinds.first();
    const QJsonValue v = step.value(kind);
    if (kind == u"wait" && !v.isDouble()) return QStringLiteral("\"wait\" takes a content id");
    if (kind == u"type" && (!v.isString() || !step.value(QStringLiteral("into")).isString()))
        return QStringLiteral("\"type\" takes a text and \"into\" the input's part name or label");
    if (kind == u"back" && v != QJsonValue(true)) return QStringLiteral("\"back\" takes true");
    if ((kind == u"tap" || kind == u"box" || kind == u"picture" || kind == u"longpress") &&
        (!v.isString() || v.toString().isEmpty()))
        return QStringLiteral("\"%1\" takes a text").arg(kind);
    if (kind == u"swipe" && !SwipeDirections.contains(v.toString()))
        return QStringLiteral("\"swipe\" takes left, right, up or down");
    // Both bounds are exclusive: 0.1 and 10 themselves are refused.
    if (kind == u"pinch" && (!v.isDouble() || !(v.toDouble() > 0.1 && v.toDouble() < 10)))
        return QStringLiteral("\"pinch\" takes a factor between 0.1 and 10");
    if (kind == u"scroll" && v.toString() != u"end" && v.toString() != u"start")
        return QStringLiteral("\"scroll\" takes \"end\" or \"start\"");
    if (step.contains(u"on") && (!step.value(u"on").isString() || kind == u"tap" || kind == u"longpress"))
        return QStringLiteral("\"on\" takes a part name or text, beside swipe, pinch or scroll");
    return {};
}

// Call before the event loop runs; everything after the script check happens from inside the loop.
void JourneyRunner::Start()
{
    QString error;
    const auto steps = Read(_File, &error);
    if (!steps) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // Calling exit before the loop has started has no effect, so the exit is queued to be the
        // first thing the loop does.
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(2); });
        _Finished = true;
        return;
    }
    _Steps = *steps;
    // A journey is a test: telephone numbers, mail and outside pages are recorded, not opened.
    _Opener = std::make_shared<Recorder>();
    // The app and this runner share the recorder, so WriteOpened can still read its lists at the
    // end.
    Core::Platform::Services::Instance().SetUrlOpener(_Opener);
    // Remembers only the latest fault. It does not fail the journey by itself but is added to the
    // message if a step fails later.
    connect(_Runner.App(), &ViewerAppBase::faultShown, this,
            [this](const QString& code) { _LastFault = code; });
    connect(_Runner.App(), &ViewerAppBase::startupCompleted, this, &ViewerRunner::CloseStartupDebugBoxes,
            Qt::SingleShotConnection);
    QTimer::singleShot(0, this, &JourneyRunner::Next);
}

// Starts the next step and returns; the step goes on from timers. Each branch has to end in
// exactly one call of Next or Fail: none would stall the journey, two would skip a step.
void JourneyRunner::Next()
{
    if (_Finished) return;
    if (++_Index >= _Steps.size()) return Done();
    _Opener->step = _Index + 1;
    const QJsonObject step = _Steps.at(_Index).toObject();
    ViewerAppBase* app = _Runner.App();
    // idle lets a message box stand, since a tap may be meant for it; noModal does not. Both are
    // copied into the callbacks below, because those run after this function has returned.
    auto idle = [app] { return app && app->Viewer() && !app->CurrentLoadingBox(); };
    auto noModal = [idle] { return idle() && Core::PopUpManager::Instance().Count() == 0; };

    if (step.contains(u"wait")) {
        const double id = step.value(u"wait").toDouble();
        // The view must hold the wanted content and the app must be past its initialisation. The
        // loading box is part of the test, so the old screen is not taken for the new one while a
        // request shows that box.
        WaitFor(
            kScreenLimitMs, QStringLiteral("screen of content ") + Util::NumberText::Format(id),
            [app, idle, id] {
                Viewer::ContentView* view = idle() ? app->Viewer()->CurrentView() : nullptr;
                return view && view->ContentId() == id && !app->IsInitializing();
            },
            [this] { Next(); });
    } else if (step.contains(u"tap")) {
        const QString name = step.value(u"tap").toString();
        // Carries the item from the ready test to the act. WaitFor runs both in the same timer
        // tick, so the item found is still the one on the screen when it is used.
        auto target = std::make_shared<QQuickItem*>(nullptr);
        WaitFor(
            kElementLimitMs, QStringLiteral("enabled element \"%1\"").arg(name),
            [this, idle, name, target] { return idle() && (*target = FindTarget(name)); },
            [this, target] {
                // A button is clicked by its method and needs no position, so one scrolled out of
                // sight works too. Other elements get a real touch and must lie on the window.
                if (qobject_cast<Viewer::MessageBoxButton*>(*target)) {
                    QMetaObject::invokeMethod(*target, "click");
                } else { // a picture or a map: a finger's tap on its middle
                    if (!BringIntoView(*target)) return Fail(QStringLiteral("the element is off the screen"));
                    const QPoint at = CentreOf(*target, _Runner.Window()->size());
                    QTest::touchEvent(_Runner.Window(), TouchScreen()).press(0, at);
                    QTest::touchEvent(_Runner.Window(), TouchScreen()).release(0, at);
                }
                Next();
            });
    } else if (step.contains(u"type")) {
        const QString text = step.value(u"type").toString();
        const QString into = step.value(u"into").toString();
        auto target = std::make_shared<QQuickItem*>(nullptr);
        // The text is set as a property, without key events, so the input may be scrolled out of
        // view. An open message box holds the step back, as it would a user.
        WaitFor(
            kElementLimitMs, QStringLiteral("input \"%1\"").arg(into),
            [this, noModal, into, target] { return noModal() && (*target = FindInput(into)) != nullptr; },
            [this, target, text] {
                (*target)->setProperty("text", text);
                Next();
            });
    } else if (step.contains(u"back")) {
        WaitFor(kElementLimitMs, QStringLiteral("screen free for the back key"), noModal, [this, app] {
            if (!app->Viewer()->BackKeyPressed())
                return Fail(QStringLiteral("the screen has no parent to go back to"));
            Next();
        });
    } else if (step.contains(u"box")) {
        const QString button = step.value(u"box").toString();
        // Waits for the topmost pop-up to be an open message box that carries the label. A box
        // with only an OK button is matched by that label alone, others by yes or no. Case is
        // ignored, so "ok" finds "OK".
        WaitFor(
            kElementLimitMs, QStringLiteral("message box with the button \"%1\"").arg(button),
            [button] {
                auto* box = qobject_cast<Viewer::MessageBox*>(Core::PopUpManager::Instance().Top());
                if (!box || box->IsClosed()) return false;
                if (box->buttons() == Viewer::MessageBox::BUTTON_OK)
                    return button.compare(box->okLabel(), Qt::CaseInsensitive) == 0;
                return button.compare(box->yesLabel(), Qt::CaseInsensitive) == 0 ||
                       button.compare(box->noLabel(), Qt::CaseInsensitive) == 0;
            },
            [this, button] {
                // No null test is needed: the ready test accepted this same box just before, in
                // the same timer tick.
                auto* box = qobject_cast<Viewer::MessageBox*>(Core::PopUpManager::Instance().Top());
                if (box->buttons() == Viewer::MessageBox::BUTTON_OK)
                    box->onOk();
                else if (button.compare(box->yesLabel(), Qt::CaseInsensitive) == 0)
                    box->onYes();
                else
                    box->onNo();
                Next();
            });
    } else if (step.contains(u"swipe") || step.contains(u"pinch") || step.contains(u"scroll")) {
        const QString on = step.value(u"on").toString();
        auto from = std::make_shared<QPoint>();
        WaitFor(
            kElementLimitMs,
            on.isEmpty() ? QStringLiteral("screen at rest for the gesture")
                         : QStringLiteral("element \"%1\" at rest for the gesture").arg(on),
            [this, noModal, on, from] {
                // The position is taken only once nothing moves; measured on a flicking list, it
                // would be out of date before the finger goes down.
                if (!noModal() || !AtRest(_Runner.Window()->contentItem())) return false;
                QQuickItem* target = on.isEmpty() ? nullptr : FindTouchable(on);
                if (!on.isEmpty() && !target) return false;
                // Keeps the point, not the item, for the gesture. Without "on" it is the middle of
                // the window, (200, 400) for 400 by 800.
                const QSize size = _Runner.Window()->size();
                *from = target ? CentreOf(target, size) : QPoint(size.width() / 2, size.height() / 2);
                return true;
            },
            [this, step, from] { Gesture(step, *from); });
    } else if (step.contains(u"longpress")) {
        const QString name = step.value(u"longpress").toString();
        auto target = std::make_shared<QQuickItem*>(nullptr);
        WaitFor(
            kElementLimitMs, QStringLiteral("element \"%1\"").arg(name),
            [this, idle, name, target] {
                return idle() && AtRest(_Runner.Window()->contentItem()) && (*target = FindTarget(name));
            },
            [this, target] {
                if (!BringIntoView(*target)) return Fail(QStringLiteral("the element is off the screen"));
                const QPoint at = CentreOf(*target, _Runner.Window()->size());
                QTest::touchEvent(_Runner.Window(), TouchScreen()).press(0, at);
                // The release comes from a timer so that the event loop keeps running while the
                // finger is down; blocking here would keep the app from noticing the long press.
                // The point is copied, so the item may disappear in the meantime.
                QTimer::singleShot(kLongPressMs, this, [this, at] {
                    if (_Finished) return;
                    QTest::touchEvent(_Runner.Window(), TouchScreen()).release(0, at);
                    Next();
                });
            });
    } else if (step.contains(u"picture")) {
        const QString file = step.value(u"picture").toString();
        // Waits for the screen to settle, for up to ten seconds, so that pictures still loading
        // have a chance to be in the image.
        _Runner.WhenSettled(kSettleLimitMs, [this, file] {
            if (_Finished) return;
            const QImage picture = _Runner.Window()->grabWindow();
            if (picture.isNull() || !picture.save(file)) return Fail(QStringLiteral("cannot write ") + file);
            Next();
        });
    }
}

// Finds the button itself, not its label: a text "Send" inside a button matches by name, and the
// walk upwards, as far as the search root, ends at the button. A match with no button above it, or
// with a disabled one, is passed over and the search goes on.
QQuickItem* JourneyRunner::FindTappable(const QString& name) const
{
    // Under an open message box only the box can be tapped.
    auto& popUps = Core::PopUpManager::Instance();
    QQuickItem* root = popUps.Count() > 0 ? popUps.Top() : _Runner.Window()->contentItem();
    QQuickItem* found = nullptr;
    AnyItem(root, [&](QQuickItem* item) {
        if (!Named(item, name)) return false;
        // The button the element belongs to: itself, or the one whose label or icon it is.
        for (QQuickItem* up = item; up && up != root->parentItem(); up = up->parentItem()) {
            if (qobject_cast<Viewer::MessageBoxButton*>(up)) {
                if (!up->isEnabled()) return false;
                found = up;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Buttons come first, so a name carried by both a button and a picture means the button.
QQuickItem* JourneyRunner::FindTarget(const QString& name) const
{
    if (QQuickItem* button = FindTappable(name)) return button;
    return FindTouchable(name);
}

QQuickItem* JourneyRunner::FindTouchable(const QString& name) const
{
    // A picture, a map or another part a finger acts on: named and enabled. One whose middle is on
    // the window comes first (a gallery's other pages lie beside it), else one further down the
    // screen, which the step scrolls to.
    if (Core::PopUpManager::Instance().Count() > 0) return nullptr;
    const QRectF window(QPointF(0, 0), _Runner.Window()->size());
    QQuickItem* shown = nullptr;
    QQuickItem* further = nullptr;
    AnyItem(_Runner.Window()->contentItem(), [&](QQuickItem* item) {
        if (!item->isEnabled() || item->width() <= 0 || item->height() <= 0) return false;
        if (item->objectName() != name && AccessibleName(item) != name) return false;
        const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (window.contains(middle)) {
            shown = item;
            return true;
        }
        // Keeps the first match that is off the window vertically but within its width. In a
        // window of 400 by 800, a middle at (200, 1500) is kept as reachable by scrolling, while
        // one at (600, 300), on a neighbouring page, is not.
        if (!further && middle.x() >= 0 && middle.x() < window.width()) further = item;
        return false;
    });
    return shown ? shown : further;
}

// Returns whether the item's middle is on the window after scrolling. The position has to be
// measured afterwards, since the scrolling moves the item.
bool JourneyRunner::BringIntoView(QQuickItem* item) const
{
    // A finger presses only what is on the screen: the list is scrolled to it first.
    Viewer::FormFlow::KeepInView(item);
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return QRectF(QPointF(0, 0), _Runner.Window()->size()).contains(middle);
}

// Performs a swipe, pinch or scroll around from, then waits for rest before going on. The caller
// has already made sure that the screen is at rest, so a difference in MovableState comes after
// the gesture and not from an earlier flick.
void JourneyRunner::Gesture(const QJsonObject& step, QPoint from)
{
    QQuickWindow* window = _Runner.Window();
    const QSize size = window->size();
    const QString before = MovableState(window->contentItem());
    // A finger drawn in steps, as a hand moves, so lists see a drag and not a jump.
    auto drag = [window](QPoint a, QPoint b) {
        constexpr int steps = 12;
        QTest::touchEvent(window, TouchScreen()).press(0, a);
        for (int i = 1; i <= steps; ++i) {
            // qWait keeps the event loop running between moves, so the app handles them one by
            // one. Twelve moves of 8 ms make a stroke of about a tenth of a second.
            QTest::qWait(8);
            QTest::touchEvent(window, TouchScreen()).move(0, a + (b - a) * i / steps);
        }
        QTest::touchEvent(window, TouchScreen()).release(0, b);
    };
    auto swipe = [size, from, drag](const QString& direction) {
        // The stroke is centred on from and covers six tenths of the window. For "left" in a
        // window 400 wide, dx is 120 and the finger goes from x = 320 to x = 80 when from is in
        // the middle.
        const int dx = size.width() * 3 / 10, dy = size.height() * 3 / 10;
        const QPoint d = direction == u"left"    ? QPoint(-dx, 0)
                         : direction == u"right" ? QPoint(dx, 0)
                         : direction == u"up"    ? QPoint(0, -dy)
                                                 : QPoint(0, dy);
        drag(from - d, from + d);
    };
    // The gesture is done once everything it set moving is at rest again.
    auto settle = [this](QString what, std::function<QString()> check) {
        WaitFor(
            kSettleLimitMs, QStringLiteral("rest after the ") + what,
            [this] {
                // A gesture that led to another screen is at rest once that screen stands.
                const Viewer::ViewContainer* viewer = _Runner.App() ? _Runner.App()->Viewer() : nullptr;
                return AtRest(_Runner.Window()->contentItem()) && !(viewer && viewer->IsTransitionRunning());
            },
            [this, check] {
                // Checked only at rest, so what springs back to its old place counts as not moved.
                const QString problem = check();
                if (!problem.isEmpty()) return Fail(problem);
                Next();
            });
    };
    // Fails a gesture without effect, such as a swipe down on a list already at its top: its
    // position reads the same before and after.
    auto movedSomething = [this, before](QString what) {
        return [this, before, what] {
            return MovableState(_Runner.Window()->contentItem()) == before
                       ? QStringLiteral("the %1 moved nothing").arg(what)
                       : QString();
        };
    };

    if (step.contains(u"swipe")) {
        swipe(step.value(u"swipe").toString());
        return settle(QStringLiteral("swipe"), movedSomething(QStringLiteral("swipe")));
    }
    if (step.contains(u"pinch")) {
        const double factor = step.value(u"pinch").toDouble();
        // Half the distance between the fingers at the start: narrow for growing, wide for
        // shrinking, so there is room to move. With a shorter side of 400, factor 2 goes from 40
        // to 80, and factor 0.5 from 133 to 67.
        const int spread = std::min(size.width(), size.height()) / (factor >= 1 ? 10 : 3);
        const QPoint start(spread, 0), end(qRound(spread * factor), 0);
        // Both fingers are chained in one statement because the touch event is sent when the
        // temporary sequence is destroyed; this way they arrive together, as one two-finger event.
        QTest::touchEvent(window, TouchScreen()).press(0, from - start).press(1, from + start);
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(8);
            const QPoint d = start + (end - start) * i / steps;
            QTest::touchEvent(window, TouchScreen()).move(0, from - d).move(1, from + d);
        }
        QTest::touchEvent(window, TouchScreen()).release(0, from - end).release(1, from + end);
        // Shrinking a fitted picture springs back to where it was; growing must show.
        if (factor > 1) return settle(QStringLiteral("pinch"), movedSomething(QStringLiteral("pinch")));
        return settle(QStringLiteral("pinch"), [] { return QString(); });
    }
    // Scrolling: a swipe at a time until the list is at its end (or start), a bounded number.
    const bool toEnd = step.value(u"scroll").toString() == u"end";
    auto scroller = [window, from]() -> QQuickItem* {
        QQuickItem* item = nullptr;
        // Answering false keeps the search going, so a list inside another replaces the outer one:
        // children are visited after their parents.
        AnyItem(window->contentItem(), [&](QQuickItem* candidate) {
            if (candidate->inherits("QQuickFlickable") && candidate->contains(candidate->mapFromScene(from)))
                item = candidate; // the deepest one under the finger wins
            return false;
        });
        return item;
    };
    QQuickItem* list = scroller();
    if (!list) return Fail(QStringLiteral("nothing under the finger scrolls"));
    // A list that fits its view is at both of its ends.
    if (list->property("contentHeight").toDouble() <= list->height() + 1) return Next();
    const char* edge = toEnd ? "atYEnd" : "atYBeginning";
    auto strokes = std::make_shared<int>(0);
    auto stroke = std::make_shared<std::function<void()>>();
    *stroke = [this, list = QPointer<QQuickItem>(list), edge, swipe, toEnd, strokes, stroke] {
        // Runs again after each swipe has come to rest. The list is held by a QPointer because the
        // screen can change between strokes, which then ends the step with a message instead of
        // touching a deleted item.
        if (_Finished) return;
        if (!list) return Fail(QStringLiteral("the list went away while it scrolled"));
        if (list->property(edge).toBool()) return Next();
        // The edge is tested before the count, so a list that arrives with the fortieth swipe
        // still passes.
        if (++*strokes > 40)
            return Fail(QStringLiteral("the list did not reach its %1").arg(toEnd ? "end" : "start"));
        // The finger moves against the scrolling: an upward stroke brings the end of the list
        // closer.
        swipe(toEnd ? QStringLiteral("up") : QStringLiteral("down"));
        WaitFor(
            kSettleLimitMs, QStringLiteral("rest after the scroll"),
            [this] {
                // A gesture that led to another screen is at rest once that screen stands.
                const Viewer::ViewContainer* viewer = _Runner.App() ? _Runner.App()->Viewer() : nullptr;
                return AtRest(_Runner.Window()->contentItem()) && !(viewer && viewer->IsTransitionRunning());
            }, [stroke] { (*stroke)(); });
    };
    (*stroke)();
}

// Matches the part name or the label exactly and passes over disabled inputs, so a step waits
// until its input can be used.
QQuickItem* JourneyRunner::FindInput(const QString& name) const
{
    QQuickItem* found = nullptr;
    AnyItem(_Runner.Window()->contentItem(), [&](QQuickItem* item) {
        auto* input = qobject_cast<Viewer::MobileTextInput*>(item);
        if (input && input->isEnabled() && (input->objectName() == name || input->label() == name)) {
            found = input;
            return true;
        }
        return false;
    });
    return found;
}

// Polls ready every 50 ms and calls act once, in the tick where ready first holds; at the limit
// the step fails. The first test comes after 50 ms, not at once, which gives the app time to react
// to the step before. At a limit of 10000 that makes 200 tests, and the last one can still
// succeed.
void JourneyRunner::WaitFor(int limitMs, const QString& waitingFor, std::function<bool()> ready,
                            std::function<void()> act)
{
    auto* timer = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, [this, timer, waited, limitMs, waitingFor, ready, act] {
        *waited += timer->interval();
        const bool now = !_Finished && ready();
        if (!now && *waited < limitMs && !_Finished) return;
        // Stopped before act runs, because act may spin the event loop through qWait and the timer
        // must not fire a second time.
        timer->stop();
        timer->deleteLater();
        if (_Finished) return;
        if (now) return act();
        Fail(QStringLiteral("no %1 within %2 s").arg(waitingFor).arg(limitMs / 1000));
    });
    timer->start();
}

// Ends the journey at the first failure; later calls are ignored. It expects _Index to point at a
// step, since the message quotes that step.
void JourneyRunner::Fail(const QString& reason)
{
    if (_Finished) return;
    _Finished = true;
    QString line =
        QStringLiteral("step %1 %2: %3").arg(_Index + 1).arg(StepText(_Steps.at(_Index).toObject()), reason);
    if (!_LastFault.isEmpty()) line += QStringLiteral(" (last fault shown: %1)").arg(_LastFault);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
    // The result is not looked at: the exit code is 1 either way.
    WriteOpened();
    QCoreApplication::exit(1);
}

// Writes opened.json beside the first picture of the script, so "out/01.png" gives
// "out/opened.json", or into the current folder when the script takes no picture. It is written
// with empty lists too.
bool JourneyRunner::WriteOpened()
{
    QString folder = QStringLiteral(".");
    for (const QJsonValue& step : std::as_const(_Steps))
        if (step.toObject().contains(u"picture")) {
            folder = QFileInfo(step.toObject().value(u"picture").toString()).path();
            break;
        }
    // QSaveFile puts the file in place only at commit, so a failed write leaves an earlier
    // opened.json untouched.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("opened.json")));
    const QJsonObject opened{{QStringLiteral("opened"), _Opener ? _Opener->opened : QJsonArray()},
                             {QStringLiteral("refused"), _Opener ? _Opener->refused : QJsonArray()}};
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(opened).toJson()) >= 0 && file.commit())
        return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(file.fileName()));
    std::fflush(stderr);
    return false;
}

void JourneyRunner::Done()
{
    if (_Finished) return;
    _Finished = true;
    // A journey whose record cannot be written counts as failed, although its steps all went
    // through.
    if (!WriteOpened()) return QCoreApplication::exit(1);
    std::fprintf(stdout, "journey done: %lld steps\n", static_cast<long long>(_Steps.size()));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace Tavlo::App
