/*
 * Walks through the app depth first by tapping its buttons and links, and saves a picture and a
 * description of each screen it reaches. Visit records a screen and pushes a Frame with its
 * targets; Next picks the first target not yet in _Visited, and Click taps it and waits for the
 * screen that leads to the next Visit. When a frame has no targets left, GoBackTo returns to its
 * parent. The waits are callbacks run from the event loop, so they check _Finished before going
 * on.
 */
#include "Crawler.h"

#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/MenuButton.h"
#include "Viewer/Component/WebLink.h"
#include "Viewer/Controls/Image/ImageControl.h"
#include "Viewer/Controls/Map/MapButtonControl.h"
#include "Viewer/Controls/Menu/MenuButtonControl.h"
#include "Viewer/ViewContainer.h"
#include "ViewerAppBase.h"
#include "ViewerRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QTextDocumentFragment>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace Tavlo::App {

namespace {
// Start picks the batches out of the trace by this prefix, so it must match the start of those
// lines exactly.
const QString RequestTracePrefix = QStringLiteral("DataService::Request: ");
const QString TimeoutFault = QStringLiteral("Timeout");
constexpr int kScreenLimitMs = 30000; // a request, its answer and the building of the screen
constexpr int kLinkLimitMs = 3000;    // a link that opens nothing inside the app is left at that
constexpr int kSettleLimitMs = 10000; // the pictures of one screen
// Classes whose tap opens another screen; other subclasses (coupon buttons) send data instead.
const QStringList NavigatingClasses = {QStringLiteral("MenuButtonControl"),
                                       QStringLiteral("TextMenuButtonControl"),
                                       QStringLiteral("LinkButtonControl"),
                                       QStringLiteral("GeoListButtonControl")};

// Cuts off the namespaces: "A::B::MenuButtonControl" gives "MenuButtonControl". Compared with
// NavigatingClasses, this tells a subclass from its base, which a qobject_cast would not.
QString ShortName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(u':');
    return colon >= 0 ? name.mid(colon + 1) : name;
}

// Visits a parent before its children, and siblings in the order of childItems; the texts, images
// and links are listed in that order.
template <typename Visit> void ForEachItem(QQuickItem* item, Visit visit)
{
    if (!item) return;
    visit(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        ForEachItem(child, visit);
}

QJsonArray VisibleTexts(QQuickItem* root)
{
    QJsonArray texts;
    ForEachItem(root, [&](QQuickItem* item) {
        // isVisible already takes hidden parents into account, while opacity is the item's own
        // value.
        if (!item->isVisible() || item->opacity() <= 0) return;
        // These are private classes of Qt Quick, so they are recognised by name and read through
        // their properties.
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit")) return;
        QString text = item->property("text").toString();
        const int format = item->property("textFormat").toInt();
        // Markup is reduced to the words a reader sees; an item set to plain text keeps its
        // characters, even if they look like tags.
        if (format != Qt::PlainText && Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text = text.trimmed();
        if (!text.isEmpty()) texts.append(text);
    });
    return texts;
}

QJsonArray Images(QQuickItem* root)
{
    QJsonArray images;
    const double scale = Util::GlobalSettings::GetCurrentScaleFactor();
    ForEachItem(root, [&](QQuickItem* item) {
        auto* image = qobject_cast<Viewer::ImageControl*>(item);
        if (!image || image->ImageURL().isEmpty()) return;
        QJsonObject entry{{QStringLiteral("url"), image->ImageURL()}};
        // A negative requested width is written as 0 x 0 with "sized" false, so that flag must be
        // read before the numbers.
        const bool sized = image->RequestedWidth() >= 0;
        entry[QStringLiteral("width")] = sized ? image->RequestedWidth() : 0;
        entry[QStringLiteral("height")] = sized ? image->RequestedHeight() : 0;
        entry[QStringLiteral("sized")] = sized;
        entry[QStringLiteral("scale")] = scale;
        entry[QStringLiteral("controlWidth")] = image->width();
        entry[QStringLiteral("controlHeight")] = image->height();
        entry[QStringLiteral("loaded")] = image->isImageLoaded();
        if (Viewer::ImageControlBitmap* bitmap = image->Bitmap()) {
            entry[QStringLiteral("loadedWidth")] = bitmap->sourceSize().width();
            entry[QStringLiteral("loadedHeight")] = bitmap->sourceSize().height();
        }
        images.append(entry);
    });
    return images;
}

// The position in this list becomes a target's linkIndex. Click builds the list again to find the
// link, so filter and order must stay the same for both.
QList<Viewer::WebLink*> WebLinks(QQuickItem* root)
{
    QList<Viewer::WebLink*> links;
    ForEachItem(root, [&](QQuickItem* item) {
        if (auto* link = qobject_cast<Viewer::WebLink*>(item);
            link && link->isVisible() && !link->webUrl().isEmpty())
            links.append(link);
    });
    return links;
}
} // namespace

Crawler::Crawler(ViewerRunner& runner, const QString& dir, QObject* parent)
    : QObject(parent), _Runner(runner), _Dir(dir)
{
}

Crawler::~Crawler()
{
    // The sink's lambda holds this, so it must be removed before the object is gone.
    Util::Trace::SetSink({});
}

void Crawler::Start()
{
    if (!_Dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(_Dir.path()));
        // QCoreApplication::exit has no effect before the event loop runs, so the failure is
        // reported from a timer.
        QTimer::singleShot(0, this, [this] { Finish(2); });
        return;
    }
    // Every batch the viewer sends passes the trace (with secrets already taken out).
    Util::Trace::SetSink([this](const QString& line) {
        if (line.startsWith(RequestTracePrefix)) _Batches.append(line.mid(RequestTracePrefix.size()));
    });
    // Nothing the crawl taps may leave the app (telephone numbers, mail, outside pages).
    Core::Platform::Services::Instance().SetUrlOpener(std::make_shared<Core::Platform::FakeUrlOpener>());

    ViewerAppBase* app = _Runner.App();
    // Connected before the wait for startup, so a fault shown during startup ends the crawl as
    // well.
    connect(app, &ViewerAppBase::faultShown, this, &Crawler::Fail);
    connect(app, &ViewerAppBase::startupCompleted, this, &Crawler::OnStartup, Qt::SingleShotConnection);
    // Covers a startup that never completes. A request timeout of 60 seconds would give 90000 ms;
    // once the first screen is recorded, the timer does nothing.
    QTimer::singleShot(int(Util::GlobalSettings::ServiceRequestTimeout * 1000) + kScreenLimitMs, this,
                       [this] {
                           if (_Screens.isEmpty()) Fail(TimeoutFault);
                       });
}

