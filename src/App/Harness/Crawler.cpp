#include "Crawler.h"

#include "AccessibilityCheck.h"
#include "AccessibleName.h"
#include "BL/Controller.h"
#include "Controls/WebControl.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "CrawlReport.h"
#include "ErrorStartupScreen.h"
#include "ItemTree.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Component/WebLink.h"
#include "Viewer/Controls/Image/ImageControl.h"
#include "Viewer/ViewContainer.h"
#include "ViewerAppBase.h"
#include "ViewerRunner.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tavlo::App {

namespace {
const QString RequestTracePrefix = QStringLiteral("DataService::Request: ");
const QString TimeoutFault = QStringLiteral("Timeout");
constexpr int kScreenLimitMs = 30000; // a request, its answer and the building of the screen
constexpr int kLinkLimitMs = 3000;    // a link that opens nothing inside the app is left at that
constexpr int kSettleLimitMs = 10000; // the pictures of one screen
constexpr int kPageLimitMs = 20000;   // the page of an in-app web screen
constexpr int kMaxFullHeight = 16384; // pixels of a whole-screen picture
// PNG quality 89 is zlib level 1, its fastest compressing level (Qt maps 90 to 100 onto level 0,
// which stores the pixels uncompressed: 1.1 MB for every picture of a phone screen).
constexpr int kPngQuality = 89;
// Classes whose tap (on the skin's "button") opens another screen. A coupon's is the ticket's left
// part; its right part redeems the coupon and is never tapped here.
QString ShortName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(u':');
    return colon >= 0 ? name.mid(colon + 1) : name;
}

QJsonArray VisibleTexts(QQuickItem* root)
{
    QJsonArray texts;
    ForEachItem(root, [&](QQuickItem* item) {
        if (!item->isVisible() || item->opacity() <= 0) return;
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit")) return;
        QString text = item->property("text").toString();
        const int format = item->property("textFormat").toInt();
        if (format != Qt::PlainText && Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text = text.trimmed();
        if (!text.isEmpty()) texts.append(text);
    });
    return texts;
}

// What a screen reader says for the visible items: it is part of what the guest is told.
QJsonArray AccessibleNames(QQuickItem* root)
{
    QJsonArray names;
    ForEachItem(root, [&](QQuickItem* item) {
        if (!item->isVisible() || item->opacity() <= 0) return;
        const QString name = AccessibleName(item).trimmed();
        if (!name.isEmpty()) names.append(name);
    });
    return names;
}

QJsonArray Images(QQuickItem* root)
{
    QJsonArray images;
    const double scale = Util::GlobalSettings::GetCurrentScaleFactor();
    ForEachItem(root, [&](QQuickItem* item) {
        auto* image = qobject_cast<Viewer::ImageControl*>(item);
        if (!image || image->ImageURL().isEmpty()) return;
        QJsonObject entry{{QStringLiteral("url"), image->ImageURL()}};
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
            // Where the picture lies in the screen's picture, in its pixels, and how opaque it is
            // drawn there (a cross-fade or a fading box is not the picture itself).
            const QRectF rect = bitmap->mapRectToScene(bitmap->PictureRect());
            const double ratio = bitmap->window() ? bitmap->window()->effectiveDevicePixelRatio() : 1.0;
            entry[QStringLiteral("pixelRect")] =
                QJsonArray{rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio};
            // A picture that is not shown (a page of the control not open yet) counts as transparent.
            double opacity = bitmap->isVisible() ? 1 : 0;
            for (QQuickItem* up = bitmap; up; up = up->parentItem())
                opacity *= up->opacity();
            entry[QStringLiteral("opacity")] = opacity;
        }
        images.append(entry);
    });
    return images;
}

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

// Where a finding of the accessibility check lies: the control of the screen (its index and
// class), the title bar, or a box over the screen.
QJsonObject FindingEntry(Viewer::ContentView* view, const AccessibilityFinding& finding)
{
    QJsonObject entry{
        {QStringLiteral("check"), finding.check},
        {QStringLiteral("text"), finding.text},
        {QStringLiteral("detail"), finding.detail},
        {QStringLiteral("element"),
         ShortName(finding.item) +
             (finding.item->objectName().isEmpty() ? QString() : u'#' + finding.item->objectName())},
        {QStringLiteral("control"), -1},
        {QStringLiteral("class"), QStringLiteral("Dialog")}};
    const auto controls = view->ContentControls();
    for (const QQuickItem* up = finding.item; up; up = up->parentItem()) {
        const auto at = std::find(controls.begin(), controls.end(), up);
        if (at != controls.end()) {
            entry[QStringLiteral("control")] = int(at - controls.begin());
            entry[QStringLiteral("class")] = ShortName(*at);
            break;
        }
        if (up == view->TitlebarControl()) {
            entry[QStringLiteral("class")] = ShortName(up);
            break;
        }
        if (up == view) {
            entry[QStringLiteral("class")] = ShortName(view);
            break;
        }
    }
    return entry;
}

