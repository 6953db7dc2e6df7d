#pragma once
// The viewer's disk cache of network answers. Pictures and media items from the content service's
// image address are kept, but each use asks the service again with the kept validators (a
// conditional request: If-None-Match, If-Modified-Since), so a redrawn picture is seen by the next
// request while an unchanged one costs a 304 and no body. Other answers follow their own headers.
// Each client's answers live in a folder of their own. While the app shows its offline copy
// (Services::NetworkOffline), kept answers are used as they are.
#include <QNetworkDiskCache>

namespace Tavlo::Core::Platform {

class NetworkDiskCache : public QNetworkDiskCache
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultSize = 50 * 1024 * 1024;

    // base: the folder the clients' folders are made in.
    explicit NetworkDiskCache(const QString& base, QObject* parent = nullptr);
    // The client whose answers are read and written from now on (its app id); empty: none in
    // particular.
    void SetScope(const QString& scope);
    QString Scope() const { return _Scope; }

    QNetworkCacheMetaData metaData(const QUrl& url) override;

    // True for the service's picture and media address, whose answers are always revalidated.
    static bool Revalidated(const QUrl& url);

private:
    QString _Base;
    QString _Scope;
};

} // namespace Tavlo::Core::Platform