void Crawler::OnStartup()
{
    WaitForScreen(nullptr, kScreenLimitMs, [this](bool shown) {
        if (!shown) return Fail(TimeoutFault);
        Viewer::ContentView* view = _Runner.App()->Viewer()->CurrentView();
        // The first screen is marked under the same kind of key that TargetsOf builds, so a button
        // that leads back to it is not followed.
        _Visited.insert(QStringLiteral("c:") + Util::NumberText::Format(view->ContentId()));
        Visit({view->ContentId()});
    });
}

QJsonObject Crawler::DescribeScreen(Viewer::ContentView* view)
{
    const Util::XmlElement& content = view->ContentXML();
    QJsonObject screen;
    screen[QStringLiteral("contentId")] = view->ContentId();
    // A screen without a parentId is written with -1.
    screen[QStringLiteral("parentId")] =
        content.HasAttribute("parentId") ? Util::NumberText::Parse(content.AttributeUtf8("parentId")) : -1.0;
    screen[QStringLiteral("title")] = content.Attribute("title");
    if (auto* titleBar = qobject_cast<Core::SkinnableComponent*>(view->TitlebarControl())) {
        screen[QStringLiteral("titleBarState")] = titleBar->skinState();
        screen[QStringLiteral("titleBarImages")] = Images(titleBar);
    }
    QJsonArray controls;
    const auto list = view->ContentControls();
    for (Viewer::ContentControl* control : list) {
        controls.append(QJsonObject{{QStringLiteral("class"), ShortName(control)},
                                    {QStringLiteral("state"), control->skinState()},
                                    {QStringLiteral("texts"), VisibleTexts(control)},
                                    {QStringLiteral("images"), Images(control)}});
    }
    screen[QStringLiteral("controls")] = controls;
    return screen;
}

void Crawler::Visit(const QList<double>& path)
{
    // The pictures first: the screen is written once nothing loads any more.
    _Runner.WhenSettled(kSettleLimitMs, [this, path] {
        // The crawl may have ended by a fault while the pictures were loading.
        if (_Finished) return;
        Viewer::ContentView* view = _Runner.App()->Viewer()->CurrentView();
        // The running number keeps file names apart when two screens share a content id; index 2
        // gives the prefix "002".
        ++_Index;
        const QString file = QStringLiteral("%1-%2.png")
                                 .arg(_Index, 3, 10, QLatin1Char('0'))
                                 .arg(Util::NumberText::Format(view->ContentId()));
        const QImage picture = _Runner.Window()->grabWindow();
        if (picture.isNull() || !picture.save(_Dir.filePath(file)))
            return Fail(QStringLiteral("Cannot write ") + _Dir.filePath(file));

        QJsonObject screen = DescribeScreen(view);
        screen[QStringLiteral("file")] = file;
        QJsonArray pathIds;
        for (double id : path)
            pathIds.append(id);
        screen[QStringLiteral("path")] = pathIds;
        _Screens.append(screen);
        // Written after each screen, so a crawl that breaks off still leaves a list of what it
        // reached.
        WriteSite();

        Frame frame;
        frame.contentId = view->ContentId();
        frame.path = path;
        // Sub-content screens (web pages, posts) lead nowhere new; they are looked at only.
        const bool isSub = path.size() > 1 && path.last() == path.at(path.size() - 2);
        // A repeated last id marks such a screen: the path 1, 7, 7 gives a frame without targets,
        // and Next goes back from it at once.
        if (!isSub) frame.targets = TargetsOf(view, QString::number(_Index));
        _Stack.append(frame);
        Next();
    });
}

