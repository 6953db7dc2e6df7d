#pragma once
// Fakes of the platform services for tests: in-memory, recording, driven by the test.
#include "Services.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantMap>

namespace Tavlo::Core::Platform {

// Stores live as long as the fake; Flushes counts writes to the device per store. A store can be
// made unreadable (nothing read, nothing written) or unwritable (flushes fail).
class FakeLocalStore : public ILocalStore
{
public:
    struct Store
    {
        QVariantMap values;
        int flushes = 0;
        bool unreadable = false;
        bool unwritable = false;
    };
    // Shared with the open files, so what one file flushes is seen by files opened later under the
    // same name.
    QHash<QString, std::shared_ptr<Store>> stores;

    std::shared_ptr<Store> Get(const QString& name)
    {
        auto& s = stores[name];
        if (!s) s = std::make_shared<Store>();
        return s;
    }
    std::unique_ptr<ILocalStoreFile> Open(const QString& name) override
    {
        class File : public ILocalStoreFile
        {
        public:
            explicit File(std::shared_ptr<Store> s)
                : _S(std::move(s)), _Pending(_S->unreadable ? QVariantMap() : _S->values)
            {
            }
            bool ReadFailed() const override { return _S->unreadable; }
            QVariant Read(const QString& key) const override { return _Pending.value(key); }
            bool Contains(const QString& key) const override { return _Pending.contains(key); }
            void Write(const QString& key, const QVariant& value) override { _Pending.insert(key, value); }
            bool Flush() override
            {
                if (_S->unreadable || _S->unwritable) return false;
                _S->values = _Pending;
                ++_S->flushes;
                return true;
            }

        private:
            std::shared_ptr<Store> _S;
            QVariantMap _Pending; // what is not flushed is lost, as on a device
        };
        return std::make_unique<File>(Get(name));
    }
};

class FakeUniqueId : public IUniqueId
{
public:
    QStringList next; // handed out first, then generated ids
    int calls = 0;
    QString NewId() override
    {
        ++calls;
        if (!next.isEmpty()) return next.takeFirst();
        // The number is the count of all calls, scripted ones included: after two ids from next,
        // the third call ends in 000000000003.
        return QStringLiteral("00000000-0000-0000-0000-%1").arg(calls, 12, 10, QLatin1Char('0'));
    }
};

class FakeDeviceInfo : public IDeviceInfo
{
public:
    // The getters read these fields on each call, so a test can change them midway.
    QString os = QStringLiteral("Linux");
    QString runtime = QStringLiteral("DEB 6.4.2");
    QStringList languages{QStringLiteral("de-DE"), QStringLiteral("en-US")};
    int densityClass = 240;
    QSize resolution{480, 800};
    double dpi = 240;
    QString OSText() const override { return os; }
    QString RuntimeVersionText() const override { return runtime; }
    QStringList PreferredLanguages() const override { return languages; }
    int DensityClass() const override { return densityClass; }
    QSize Resolution() const override { return resolution; }
    double Dpi() const override { return dpi; }
};

// Records what passed the allow-list (opened) and what it refused.
class FakeUrlOpener : public IUrlOpener
{
public:
    QList<QUrl> opened;
    QList<QUrl> refused;

protected:
    bool OpenAllowed(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    void Refused(const QUrl& url) override { refused.append(url); }
};

class FakeAppExit : public IAppExit
{
public:
    QList<int> exits;
    // Unlike a real exit this returns, so the code after the call keeps running.
    void Exit(int code) override { exits.append(code); }
};

class FakeClock : public IClock
{
public:
    // Time stands still until the test changes this value.
    qint64 now = 1'000'000;
    qint64 NowMs() const override { return now; }
};

// The test drives each sound's progress and errors.
class FakeSound : public ISound
{
    Q_OBJECT
public:
    using ISound::ISound;
    QUrl url;
    int playLoops = 0;
    int playCalls = 0;
    double seconds = 0;
    bool playing = false;
    void Play(int loops) override
    {
        // Only records the call: no notice is emitted, and playing stays true until Stop, whatever
        // the loop count.
        ++playCalls;
        playLoops = loops;
        playing = true;
    }
    void Stop() override { playing = false; }
    double SecondsLoaded() const override { return seconds; }
    bool IsPlaying() const override { return playing; }
    void Progress(double s)
    {
        // Stored before the signal, so a slot that asks SecondsLoaded gets the new value.
        seconds = s;
        emit loadProgress(s);
    }
    void Fail(const QString& m) { emit loadError(m); }
};

class FakeSoundPlayer : public ISoundPlayer
{
public:
    QList<QPointer<FakeSound>> sounds;
    ISound* Load(const QUrl& url, QObject* parent) override
    {
        auto* s = new FakeSound(parent);
        s->url = url;
        sounds.append(s);
        return s;
    }
};

// Answers each load from `images` (by url) on the next event-loop turn; unknown urls fail.
class FakeBitmapLoader : public IBitmapLoader
{
public:
    QHash<QUrl, QImage> images;
    QList<QUrl> requested;
    bool answerAutomatically = true;
    // Filled only while answerAutomatically is false. The test passes an entry to Answer, which
    // does not remove it from the list.
    QList<QPointer<BitmapRequest>> pending;
    BitmapRequest* Load(const QUrl& url, QObject* parent) override
    {
        auto* r = new BitmapRequest(parent);
        r->url = url;
        requested.append(url);
        if (answerAutomatically)
            QTimer::singleShot(0, r, [this, r] { Answer(r); });
        else
            pending.append(r);
        return r;
    }
    void Answer(BitmapRequest* r)
    {
        if (auto it = images.constFind(r->url); it != images.constEnd())
            emit r->completed(*it);
        else
            emit r->failed(QStringLiteral("not found: ") + r->url.toString());
    }
};

// A web view driven by the test: Start, Finish and Fail play the view's notices.
class FakeWebView : public INativeWebView
{
public:
    using INativeWebView::INativeWebView;
    QList<QUrl> loads;
    QRectF viewport;
    bool visible = true;
    bool canGoBack = false;
    bool canGoForward = false;
    int backs = 0;
    int forwards = 0;