// The text alternatives the content gives for pictures: the title for the picture that stands
// in the title bar in the title's place.
QHash<const QQuickItem*, QString> PictureAlternatives(Viewer::ContentView* view)
{
    QHash<const QQuickItem*, QString> alternatives;
    const QString title = view->ContentXML().Attribute("title").trimmed();
    ForEachItem(view->TitlebarControl(), [&](QQuickItem* item) {
        if (item->objectName() == u"imageTitle" || item->objectName() == u"animImageTitle")
            alternatives.insert(item, title);
    });
    return alternatives;
}
} // namespace

Crawler::Crawler(ViewerRunner& runner, const QString& dir, QObject* parent)
    : QObject(parent), _Runner(runner), _Dir(dir)
{
}

Crawler::~Crawler()
{
    Util::Trace::SetSink({});
}

void Crawler::Start()
{
    if (!_Dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(_Dir.path()));
        QTimer::singleShot(0, this, [this] { Finish(2); });
        return;
    }
    // Every batch the viewer sends passes the trace (with secrets already taken out).
    Util::Trace::SetSink([this](const QString& line) {
        if (line.startsWith(RequestTracePrefix)) _Batches.append(line.mid(RequestTracePrefix.size()));
    });
    // Nothing the crawl taps may leave the app (telephone numbers, mail, outside pages).
    _Opener = std::make_shared<Core::Platform::FakeUrlOpener>();
    Core::Platform::Services::Instance().SetUrlOpener(_Opener);

    _Clock.start();
    ViewerAppBase* app = _Runner.App();
    connect(app, &ViewerAppBase::faultShown, this, &Crawler::Fail);
    connect(app, &ViewerAppBase::startupCompleted, this, &Crawler::OnStartup, Qt::SingleShotConnection);
    QTimer::singleShot(int(Util::GlobalSettings::ServiceRequestTimeout * 1000) + kScreenLimitMs, this,
                       [this] {
                           if (_Screens.isEmpty()) Fail(TimeoutFault);
                       });
}

void Crawler::OnStartup()
{
    Mark("startup");
    // The device facts box of --debug would sit over every picture: it has been seen, it goes.
    ViewerRunner::CloseStartupDebugBoxes();
    WaitForScreen(nullptr, kScreenLimitMs, [this](bool shown) {
        if (!shown) return Fail(TimeoutFault);
        Viewer::ContentView* view = _Runner.App()->Viewer()->CurrentView();
        _Visited.insert(QStringLiteral("c:") + Util::NumberText::Format(view->ContentId()));
        Visit({view->ContentId()});
    });
}

QJsonObject Crawler::DescribeScreen(Viewer::ContentView* view)
{
    const Util::XmlElement& content = view->ContentXML();
    QJsonObject screen;
    screen[QStringLiteral("contentId")] = view->ContentId();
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
        QJsonObject entry{{QStringLiteral("class"), ShortName(control)},
                          {QStringLiteral("state"), control->skinState()},
                          {QStringLiteral("texts"), VisibleTexts(control)},
                          {QStringLiteral("names"), AccessibleNames(control)},
                          {QStringLiteral("images"), Images(control)}};
        // A gallery's pictures, also those of pages not made yet.
        const QVariantList items = control->property("dataProvider").toList();
        if (!items.isEmpty()) {
            QJsonArray urls;
            for (const QVariant& item : items)
                urls.append(item.toMap().value(QStringLiteral("imageSource")).toString());
            entry[QStringLiteral("galleryImages")] = urls;
        }
        controls.append(entry);
    }
    screen[QStringLiteral("controls")] = controls;
    // What a device will not show: elements of classes it does not know or that are switched off.
    QJsonArray skipped;
    for (const Viewer::ContentView::SkippedElement& element : view->SkippedElements())
        skipped.append(QJsonObject{{QStringLiteral("element"), element.element},
                                   {QStringLiteral("reason"), element.reason}});
    screen[QStringLiteral("skipped")] = skipped;
    // Boxes open over the screen when it was pictured.
    QJsonArray dialogs;
    if (QQuickItem* layer = Core::PopUpManager::Instance().Layer())
        for (QQuickItem* popUp : layer->childItems())
            if (auto* box = qobject_cast<Viewer::MessageBox*>(popUp)) dialogs.append(box->message());
    screen[QStringLiteral("dialogs")] = dialogs;
    return screen;
}