// Lists what can be tapped on a screen, with a key for each target. A "c:" key holds only the
// content id, so a screen offered by several menus is opened once. An "s:" key holds the place
// instead: on screen 4, the second link of the third control is "s:4:2:1".
QList<Crawler::Target> Crawler::TargetsOf(Viewer::ContentView* view, const QString& screenKey) const
{
    QList<Target> targets;
    const auto controls = view->ContentControls();
    for (int i = 0; i < controls.size(); ++i) {
        Viewer::ContentControl* control = controls.at(i);
        auto* menu = qobject_cast<Viewer::MenuButtonControl*>(control);
        // A menu button that fails this test is not tapped, but it is still searched for web links
        // below.
        if (menu && NavigatingClasses.contains(ShortName(control)) && menu->isNavigationEnabled()) {
            Target t;
            t.controlIndex = i;
            if (ShortName(control) == u"LinkButtonControl") {
                t.kind = Target::SubContent;
                t.key = QStringLiteral("s:") + screenKey + u':' + QString::number(i);
            } else {
                t.contentId = menu->TargetContentId();
                t.key = QStringLiteral("c:") + Util::NumberText::Format(t.contentId);
            }
            targets.append(t);
            continue;
        }
        if (qobject_cast<Viewer::MapButtonControl*>(control)) {
            Target t;
            t.kind = Target::SubContent;
            t.controlIndex = i;
            t.key = QStringLiteral("s:") + screenKey + u':' + QString::number(i);
            targets.append(t);
            continue;
        }
        const auto links = WebLinks(control);
        for (int l = 0; l < links.size(); ++l) {
            Target t;
            t.kind = Target::SubContent;
            t.controlIndex = i;
            t.linkIndex = l;
            t.key = QStringLiteral("s:") + screenKey + u':' + QString::number(i) + u':' + QString::number(l);
            targets.append(t);
        }
    }
    return targets;
}

void Crawler::Next()
{
    if (_Finished) return;
    if (_Stack.isEmpty()) return Finish(_Faults.isEmpty() ? 0 : 1);
    // A reference into _Stack. Click can call Next again, which may remove this very frame, so the
    // loop returns right after Click and does not touch it again.
    Frame& frame = _Stack.last();
    while (frame.next < frame.targets.size()) {
        // The position moves on before the tap, so coming back to this frame continues with the
        // following target.
        const Target target = frame.targets.at(frame.next++);
        if (_Visited.contains(target.key)) continue;
        _Visited.insert(target.key);
        Click(frame, target);
        return;
    }
    // Done here: back to the parent, which goes on with its next entry.
    _Stack.removeLast();
    // The first screen has no parent; when its frame is done, the crawl is complete.
    if (_Stack.isEmpty()) return Finish(_Faults.isEmpty() ? 0 : 1);
    GoBackTo(_Stack.last());
}

