#pragma once
// MapTileSource: the address of each tile of one imagery style. Either a {z}/{x}/{y} template, or
// the imagery metadata service, asked once per style for its tile address with {quadkey} (and
// {subdomain}, {culture}). ready() once addresses can be made; failed() when the metadata cannot
// be had (the map then stays without tiles).
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <optional>

#include <QNetworkReply>

namespace Tavlo::Viewer {

class MapTileSource : public QObject
{
    Q_OBJECT

public:
    explicit MapTileSource(QObject* parent = nullptr);
    ~MapTileSource() override;

    // "road" or "aerialWithLabels"; starts the metadata request when one is needed.
    void SetStyle(const QString& style);
    QString Style() const { return _Style; }
    bool IsReady() const { return !_Template.isEmpty(); }
    bool IsResolving() const { return _Reply != nullptr; }
    // Empty until ready.
    QUrl TileUrl(int x, int y, int zoom) const;
    int MinZoom() const { return _MinZoom; }
    int MaxZoom() const { return _MaxZoom; }

    // The imagery set the metadata service knows a style by.
    static QString ImagerySet(const QString& style);
    // Reads a metadata answer: the tile address template, its subdomains and zoom range.
    struct Metadata
    {
        QString imageUrl;
        QStringList subdomains;
        int zoomMin = 1, zoomMax = 19;
    };
    static std::optional<Metadata> ParseMetadata(const QByteArray& json);

signals:
    void ready();
    void failed(const QString& message);

private:
    void Resolve();

    QString _Style;
    QString _Template;
    QStringList _Subdomains;
    int _MinZoom = 1;
    int _MaxZoom = 19;
    QPointer<QNetworkReply> _Reply;
};

} // namespace Tavlo::Viewer