void Crawler::WhenPagesLoaded(int limitMs, std::function<void()> done)
{
    // An in-app web screen is written once its page has been drawn whole, or has failed (links
    // inside it are not followed). Its web controls say so; a hidden view (a box over it) is not
    // drawn, and is waited for only until its page has loaded. A screen without a page goes on at
    // once.
    auto webControls = [this] {
        QList<WebControl*> webs;
        Viewer::ContentView* view = _Runner.App()->Viewer()->CurrentView();
        for (Viewer::ContentControl* c : view ? view->ContentControls() : QList<Viewer::ContentControl*>())
            if (auto* web = qobject_cast<WebControl*>(c)) webs << web;
        return webs;
    };
    auto loading = [webControls] {
        const auto webs = webControls();
        return std::any_of(webs.begin(), webs.end(), [](WebControl* w) {
            Core::Platform::INativeWebView* page = w->WebView();
            return page && (w->showLoading() || (page->IsVisible() && !page->IsPageDrawn()));
        });
    };
    if (!loading()) return done();
    struct Wait
    {
        QList<QMetaObject::Connection> connections;
        QTimer* limit = nullptr;
        bool over = false;
    };
    auto wait = std::make_shared<Wait>();
    auto end = [this, wait, done] {
        if (wait->over) return;
        wait->over = true;
        for (const auto& c : std::as_const(wait->connections))
            disconnect(c);
        wait->limit->deleteLater();
        if (!_Finished) done();
    };
    auto look = [this, loading, end] {
        if (_Finished || !loading()) end();
    };
    wait->limit = new QTimer(this);
    wait->limit->setSingleShot(true);
    connect(wait->limit, &QTimer::timeout, this, end);
    wait->limit->start(limitMs);
    // A failed page takes its view away and tells of it through the history notice.
    for (WebControl* web : webControls()) {
        wait->connections << connect(web, &WebControl::showLoadingChanged, this, look, Qt::QueuedConnection);
        wait->connections << connect(web, &WebControl::pageDrawn, this, look, Qt::QueuedConnection);
        wait->connections << connect(web, &WebControl::historyChanged, this, look, Qt::QueuedConnection);
        wait->connections << connect(web, &QObject::destroyed, this, look, Qt::QueuedConnection);
    }
    wait->connections << connect(_Runner.App()->Viewer(), &Viewer::ViewContainer::currentViewChanged, this,
                                 look, Qt::QueuedConnection);
}

void Crawler::Visit(const QList<double>& path)
{
    Mark("shown");
    WhenPagesLoaded(kPageLimitMs, [this, path] {
        Mark("page");
        Write(path);
    });
}

void Crawler::Write(const QList<double>& path)
{
    // The pictures first: the screen is written once nothing loads any more.
    _Runner.WhenSettled(kSettleLimitMs, [this, path] {
        if (_Finished) return;
        Mark("settled");
        Viewer::ContentView* view = _Runner.App()->Viewer()->CurrentView();
        ++_Index;
        const QString file = QStringLiteral("%1-%2.png")
                                 .arg(_Index, 3, 10, QLatin1Char('0'))
                                 .arg(Util::NumberText::Format(view->ContentId()));
        const QImage picture = _Runner.Window()->grabWindow();
        if (!SavePicture(picture, file)) return Fail(QStringLiteral("Cannot write ") + _Dir.filePath(file));
        CheckAccessibility(view, picture);

        QJsonObject screen = DescribeScreen(view);
        screen[QStringLiteral("file")] = file;
        QJsonArray pathIds;
        for (double id : path)
            pathIds.append(id);
        screen[QStringLiteral("path")] = pathIds;

        const QString fullFile = QStringLiteral("%1-%2-full.png")
                                     .arg(_Index, 3, 10, QLatin1Char('0'))
                                     .arg(Util::NumberText::Format(view->ContentId()));
        WriteFullPicture(
            view, file, fullFile,
            [this, view = QPointer<Viewer::ContentView>(view), path, screen](const QString& written) mutable {
                if (_Finished) return;
                if (written.isEmpty()) return Fail(QStringLiteral("Cannot write the whole screen's picture"));
                if (!view) return Fail(TimeoutFault);
                Mark("full");
                TraceTimes(screen.value(u"file").toString());
                screen[QStringLiteral("fullFile")] = written;
                _Screens.append(screen);
                for (QJsonValue finding : std::as_const(_ScreenFindings)) {
                    QJsonObject entry = finding.toObject();
                    entry[QStringLiteral("file")] = screen.value(u"file");
                    entry[QStringLiteral("contentId")] = screen.value(u"contentId");
                    _Accessibility.append(entry);
                }
                WriteSite();

                Frame frame;
                frame.contentId = view->ContentId();
                frame.path = path;
                // Sub-content screens (web pages, posts) lead nowhere new; they are looked at only.
                const bool isSub = path.size() > 1 && path.last() == path.at(path.size() - 2);
                if (!isSub) frame.targets = TargetsOf(view, QString::number(_Index));
                _Stack.append(frame);
                Next();
            });
    });
}