    void SetViewport(const QRectF& rect) override { viewport = rect; }
    QRectF Viewport() const override { return viewport; }
    void SetVisible(bool on) override { visible = on; }
    bool IsVisible() const override { return visible; }
    // Only counted: neither the address nor the history flags change until the test calls Finish
    // or SetHistory.
    void GoBack() override { ++backs; }
    void GoForward() override { ++forwards; }
    bool CanGoBack() const override { return canGoBack; }
    bool CanGoForward() const override { return canGoForward; }

    // The view starts to load url (a link in the page); false when it was handed outside.
    bool Start(const QUrl& url) { return StartsLoading(url); }
    void Finish(const QUrl& url)
    {
        // The address is announced before completion, so a listener to complete already knows
        // which page it concerns.
        emit locationChanged(url);
        emit complete();
        PageDrawn();
    }
    void Fail(const QString& message = QStringLiteral("net::ERR_CONNECTION_REFUSED")) { emit error(message); }
    void SetHistory(bool back, bool forward)
    {
        // Both flags are set before the signal, so a listener that reads them back sees the new
        // state.
        canGoBack = back;
        canGoForward = forward;
        emit historyChanged();
    }

protected:
    // Records the address and goes no further; the load stays open until the test calls Finish or
    // Fail.
    void LoadPage(const QUrl& url) override { loads.append(url); }
};

class FakeWebViewFactory : public IWebViewFactory
{
public:
    QList<QPointer<FakeWebView>> views; // every view made, null once released
    INativeWebView* Create(QQuickItem* host) override
    {
        auto* view = new FakeWebView(host);
        views.append(view);
        return view;
    }
    // Gives null when the newest view has been released, even if an older one is still alive.
    FakeWebView* Last() const { return views.isEmpty() ? nullptr : views.last().data(); }
    int Alive() const
    {
        int n = 0;
        for (const auto& v : views)
            n += v ? 1 : 0;
        return n;
    }
};

} // namespace Tavlo::Core::Platform
