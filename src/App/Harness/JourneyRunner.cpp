#include "JourneyRunner.h"

#include "AccessibleName.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/Component/MobileTextInput.h"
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
#include <QTimer>
#include <cstdio>

namespace Tavlo::App {

namespace {
constexpr int kScreenLimitMs = 30000;  // a request, its answer and the building of the screen
constexpr int kElementLimitMs = 10000; // an element, an input or a message box to appear
constexpr int kSettleLimitMs = 10000;  // the pictures of a screen before it is written
const QStringList StepKinds = {QStringLiteral("wait"), QStringLiteral("tap"), QStringLiteral("type"),
                               QStringLiteral("back"), QStringLiteral("box"), QStringLiteral("picture")};

template <typename Visit> bool AnyItem(QQuickItem* item, Visit visit)
{
    if (!item || !item->isVisible()) return false;
    if (visit(item)) return true;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        if (AnyItem(child, visit)) return true;
    return false;
}

bool Named(const QQuickItem* item, const QString& name)
{
    if (item->objectName() == name || AccessibleName(item) == name) return true;
    return item->inherits("QQuickText") && item->property("text").toString() == name;
}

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
    bool OpenAllowed(const QUrl& url) override
    {
        opened.append(Entry(url));
        return true;
    }
    void Refused(const QUrl& url) override { refused.append(Entry(url)); }

private:
    QJsonObject Entry(const QUrl& url) const
    {
        return {{QStringLiteral("step"), step}, {QStringLiteral("url"), url.toString()}};
    }
};

JourneyRunner::JourneyRunner(ViewerRunner& runner, QString scriptFile, QObject* parent)
    : QObject(parent), _Runner(runner), _File(std::move(scriptFile))
{
}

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

QString JourneyRunner::CheckStep(const QJsonObject& step)
{
    QStringList kinds;
    for (const QString& kind : StepKinds)
        if (step.contains(kind)) kinds << kind;
    if (kinds.size() != 1) return QStringLiteral("a step names one of wait, tap, type, back, box, picture");
    const QString kind = kinds.first();
    const QJsonValue v = step.value(kind);
    if (kind == u"wait" && !v.isDouble()) return QStringLiteral("\"wait\" takes a content id");
    if (kind == u"type" && (!v.isString() || !step.value(QStringLiteral("into")).isString()))
        return QStringLiteral("\"type\" takes a text and \"into\" the input's part name or label");
    if (kind == u"back" && v != QJsonValue(true)) return QStringLiteral("\"back\" takes true");
    if ((kind == u"tap" || kind == u"box" || kind == u"picture") && (!v.isString() || v.toString().isEmpty()))
        return QStringLiteral("\"%1\" takes a text").arg(kind);
    return {};
}

void JourneyRunner::Start()
{
    QString error;
    const auto steps = Read(_File, &error);
    if (!steps) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(2); });
        _Finished = true;
        return;
    }
    _Steps = *steps;
    // A journey is a test: telephone numbers, mail and outside pages are recorded, not opened.
    _Opener = std::make_shared<Recorder>();
    Core::Platform::Services::Instance().SetUrlOpener(_Opener);
    connect(_Runner.App(), &ViewerAppBase::faultShown, this,
            [this](const QString& code) { _LastFault = code; });
    connect(_Runner.App(), &ViewerAppBase::startupCompleted, this, &ViewerRunner::CloseStartupDebugBoxes,
            Qt::SingleShotConnection);
    QTimer::singleShot(0, this, &JourneyRunner::Next);
}

void JourneyRunner::Next()
{
    if (_Finished) return;
    if (++_Index >= _Steps.size()) return Done();
    _Opener->step = _Index + 1;
    const QJsonObject step = _Steps.at(_Index).toObject();
    ViewerAppBase* app = _Runner.App();
    auto idle = [app] { return app && app->Viewer() && !app->CurrentLoadingBox(); };
    auto noModal = [idle] { return idle() && Core::PopUpManager::Instance().Count() == 0; };

    if (step.contains(u"wait")) {
        const double id = step.value(u"wait").toDouble();
        WaitFor(
            kScreenLimitMs, QStringLiteral("screen of content ") + Util::NumberText::Format(id),
            [app, idle, id] {
                Viewer::ContentView* view = idle() ? app->Viewer()->CurrentView() : nullptr;
                return view && view->ContentId() == id && !app->IsInitializing();
            },
            [this] { Next(); });
    } else if (step.contains(u"tap")) {
        const QString name = step.value(u"tap").toString();
        auto target = std::make_shared<QQuickItem*>(nullptr);
        WaitFor(
            kElementLimitMs, QStringLiteral("enabled element \"%1\"").arg(name),
            [this, idle, name, target] { return idle() && (*target = FindTappable(name)) != nullptr; },
            [this, target] {
                QMetaObject::invokeMethod(*target, "click");
                Next();
            });
    } else if (step.contains(u"type")) {
        const QString text = step.value(u"type").toString();
        const QString into = step.value(u"into").toString();
        auto target = std::make_shared<QQuickItem*>(nullptr);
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
                auto* box = qobject_cast<Viewer::MessageBox*>(Core::PopUpManager::Instance().Top());
                if (box->buttons() == Viewer::MessageBox::BUTTON_OK)
                    box->onOk();
                else if (button.compare(box->yesLabel(), Qt::CaseInsensitive) == 0)
                    box->onYes();
                else
                    box->onNo();
                Next();
            });
    } else if (step.contains(u"picture")) {
        const QString file = step.value(u"picture").toString();
        _Runner.WhenSettled(kSettleLimitMs, [this, file] {
            if (_Finished) return;
            const QImage picture = _Runner.Window()->grabWindow();
            if (picture.isNull() || !picture.save(file)) return Fail(QStringLiteral("cannot write ") + file);
            Next();
        });
    }
}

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
        timer->stop();
        timer->deleteLater();
        if (_Finished) return;
        if (now) return act();
        Fail(QStringLiteral("no %1 within %2 s").arg(waitingFor).arg(limitMs / 1000));
    });
    timer->start();
}

void JourneyRunner::Fail(const QString& reason)
{
    if (_Finished) return;
    _Finished = true;
    QString line =
        QStringLiteral("step %1 %2: %3").arg(_Index + 1).arg(StepText(_Steps.at(_Index).toObject()), reason);
    if (!_LastFault.isEmpty()) line += QStringLiteral(" (last fault shown: %1)").arg(_LastFault);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
    WriteOpened();
    QCoreApplication::exit(1);
}

bool JourneyRunner::WriteOpened()
{
    QString folder = QStringLiteral(".");
    for (const QJsonValue& step : std::as_const(_Steps))
        if (step.toObject().contains(u"picture")) {
            folder = QFileInfo(step.toObject().value(u"picture").toString()).path();
            break;
        }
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
    if (!WriteOpened()) return QCoreApplication::exit(1);
    std::fprintf(stdout, "journey done: %lld steps\n", static_cast<long long>(_Steps.size()));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace Tavlo::App