bool Crawler::SavePicture(const QImage& picture, const QString& file)
{
    if (picture.isNull()) return false;
    // Encoded beside the crawl, which goes on meanwhile; Finish waits for the last of them. A fast
    // compression level: the pictures are for looking at, not for keeping small.
    const QString path = _Dir.filePath(file);
    _Writers.start([this, picture, path] {
        if (picture.save(path, "PNG", kPngQuality)) return;
        const QMutexLocker lock(&_WriteFailuresLock);
        _WriteFailures << path;
    });
    return true;
}

void Crawler::WriteFullPicture(Viewer::ContentView* view, const QString& frameFile, const QString& fullFile,
                               std::function<void(const QString&)> done)
{
    // The whole screen content, not only the part in view: the window grows to the title bar and
    // the column's full height (the width stays, so the screen is only laid out again), is drawn
    // and written, then goes back to the device's size. A screen whose content fits is its own
    // whole picture.
    QQuickWindow* window = _Runner.Window();
    const QSize device = window->size();
    const double scale = Util::GlobalSettings::GetCurrentScaleFactor();
    double contentHeight = view->height();
    if (QQuickItem* scroller = view->ContentScroller())
        contentHeight = view->height() - scroller->height() + scroller->property("contentHeight").toDouble();
    // Less than half a pixel over the device is no taller screen: the scale leaves fractions (a
    // column of 666.67 at 1.2 is 800.0004 pixels), and such a screen would be written twice.
    const int fullHeight = std::min(kMaxFullHeight, int(std::ceil(contentHeight * scale - 0.5)));
    if (fullHeight <= device.height()) return done(frameFile);
    // A control that fills the device (a weather panel, a gallery) keeps the device's height, so
    // the controls after it are pictured below it instead of pushed out by its growth.
    view->HoldFillHeight(true);
    window->resize(device.width(), fullHeight);
    window->contentItem()->setSize(QSizeF(device.width(), fullHeight));
    _Runner.WhenSettled(
        kSettleLimitMs, [this, done, device, fullFile, view = QPointer<Viewer::ContentView>(view)] {
            const QImage picture = _Runner.Window()->grabWindow();
            const bool written = SavePicture(picture, fullFile);
            // Laid out at its whole height, the screen is checked whole, scrolled part included.
            if (view) CheckAccessibility(view, picture);
            QQuickWindow* window = _Runner.Window();
            window->resize(device);
            window->contentItem()->setSize(device);
            if (view) view->HoldFillHeight(false);
            _Runner.WhenSettled(kSettleLimitMs,
                                [done, written, fullFile] { done(written ? fullFile : QString()); });
        });
}

