/*
 * Puts Qt behind the platform services: ini-file settings, ids, device facts, exit, time and
 * pictures. A store judges its file when it is opened, and that verdict decides how a later flush
 * goes. A picture request starts itself in its constructor and answers through a signal, whether
 * it is read locally, refused, or fetched under a size and time limit taken from its address.
 * Requests share a pending count, a hold switch and a waiting list, so a change to how a request
 * ends has to keep the count right.
 */
#include "QtServices.h"

#include "NetworkDiskCache.h"
#include "ReplyLimit.h"
#include "Services.h"
#include "Util/Transport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <cmath>
#include <utility>

namespace Tavlo::Core::Platform {

namespace {
const QString UnparsedSuffix = QStringLiteral(".unparsed");

// Three outcomes of opening steer Flush: a failed read refuses it, bytes that are not text have
// the file set aside, and otherwise the settings are simply synced.
class QtLocalStoreFile : public ILocalStoreFile
{
public:
    explicit QtLocalStoreFile(const QString& path) : _Path(path), _Settings(path, QSettings::IniFormat)
    {
        // Written through a temporary file that replaces the store, never in place.
        _Settings.setAtomicSyncRequired(true);
        // A missing file is a new store and leaves both flags false; a folder at the path counts
        // as a failed read.
        const QFileInfo info(path);
        if (info.exists()) {
            QFile file(path);
            _ReadFailed = !info.isFile() || !file.open(QIODevice::ReadOnly);
            if (!_ReadFailed) {
                // Not text (a torn or foreign file): what it held cannot be told.
                const QByteArray bytes = file.readAll();
                QStringDecoder utf8(QStringDecoder::Utf8);
                // hasError() tells nothing until the decoder has run, and it runs only when its
                // result is turned into a QString, so the unused text has to stay.
                [[maybe_unused]] const QString text = utf8(bytes);
                // A zero byte is valid UTF-8 and raises no decoding error, hence the separate
                // test.
                _Unparsed = bytes.contains('\0') || utf8.hasError();
            }
        }
        _ReadFailed = _ReadFailed || _Settings.status() == QSettings::AccessError;
    }
    bool ReadFailed() const override { return _ReadFailed; }
    QVariant Read(const QString& key) const override { return _Settings.value(key); }
    bool Contains(const QString& key) const override { return _Settings.contains(key); }
    void Write(const QString& key, const QVariant& value) override
    {
        _Settings.setValue(key, value);
        // Kept beside the settings so that Flush can fill a new file without the old one; a key
        // written twice keeps its last value.
        _Written.insert(key, value);
    }
    bool Flush() override
    {
        if (_ReadFailed) return false;
        QDir().mkpath(QFileInfo(_Path).absolutePath());
        // The flag is cleared as it is tested, so the file made below is not set aside in its turn
        // by the next Flush.
        if (!std::exchange(_Unparsed, false)) {
            _Settings.sync();
            return _Settings.status() == QSettings::NoError;
        }
        // Such a store is set aside, not lost, and made anew (read again while written, its
        // content would make the write report a parse error).
        QFile::remove(_Path + UnparsedSuffix);
        // rename() does not overwrite, so an earlier set-aside copy has to go first; "a.ini"
        // becomes "a.ini.unparsed". If it cannot be moved, no new file is made.
        if (!QFile::rename(_Path, _Path + UnparsedSuffix)) return false;
        QSettings fresh(_Path, QSettings::IniFormat);
        fresh.setAtomicSyncRequired(true);
        for (auto it = _Written.cbegin(); it != _Written.cend(); ++it)
            fresh.setValue(it.key(), it.value());
        fresh.sync();
        return fresh.status() == QSettings::NoError;
    }

private:
    QString _Path;
    QSettings _Settings;
    QVariantMap _Written;
    bool _ReadFailed = false;
    bool _Unparsed = false;
};
} // namespace

QtLocalStore::QtLocalStore(QString folder) : _Folder(std::move(folder))
{
}

QString QtLocalStore::FilePath(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/' + name +
           QStringLiteral(".ini");
}

std::unique_ptr<ILocalStoreFile> QtLocalStore::Open(const QString& name)
{
    return std::make_unique<QtLocalStoreFile>(
        _Folder.isEmpty() ? FilePath(name) : _Folder + u'/' + name + QStringLiteral(".ini"));
}

QString QtUniqueId::NewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace {
// Each of these reads the system's release file; the start-up asks several times.
const QString& SystemProductName()
{
    static const QString name = QSysInfo::prettyProductName();
    return name;
}
const QString& SystemProductType()
{
    static const QString type = QSysInfo::productType();
    return type;
}
} // namespace

QString QtDeviceInfo::OSText() const
{
    return _OS.isEmpty() ? SystemProductName() : _OS;
}

QString QtDeviceInfo::RuntimeVersionText() const
{
    if (!_Runtime.isEmpty()) return _Runtime;
    // qVersion() is the Qt running, not the one built against; a system type of "ubuntu" gives
    // "UBU", a space and that version.
    return SystemProductType().toUpper().left(3) + u' ' + QString::fromLatin1(qVersion());
}

QStringList QtDeviceInfo::PreferredLanguages() const
{
    return _Languages.isEmpty() ? QLocale::system().uiLanguages() : _Languages;
}

// Only a strictly smaller distance replaces the best so far, so a tie goes to the lower class: 140
// is 20 from both 120 and 160 and gives 120.
int QtDeviceInfo::DensityClassForDpi(double dpi)
{
    static const int classes[] = {120, 160, 240, 320, 480, 640};
    int best = 160;
    double bestDistance = 1e9;
    for (int c : classes) {
        const double d = std::abs(dpi - c);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

int QtDeviceInfo::DensityClass() const
{
    return _DensityClass > 0 ? _DensityClass : DensityClassForDpi(Dpi());
}

QSize QtDeviceInfo::Resolution() const
{
    if (_Resolution.isValid()) return _Resolution;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // size() is in logical pixels: 1280x720 at a ratio of 1.5 gives 1920x1080. Without a screen
    // the result is an invalid size.
    return screen ? (screen->size() * screen->devicePixelRatio()) : QSize();
}

double QtDeviceInfo::Dpi() const
{
    // The screen's own, also where the density class is set: that is a class, not a measure.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->physicalDotsPerInch() : 160;
}

bool QtUrlOpener::OpenAllowed(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void QtAppExit::Exit(int code)
{
    // Leave the current handler first: ending inside a signal of a dying object is not safe.
    QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
}

// Wall-clock time, which can jump when the system clock is set, so a later reading may be the
// smaller one.
qint64 QtClock::NowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

namespace {
int pendingBitmaps = 0;
bool downloadsHeld = false;

class QtBitmapRequest;
QList<QPointer<QtBitmapRequest>>& heldRequests()
{
    static QList<QPointer<QtBitmapRequest>> held;
    return held;
}

class QtBitmapRequest : public BitmapRequest
{
public:
    QtBitmapRequest(const QUrl& u, bool fresh, QObject* parent) : BitmapRequest(parent), _Fresh(fresh)
    {
        url = u;
        ++pendingBitmaps;
        _Pending = true;
        // Connected before the caller can connect, so the count has already dropped when the
        // caller's own slot runs.
        connect(this, &BitmapRequest::completed, this, &QtBitmapRequest::Answered);
        connect(this, &BitmapRequest::failed, this, &QtBitmapRequest::Answered);
        if (u.isLocalFile() || u.scheme() == u"qrc") {
            const QString path = u.isLocalFile() ? u.toLocalFile() : u':' + u.path();
            // Put off to the event loop so the caller can connect to the signals first; with the
            // request as context, nothing runs once it is deleted.
            QTimer::singleShot(0, this, [this, path] {
                QImage image(path);
                if (image.isNull())
                    emit failed(QStringLiteral("Cannot load ") + url.toString());
                else
                    emit completed(image);
            });
            return;
        }
        if (Util::Transport::Refused(u, "picture")) {
            QTimer::singleShot(
                0, this, [this] { emit failed(QStringLiteral("Refused in the clear: ") + url.toString()); });
            return;
        }
        if (downloadsHeld)
            heldRequests().append(this);
        else
            Download();
    }
    // Sends the request (once; not after an abort).
    void Download()
    {
        // Abort clears _Pending, so a request given up while held sends nothing when the hold
        // ends.
        if (!_Pending || _Sent) return;
        _Sent = true;
        QNetworkRequest request(url);
        // The service's pictures are asked for again with the kept validators on each load (a redrawn
        // one is seen at once); other pictures are taken from the cache while it holds them. Shown
        // offline, the kept copy is used as it is.
        const bool service = NetworkDiskCache::Revalidated(url);
        const bool offline = service && Services::Instance().NetworkOffline();
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             _Fresh    ? QNetworkRequest::AlwaysNetwork
                             : offline ? QNetworkRequest::AlwaysCache
                             : service ? QNetworkRequest::PreferNetwork
                                       : QNetworkRequest::PreferCache);
        const QtBitmapLoader::Limit limit = QtBitmapLoader::LimitFor(url);
        _Reply = Services::Instance().NetworkAccessManager()->get(request);
        // From here the limiter takes the bytes out of the reply as they arrive, so the body has
        // to be fetched with ReplyLimit::ReadAll below.
        ReplyLimit::Apply(_Reply, limit.bytes, QtBitmapLoader::TotalMs);
        connect(_Reply, &QNetworkReply::finished, this, [this, limit] {
            QNetworkReply* reply = _Reply;
            // Cleared before a signal goes out, so a slot that aborts or deletes this request does
            // not touch the finished reply.
            _Reply = nullptr;
            reply->deleteLater();
            // Asked before error(): a cut-off reply also ends with an error, which would hide the
            // reason.
            if (const QString cut = ReplyLimit::CutOff(reply); !cut.isEmpty()) {
                emit failed(QStringLiteral("The picture is ") + cut + QStringLiteral(": ") + url.toString());
                return;
            }
            if (reply->error() != QNetworkReply::NoError) {
                emit failed(reply->errorString());
                return;
            }
            QByteArray data = ReplyLimit::ReadAll(reply);
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // Read from the header, so an oversized picture is turned down before its pixels are
            // decoded.
            const QSize size = reader.size();
            if (size.isValid() &&
                (size.width() > limit.pixels.width() || size.height() > limit.pixels.height())) {
                emit failed(QStringLiteral("The picture is larger than asked for: ") + url.toString());
                return;
            }
            const QImage image = reader.read();
            if (image.isNull())
                emit failed(QStringLiteral("Cannot decode ") + url.toString());
            else
                emit completed(image);
        });
    }
    ~QtBitmapRequest() override
    {
        Abort();
        Answered();
    }
    // Counts the request down once, even when an answer, an abort and the destructor all come by.
    void Answered()
    {
        if (_Pending) --pendingBitmaps;
        _Pending = false;
    }
    void Abort() override
    {
        Answered();
        if (QNetworkReply* reply = _Reply) {
            // abort() emits finished at once; forgetting the reply and disconnecting first keeps
            // that from being reported as a failure.
            _Reply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }

private:
    QPointer<QNetworkReply> _Reply;
    bool _Fresh = false;
    bool _Pending = false;
    bool _Sent = false;
};
} // namespace

void QtBitmapLoader::HoldDownloads(bool hold)
{
    downloadsHeld = hold;
    if (hold) return;
    // The list is emptied before the loop, and downloadsHeld is already false, so requests made
    // meanwhile go out directly.
    for (const QPointer<QtBitmapRequest>& request : std::exchange(heldRequests(), {}))
        if (request) request->Download();
}

QtBitmapLoader::Limit QtBitmapLoader::LimitFor(const QUrl& url)
{
    const QUrlQuery query(url);
    int width = 0, height = 0;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        bool ok = false;
        const int n = value.toInt(&ok);
        // A value that is not a positive whole number counts as not asked for; a repeated
        // parameter takes its last usable value.
        if (!ok || n <= 0) continue;
        if (key.compare(u"width", Qt::CaseInsensitive) == 0) width = n;
        if (key.compare(u"height", Qt::CaseInsensitive) == 0) height = n;
    }
    auto side = [](int asked) {
        // Twice the side or 64 more, whichever is larger, up to MaxSide: 48 gives 112, 200 gives
        // 400.
        return asked > 0 ? int(std::min<qint64>(MaxSide, std::max<qint64>(2 * qint64(asked), asked + 64)))
                         : MaxSide;
    };
    // One side asked for: the other follows the picture's aspect, so only the general bound holds.
    const QSize pixels(side(width), side(height));
    // Four bytes a pixel plus 64 KiB, capped at MaxBytes: 48x48 allows 112x112 pixels and 115712
    // bytes.
    const qint64 bytes = width > 0 && height > 0
                             ? std::min(MaxBytes, 4 * qint64(pixels.width()) * pixels.height() + 64 * 1024)
                             : MaxBytes;
    return {pixels, bytes};
}

int QtBitmapLoader::PendingCount() const
{
    return pendingBitmaps;
}

BitmapRequest* QtBitmapLoader::Load(const QUrl& url, QObject* parent)
{
    return new QtBitmapRequest(url, false, parent);
}

BitmapRequest* QtBitmapLoader::Reload(const QUrl& url, QObject* parent)
{
    return new QtBitmapRequest(url, true, parent);
}

} // namespace Tavlo::Core::Platform
