#pragma once
#include <QImage>
#include <QObject>
#include <QUrl>

namespace Tavlo::Core::Platform {

// One bitmap load: exactly one of completed / failed is emitted, later, from the event loop.
class BitmapRequest : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QUrl url;
    virtual void Abort() {}

signals:
    void completed(const QImage& image);
    void failed(const QString& message);
};

class IBitmapLoader
{
public:
    virtual ~IBitmapLoader() = default;
    // The caller owns the request (parent it or delete it after a notice).
    virtual BitmapRequest* Load(const QUrl& url, QObject* parent) = 0;
    // The same, but asking the server again: no cached copy answers it (a picture that changes
    // on the server, such as a webcam's).
    virtual BitmapRequest* Reload(const QUrl& url, QObject* parent) { return Load(url, parent); }
    // Loads started and not yet answered (a screenshot waits for them).
    virtual int PendingCount() const { return 0; }
    // While held, downloads wait to go out (they count as pending); the start-up holds them until
    // the start content is drawn, so its first frame is not held up by cache lookups.
    virtual void HoldDownloads(bool hold) { (void)hold; }
};

} // namespace Tavlo::Core::Platform