QList<Crawler::Target> Crawler::TargetsOf(Viewer::ContentView* view, const QString& screenKey) const
{
    QList<Target> targets;
    const auto controls = view->ContentControls();
    for (int i = 0; i < controls.size(); ++i) {
        Viewer::ContentControl* control = controls.at(i);
        if (const auto taps = control->NavigationTaps()) {
            for (const Viewer::ContentControl::NavigationTap& tap : *taps) {
                Target t;
                t.controlIndex = i;
                t.itemIndex = tap.item;
                if (tap.subContent) {
                    t.kind = Target::SubContent;
                    t.key = QStringLiteral("s:") + screenKey + u':' + QString::number(i) +
                            (tap.item >= 0 ? QStringLiteral(":n") + QString::number(tap.item) : QString());
                } else {
                    t.contentId = tap.contentId;
                    t.key = QStringLiteral("c:") + Util::NumberText::Format(t.contentId);
                }
                targets.append(t);
            }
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
    Frame& frame = _Stack.last();
    while (frame.next < frame.targets.size()) {
        const Target target = frame.targets.at(frame.next++);
        if (_Visited.contains(target.key)) continue;
        _Visited.insert(target.key);
        Click(frame, target);
        return;
    }
    // Done here: back to the nearest screen up the path with a target left, which goes on with it
    // (the screens in between would only be shown to be left again).
    _Stack.removeLast();
    auto targetLeft = [this](const Frame& f) {
        return std::any_of(f.targets.begin() + f.next, f.targets.end(),
                           [this](const Target& t) { return !_Visited.contains(t.key); });
    };
    while (!_Stack.isEmpty() && !targetLeft(_Stack.last()))
        _Stack.removeLast();
    if (_Stack.isEmpty()) return Finish(_Faults.isEmpty() ? 0 : 1);
    GoBackTo(_Stack.last());
}

void Crawler::Click(const Frame& frame, const Target& target)
{
    Viewer::ViewContainer* viewer = _Runner.App()->Viewer();
    Viewer::ContentView* view = viewer->CurrentView();
    const auto controls = view->ContentControls();
    if (target.controlIndex >= controls.size()) return Next();
    Viewer::ContentControl* control = controls.at(target.controlIndex);
    // A tap that hands its address outside the app (or has it refused) opens no screen here.
    const qsizetype handedOut = _Opener->opened.size() + _Opener->refused.size();
    auto leftApp = [this, handedOut] { return _Opener->opened.size() + _Opener->refused.size() > handedOut; };
    if (target.linkIndex < 0) {
        if (!control->PerformNavigationTap(
                {target.contentId, target.kind == Target::SubContent, target.itemIndex}))
            return Next();
    } else {
        const auto links = WebLinks(control);
        if (target.linkIndex >= links.size()) return Next();
        links.at(target.linkIndex)->HandleLabelLinkClick();
    }
    QList<double> path = frame.path;
    const bool content = target.kind == Target::Content;
    WaitForScreen(
        view, content ? kScreenLimitMs : kLinkLimitMs,
        [this, path, content](bool shown) {
            if (_Finished) return;
            if (!shown) {
                if (content) return Fail(TimeoutFault);
                return Next(); // opened outside the app, or nothing: stay on this screen
            }
            QList<double> childPath = path;
            childPath.append(_Runner.App()->Viewer()->CurrentView()->ContentId());
            Visit(childPath);
        },
        content ? std::function<bool()>() : leftApp);
}

void Crawler::GoBackTo(const Frame& frame)
{
    Viewer::ViewContainer* viewer = _Runner.App()->Viewer();
    Viewer::ContentView* current = viewer->CurrentView();
    viewer->ContentSelected(frame.contentId);
    auto resume = [this](bool shown) {
        if (_Finished) return;
        if (!shown) return Fail(TimeoutFault);
        // A cached screen comes back as it was; let it settle before the next tap.
        _Runner.WhenSettled(kSettleLimitMs, [this] {
            Mark("back");
            Next();
        });
    };
    if (viewer->CurrentView() != current) { // taken from the view cache at once
        viewer->EndTransition();
        return resume(true);
    }
    WaitForScreen(current, kScreenLimitMs, resume);
}

void Crawler::WaitForScreen(Viewer::ContentView* previous, int limitMs, std::function<void(bool)> done,
                            std::function<bool()> givenUp)
{
    // Looks again whenever the container shows a screen or a batch completes (the loading box
    // closes then); the limit ends the wait for a tap that opens nothing here.
    QPointer<Viewer::ContentView> before = previous;
    struct Wait
    {
        QList<QMetaObject::Connection> connections;
        QTimer* limit = nullptr;
        bool over = false;
    };
    auto wait = std::make_shared<Wait>();
    auto end = [this, wait, done](bool shown) {
        if (wait->over) return;
        wait->over = true;
        for (const auto& c : std::as_const(wait->connections))
            disconnect(c);
        wait->limit->deleteLater();
        // The loading box has done its job: the picture is of the screen, not of its fade, and of
        // the screen where its slide ends (ended at once: the crawl has no eyes to please).
        if (shown) {
            Core::PopUpManager::Instance().EndFades();
            if (ViewerAppBase* app = _Runner.App(); app && app->Viewer()) app->Viewer()->EndTransition();
        }
        if (!_Finished) done(shown);
    };
    auto look = [this, before, previous, end, givenUp] {
        ViewerAppBase* app = _Runner.App();
        Viewer::ViewContainer* viewer = app ? app->Viewer() : nullptr;
        Viewer::ContentView* now = viewer ? viewer->CurrentView() : nullptr;
        if (_Finished || (givenUp && givenUp())) return end(false);
        if (now && (now != previous || (previous && !before)) && !app->CurrentLoadingBox()) end(true);
    };
    wait->limit = new QTimer(this);
    wait->limit->setSingleShot(true);
    connect(wait->limit, &QTimer::timeout, this, [end] { end(false); });
    wait->limit->start(limitMs);
    if (Viewer::ViewContainer* viewer = _Runner.App()->Viewer())
        wait->connections << connect(viewer, &Viewer::ViewContainer::currentViewChanged, this, look,
                                     Qt::QueuedConnection);
    wait->connections << connect(&BL::Controller::Instance(), &BL::Controller::transferComplete, this, look,
                                 Qt::QueuedConnection);
    QTimer::singleShot(0, this, look);
}

void Crawler::CheckAccessibility(Viewer::ContentView* view, const QImage& picture)
{
    _ScreenFindings = {};
    QQuickWindow* window = _Runner.Window();
    const auto findings = AccessibilityCheck::Check(
        window->contentItem(), picture, window->effectiveDevicePixelRatio(), PictureAlternatives(view));
    for (const AccessibilityFinding& finding : findings)
        _ScreenFindings.append(FindingEntry(view, finding));
}

void Crawler::Mark(const char* phase)
{
    if (!Util::GlobalSettings::DebugEnabled) return;
    const qint64 now = _Clock.elapsed();
    _Phases << QStringLiteral("%1 %2").arg(QLatin1String(phase)).arg(now - _PhaseStart);
    _PhaseStart = now;
}

void Crawler::TraceTimes(const QString& file)
{
    if (!Util::GlobalSettings::DebugEnabled) return;
    // The time since the last screen's line, by phase (ms): back (to a screen up the path, settled),
    // shown (tap to screen), page (its web page drawn), settled (pictures in, frame drawn), full
    // (the whole-content picture).
    qInfo().noquote()
        << QStringLiteral("Crawl: %1 at %2 ms: %3").arg(file).arg(_Clock.elapsed()).arg(_Phases.join(u", "));
    _Phases.clear();
}

void Crawler::WriteSite()
{
    QJsonArray batches;
    for (const QString& batch : std::as_const(_Batches))
        batches.append(batch);
    QJsonArray faults;
    for (const QString& fault : std::as_const(_Faults))
        faults.append(fault);
    QJsonObject site{{QStringLiteral("screens"), _Screens},
                     {QStringLiteral("batches"), batches},
                     {QStringLiteral("faults"), faults},
                     {QStringLiteral("accessibility"), _Accessibility}};
    if (!_ErrorScreenTexts.isEmpty()) site[QStringLiteral("errorScreen")] = _ErrorScreenTexts;
    QFile file(_Dir.filePath(QStringLiteral("site.json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(site).toJson(QJsonDocument::Indented));
}

void Crawler::Fail(const QString& code)
{
    if (_Finished) return;
    _Faults.append(code);
    // What the guest reads on the error screen a failed start-up leaves.
    if (ViewerAppBase* app = _Runner.App(); app && app->ErrorScreen())
        _ErrorScreenTexts = VisibleTexts(app->ErrorScreen());
    std::fprintf(stderr, "%s\n", qPrintable(code));
    Finish(1);
}

void Crawler::Finish(int code)
{
    if (_Finished) return;
    _Finished = true;
    _Writers.waitForDone();
    for (const QString& failed : std::as_const(_WriteFailures)) {
        _Faults.append(QStringLiteral("Cannot write ") + failed);
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(failed));
        code = 1;
    }
    WriteSite();
    if (code == 0)
        std::fprintf(stdout, "%lld screens written to %s\n", static_cast<long long>(_Screens.size()),
                     qPrintable(_Dir.absolutePath()));
    if (!_CompareDir.isEmpty() && code == 0) {
        const CrawlReport::Summary summary = CrawlReport::Write(_Dir.path(), _CompareDir);
        if (!summary.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(summary.error));
            code = 1;
        } else {
            std::fprintf(stdout, "%s (%s)\n", qPrintable(summary.Line()),
                         qPrintable(_Dir.filePath(QStringLiteral("report.html"))));
            if (summary.Differs()) code = 3;
        }
    }
    std::fflush(stdout);
    QCoreApplication::exit(code);
}

} // namespace Tavlo::App