void Crawler::Click(const Frame& frame, const Target& target)
{
    Viewer::ViewContainer* viewer = _Runner.App()->Viewer();
    Viewer::ContentView* view = viewer->CurrentView();
    const auto controls = view->ContentControls();
    // A target holds indexes, not pointers, so the control is looked up in the view shown now; an
    // index that no longer fits is skipped.
    if (target.controlIndex >= controls.size()) return Next();
    Viewer::ContentControl* control = controls.at(target.controlIndex);
    // A linkIndex of 0 or more means a link inside the control, even where the control is a menu
    // button.
    if (auto* menu = qobject_cast<Viewer::MenuButtonControl*>(control); menu && target.linkIndex < 0) {
        // Through the skin's button, as a tap goes.
        if (auto* button = qobject_cast<Viewer::MenuButton*>(menu->skinPart(QStringLiteral("button"))))
            button->click();
        else
            menu->ButtonClick();
    } else if (auto* mapButton = qobject_cast<Viewer::MapButtonControl*>(control)) {
        mapButton->HandleButtonMapClick();
    } else {
        const auto links = WebLinks(control);
        if (target.linkIndex >= links.size()) return Next();
        links.at(target.linkIndex)->HandleLabelLinkClick();
    }
    // Copied, because the frame lives in _Stack and the callback runs later.
    QList<double> path = frame.path;
    const bool content = target.kind == Target::Content;
    // view was taken before the tap, so a screen that changed during the tap is noticed as well. A
    // content target that opens nothing within its limit ends the crawl with a fault; a link that
    // opens nothing does not.
    WaitForScreen(view, content ? kScreenLimitMs : kLinkLimitMs, [this, path, content](bool shown) {
        if (_Finished) return;
        if (!shown) {
            if (content) return Fail(TimeoutFault);
            return Next(); // opened outside the app, or nothing: stay on this screen
        }
        QList<double> childPath = path;
        childPath.append(_Runner.App()->Viewer()->CurrentView()->ContentId());
        Visit(childPath);
    });
}

void Crawler::GoBackTo(const Frame& frame)
{
    Viewer::ViewContainer* viewer = _Runner.App()->Viewer();
    // Taken before ContentSelected, so the test below can tell a switch made within that call from
    // one that needs a wait.
    Viewer::ContentView* current = viewer->CurrentView();
    viewer->ContentSelected(frame.contentId);
    auto resume = [this](bool shown) {
        if (_Finished) return;
        if (!shown) return Fail(TimeoutFault);
        // A cached screen comes back as it was; let it settle before the next tap.
        _Runner.WhenSettled(kSettleLimitMs, [this] { Next(); });
    };
    if (viewer->CurrentView() != current) // taken from the view cache at once
        return resume(true);
    WaitForScreen(current, kScreenLimitMs, resume);
}

// Polls every 50 ms until a view other than previous is current and no loading box is open, then
// calls done(true); at the limit it calls done(false). A limit of 3000 ms is reached at the 60th
// tick. With a null previous the first view to appear counts. If the crawl ends meanwhile, done is
// not called.
void Crawler::WaitForScreen(Viewer::ContentView* previous, int limitMs, std::function<void(bool)> done)
{
    // Turns null when the old view is deleted. A new view may get the same address, so comparing
    // pointers alone could miss the change; previous itself is only compared, not dereferenced.
    QPointer<Viewer::ContentView> before = previous;
    auto* timer = new QTimer(this);
    // Shared, because a lambda's own copies are const and could not be counted up.
    auto waited = std::make_shared<int>(0);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, [this, timer, waited, limitMs, before, previous, done] {
        *waited += timer->interval();
        ViewerAppBase* app = _Runner.App();
        Viewer::ViewContainer* viewer = app ? app->Viewer() : nullptr;
        Viewer::ContentView* now = viewer ? viewer->CurrentView() : nullptr;
        const bool shown = now && (now != previous || (previous && !before)) && !app->CurrentLoadingBox();
        if (shown || *waited >= limitMs || _Finished) {
            timer->stop();
            // Deleted later, as this code runs inside the timer's own signal. The timer is stopped
            // before done, which may start the next wait.
            timer->deleteLater();
            if (!_Finished) done(shown);
        }
    });
    timer->start();
}

void Crawler::WriteSite()
{
    QJsonArray batches;
    for (const QString& batch : std::as_const(_Batches))
        batches.append(batch);
    QJsonArray faults;
    for (const QString& fault : std::as_const(_Faults))
        faults.append(fault);
    const QJsonObject site{{QStringLiteral("screens"), _Screens},
                           {QStringLiteral("batches"), batches},
                           {QStringLiteral("faults"), faults}};
    // The file is replaced as a whole on each call, with all screens, batches and faults gathered
    // so far.
    QFile file(_Dir.filePath(QStringLiteral("site.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(site).toJson(QJsonDocument::Indented));
}

void Crawler::Fail(const QString& code)
{
    if (_Finished) return;
    // Added before Finish, whose call of WriteSite then includes it.
    _Faults.append(code);
    std::fprintf(stderr, "%s\n", qPrintable(code));
    Finish(1);
}

void Crawler::Finish(int code)
{
    // The first call settles the exit code; later ones change nothing.
    if (_Finished) return;
    _Finished = true;
    // Written once more for faults and batches that came after the last screen.
    WriteSite();
    if (code == 0)
        std::fprintf(stdout, "%lld screens written to %s\n", static_cast<long long>(_Screens.size()),
                     qPrintable(_Dir.absolutePath()));
    std::fflush(stdout);
    QCoreApplication::exit(code);
}

} // namespace Tavlo::App
