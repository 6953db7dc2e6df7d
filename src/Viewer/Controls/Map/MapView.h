#pragma once
// MapView: our map item. A Web Mercator tile layer at device pixels (one unit of the item is one
// pixel of a tile at a whole zoom level), panned by drag, zoomed by wheel, pinch and ZoomIn/Out.
// Only the tiles of the visible area are requested; they come through the app's network manager,
// so its disk cache keeps them. Unload() drops every request: nothing arrives after it.
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QNetworkReply;
class QSGNode;

namespace Tavlo::Viewer {

class MapTileSource;

class MapView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY viewChanged FINAL)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY viewChanged FINAL)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE SetZoomLevel NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString mapStyle READ mapStyle WRITE SetMapStyle NOTIFY mapStyleChanged FINAL)
    Q_PROPERTY(bool interactive READ interactive WRITE SetInteractive NOTIFY interactiveChanged FINAL)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE SetBackgroundColor NOTIFY
                   backgroundColorChanged FINAL)
    // No imagery could be found for the map (the service or deployment offers none); the text says so.
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged FINAL)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY unavailableChanged FINAL)

public:
    static constexpr double MinZoom = 1;
    static constexpr double MaxZoom = 19;
    // While a tile loads, a cached tile of up to this many levels coarser is drawn scaled in its place.
    static constexpr int FallbackLevels = 4;
    static inline const QString UNAVAILABLE_KEY = QStringLiteral("Label_Map_Unavailable");
    // A tile answer past this, or not complete within TileTotalMs, is cut off as it arrives.
    static constexpr qint64 TileMaxBytes = 4 * 1024 * 1024;
    static constexpr int TileTotalMs = 30000;

    struct TileKey
    {
        int x = 0, y = 0, z = 0;
        friend bool operator==(const TileKey&, const TileKey&) = default;
        friend size_t qHash(const TileKey& k, size_t seed = 0) { return qHashMulti(seed, k.x, k.y, k.z); }
    };

    explicit MapView(QQuickItem* parent = nullptr);
    ~MapView() override;

    // Screens are drawn scaled up by the viewer's scale factor; a map scaled by its inverse draws
    // its tiles at device pixels.
    static double DeviceScale();

    double centerLatitude() const;
    double centerLongitude() const;
    double zoomLevel() const { return _Zoom; }
    void SetZoomLevel(double zoom);
    QString mapStyle() const { return _Style; }
    // Changing the style drops the tiles shown and draws the new imagery at once.
    void SetMapStyle(const QString& style);
    bool interactive() const { return _Interactive; }
    void SetInteractive(bool on);
    QColor backgroundColor() const { return _Background; }
    void SetBackgroundColor(const QColor& c);
    bool unavailable() const { return !_UnavailableText.isEmpty(); }
    QString unavailableText() const { return _UnavailableText; }

    // Moves the view without changing the zoom.
    Q_INVOKABLE void CenterAt(double latitude, double longitude);
    Q_INVOKABLE void ZoomIn();
    Q_INVOKABLE void ZoomOut();
    // Shows the whole area (degrees) at the largest whole zoom level that holds it.
    void SetExtent(double south, double west, double north, double east);
    // Pans by a distance in item units; zooms keeping the point under `anchor` in place.
    void PanBy(const QPointF& delta);
    void ZoomAround(double zoom, const QPointF& anchor);

    // Item position of a place, and the place at an item position (x = longitude, y = latitude).
    QPointF ToItem(double latitude, double longitude) const;
    QPointF ToGeo(const QPointF& itemPoint) const;

    // The tiles that cover the item at the current view (whole zoom level nearest the zoom).
    QList<TileKey> VisibleTiles() const;
    int TileZoom() const;
    // What is drawn for a visible tile: itself when in memory, else the nearest coarser cached tile
    // that covers it (the part of it over the tile is drawn scaled up); nullopt when neither is.
    std::optional<TileKey> DrawnTile(const TileKey& key) const;
    // Tiles in memory, and addresses asked for so far (for tests and the crawl).
    bool HasTile(const TileKey& key) const { return _Tiles.contains(key); }
    int PendingTiles() const { return int(_Pending.size()); }
    const QList<QUrl>& RequestedTiles() const { return _Requested; }
    // Imagery addresses or visible tiles are still on their way.
    bool IsLoading() const;

    // Ends the map's network traffic for good (the screen is gone).
    void Unload();

signals:
    void viewChanged();
    void mapStyleChanged();
    void interactiveChanged();
    void backgroundColorChanged();
    void unavailableChanged();
    void tileArrived();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    double WorldSize() const;
    double ClampZoom(double zoom) const;
    void ViewChanged();
    void RequestVisibleTiles();
    void TileFinished(QNetworkReply* reply, const TileKey& key, quint64 generation);
    void DropTiles();

    QPointF _Center{0.5, 0.5}; // unit world square
    double _Zoom = 2;
    QString _Style = QStringLiteral("road");
    bool _Interactive = true;
    QColor _Background{0xE8, 0xE4, 0xDA};
    QString _UnavailableText;
    MapTileSource* _Source = nullptr;
    QCache<TileKey, QImage> _Tiles{48};
    QHash<TileKey, QNetworkReply*> _Pending;
    QList<QUrl> _Requested;
    quint64 _Generation = 0; // bumped when the style changes: older answers are dropped
    bool _NodesStale = false;
    bool _Unloaded = false;
    bool _RequestQueued = false;
    QPointF _LastPointer;
    // Pinch state.
    double _PinchStartDistance = 0;
    double _PinchStartZoom = 0;
    QPointF _PinchLastCenter;
};

} // namespace Tavlo::Viewer
