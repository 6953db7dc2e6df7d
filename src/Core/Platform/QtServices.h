#pragma once
// The Qt implementations of the platform services.
#include "IAppExit.h"
#include "IBitmapLoader.h"
#include "IClock.h"
#include "IDeviceInfo.h"
#include "ILocalStore.h"
#include "ISoundPlayer.h"
#include "IUniqueId.h"
#include "IUrlOpener.h"

#include <QPointer>

class QNetworkAccessManager;

namespace Tavlo::Core::Platform {

// Each named store is an ini file in the app's data folder (or in the folder given).
class QtLocalStore : public ILocalStore
{
public:
    explicit QtLocalStore(QString folder = {});
    std::unique_ptr<ILocalStoreFile> Open(const QString& name) override;
    static QString FilePath(const QString& name);

private:
    QString _Folder;
};

class QtUniqueId : public IUniqueId
{
public:
    QString NewId() override;
};

// Screen facts from the primary screen; the density class and resolution can be fixed (--dpi,
// --size) so a phone can be simulated on a desktop.
class QtDeviceInfo : public IDeviceInfo
{
public:
    QString OSText() const override;
    QString RuntimeVersionText() const override;
    QStringList PreferredLanguages() const override;
    int DensityClass() const override;
    QSize Resolution() const override;
    double Dpi() const override;

    void SetDensityClass(int densityClass) { _DensityClass = densityClass; }
    void SetResolution(const QSize& size) { _Resolution = size; }
    void SetOSText(const QString& os) { _OS = os; }
    void SetRuntimeVersionText(const QString& text) { _Runtime = text; }
    // Replaces the system's language list (a development run's --language); empty: the system's.
    void SetPreferredLanguages(const QStringList& languages) { _Languages = languages; }
    // Nearest standard class for a DPI value (120, 160, 240, 320, 480, 640).
    static int DensityClassForDpi(double dpi);

private:
    int _DensityClass = 0;
    QSize _Resolution;
    QString _OS;
    QString _Runtime;
    QStringList _Languages;
};

class QtUrlOpener : public IUrlOpener
{
protected:
    bool OpenAllowed(const QUrl& url) override;
};

class QtAppExit : public IAppExit
{
public:
    void Exit(int code) override;
};

class QtClock : public IClock
{
public:
    qint64 NowMs() const override;
};

class QtSoundPlayer : public ISoundPlayer
{
public:
    ISound* Load(const QUrl& url, QObject* parent) override;
};

class QtBitmapLoader : public IBitmapLoader
{
public:
    // What a download may bring: a picture asked for at a size (width/height in the address) may
    // have at most about twice that on a side; anything else at most MaxSide. Longer downloads, and
    // downloads not complete within TotalMs, are cut off, larger pictures are not decoded; each fails
    // the load.
    static constexpr int MaxSide = 8192;
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    static constexpr int TotalMs = 60000;
    struct Limit
    {
        QSize pixels;
        qint64 bytes;
    };
    static Limit LimitFor(const QUrl& url);

    BitmapRequest* Load(const QUrl& url, QObject* parent) override;
    BitmapRequest* Reload(const QUrl& url, QObject* parent) override;
    int PendingCount() const override;
    void HoldDownloads(bool hold) override;
};

} // namespace Tavlo::Core::Platform
