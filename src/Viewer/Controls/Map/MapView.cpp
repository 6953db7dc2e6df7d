#include "MapView.h"

#include "BL/AppStringTableManager.h"
#include "Core/Platform/ReplyLimit.h"
#include "Core/Platform/Services.h"
#include "MapTileSource.h"
#include "Util/GlobalSettings.h"
#include "WebMercator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>
#include <algorithm>
#include <cmath>

namespace Tavlo::Viewer {

namespace {
constexpr int kTileTimeoutMs = 20000;

// The scene graph side: a background and a fixed pool of image nodes, one per tile drawn. The pool
// is made together with the root: the software renderer places nodes added to a live tree later
// without their item's position, so the tree is rebuilt whole when the pool must grow.
class MapRootNode : public QSGNode
{
public:
    QSGRectangleNode* background = nullptr;
    QList<QSGImageNode*> pool;
    QSGTexture* blank = nullptr;
    QHash<MapView::TileKey, int> slotOf;           // tile -> pool index
    QHash<MapView::TileKey, QSGTexture*> textures; // owned here
    ~MapRootNode() override
    {
        qDeleteAll(textures);
        delete blank;
    }
};
} // namespace

MapView::MapView(QQuickItem* parent) : QQuickItem(parent), _Source(new MapTileSource(this))
{
    // No clip: the tiles are cut to the item when they are placed, which is cheaper to draw.
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    connect(_Source, &MapTileSource::ready, this, [this] {
        const double zoom = ClampZoom(_Zoom);
        if (zoom != _Zoom) SetZoomLevel(zoom);
        RequestVisibleTiles();
    });
    // Without imagery the map stays plain, and is complete as it is; the guest is told why.
    connect(_Source, &MapTileSource::failed, this, [this] {
        _UnavailableText = BL::AppStringTableManager::Instance().ReadNonBlank(UNAVAILABLE_KEY);
        emit unavailableChanged();
        update();
    });
}

MapView::~MapView()
{
    Unload();
}

double MapView::DeviceScale()
{
    const double s = Util::GlobalSettings::GetCurrentScaleFactor();
    return s > 0 ? s : 1;
}

void MapView::componentComplete()
{
    QQuickItem::componentComplete();
    _Source->SetStyle(_Style);
}

double MapView::WorldSize() const
{
    return WebMercator::TileSize * std::exp2(_Zoom);
}

double MapView::ClampZoom(double zoom) const
{
    // Beyond the imagery's levels there is nothing to draw (and far below them, too much).
    return std::clamp(zoom, std::max(MinZoom, double(_Source->MinZoom())),
                      std::min(MaxZoom, double(_Source->MaxZoom())));
}

int MapView::TileZoom() const
{
    const int z = int(std::lround(_Zoom));
    return std::clamp(z, std::max(int(MinZoom), _Source->MinZoom()),
                      std::min(int(MaxZoom), _Source->MaxZoom()));
}

double MapView::centerLatitude() const
{
    return WebMercator::FromWorld(_Center).y();
}

double MapView::centerLongitude() const
{
    return WebMercator::FromWorld(_Center).x();
}

void MapView::SetZoomLevel(double zoom)
{
    zoom = ClampZoom(zoom);
    if (zoom == _Zoom) return;
    _Zoom = zoom;
    ViewChanged();
}

void MapView::SetMapStyle(const QString& style)
{
    if (style == _Style) return;
    _Style = style;
    DropTiles();
    if (isComponentComplete()) _Source->SetStyle(_Style);
    emit mapStyleChanged();
    update();
}

void MapView::SetInteractive(bool on)
{
    if (on == _Interactive) return;
    _Interactive = on;
    setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
    setAcceptTouchEvents(on);
    emit interactiveChanged();
}

void MapView::SetBackgroundColor(const QColor& c)
{
    if (c == _Background) return;
    _Background = c;
    emit backgroundColorChanged();
    update();
}

void MapView::CenterAt(double latitude, double longitude)
{
    _Center = WebMercator::ToWorld(latitude, longitude);
    ViewChanged();
}

void MapView::ZoomIn()
{
    SetZoomLevel(std::floor(_Zoom + 1e-9) + 1);
}

void MapView::ZoomOut()
{
    SetZoomLevel(std::ceil(_Zoom - 1e-9) - 1);
}

void MapView::SetExtent(double south, double west, double north, double east)
{
    const QPointF a = WebMercator::ToWorld(north, west);
    const QPointF b = WebMercator::ToWorld(south, east);
    const double dx = std::max(std::abs(b.x() - a.x()), 1e-9);
    const double dy = std::max(std::abs(b.y() - a.y()), 1e-9);
    const double w = std::max(width(), 1.0), h = std::max(height(), 1.0);
    const double fit =
        std::min(std::log2(w / (WebMercator::TileSize * dx)), std::log2(h / (WebMercator::TileSize * dy)));
    _Center = (a + b) / 2;
    _Zoom = ClampZoom(std::floor(fit));
    ViewChanged();
}

void MapView::PanBy(const QPointF& delta)
{
    _Center -= delta / WorldSize();
    _Center.setY(std::clamp(_Center.y(), 0.0, 1.0));
    _Center.setX(_Center.x() - std::floor(_Center.x())); // the world wraps east-west
    ViewChanged();
}

void MapView::ZoomAround(double zoom, const QPointF& anchor)
{
    zoom = ClampZoom(zoom);
    const QPointF offset = anchor - QPointF(width() / 2, height() / 2);
    const QPointF world = _Center + offset / WorldSize();
    _Zoom = zoom;
    _Center = world - offset / WorldSize();
    _Center.setY(std::clamp(_Center.y(), 0.0, 1.0));
    ViewChanged();
}

QPointF MapView::ToItem(double latitude, double longitude) const
{
    QPointF d = WebMercator::ToWorld(latitude, longitude) - _Center;
    d.setX(d.x() - std::round(d.x())); // nearest copy of the wrapped world
    return d * WorldSize() + QPointF(width() / 2, height() / 2);
}

QPointF MapView::ToGeo(const QPointF& itemPoint) const
{
    QPointF w = _Center + (itemPoint - QPointF(width() / 2, height() / 2)) / WorldSize();
    w.setX(w.x() - std::floor(w.x()));
    return WebMercator::FromWorld(w);
}

QList<MapView::TileKey> MapView::VisibleTiles() const
{
    QList<TileKey> keys;
    if (width() <= 0 || height() <= 0) return keys;
    const int z = TileZoom();
    const int n = 1 << z;
    const double world = WorldSize();
    const double left = _Center.x() - width() / 2 / world, right = _Center.x() + width() / 2 / world;
    const double top = _Center.y() - height() / 2 / world, bottom = _Center.y() + height() / 2 / world;
    const int x0 = int(std::floor(left * n)), x1 = int(std::ceil(right * n)) - 1;
    const int y0 = std::max(0, int(std::floor(top * n))),
              y1 = std::min(n - 1, int(std::ceil(bottom * n)) - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1 && x - x0 < n; ++x)
            keys.append({((x % n) + n) % n, y, z});
    return keys;
}

std::optional<MapView::TileKey> MapView::DrawnTile(const TileKey& key) const
{
    for (int up = 0; up <= FallbackLevels && key.z - up >= 0; ++up) {
        const TileKey coarser{key.x >> up, key.y >> up, key.z - up};
        if (_Tiles.contains(coarser)) return coarser;
    }
    return std::nullopt;
}

void MapView::ViewChanged()
{
    emit viewChanged();
    update();
    // Gestures bring many changes per frame: ask for tiles once the burst is over.
    if (!_RequestQueued && !_Unloaded) {
        _RequestQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _RequestQueued = false;
                RequestVisibleTiles();
            },
            Qt::QueuedConnection);
    }
}

void MapView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) ViewChanged();
}

void MapView::RequestVisibleTiles()
{
    if (_Unloaded || !isVisible()) return;
    if (!_Source->IsReady()) {
        // Made from C++ rather than QML: the imagery is asked for on the first view.
        if (_Source->Style() != _Style && !_Source->IsResolving()) _Source->SetStyle(_Style);
        return;
    }
    const QList<TileKey> visible = VisibleTiles();
    // Room for the view and as much again around it: panning back finds its tiles, and a map
    // keeps no more pictures than that.
    _Tiles.setMaxCost(std::max<qsizetype>(48, visible.size() * 2));
    // Requests for tiles that scrolled out of view are dropped.
    for (auto it = _Pending.begin(); it != _Pending.end();) {
        if (!visible.contains(it.key())) {
            QNetworkReply* reply = it.value();
            it = _Pending.erase(it);
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        } else {
            ++it;
        }
    }
    QNetworkAccessManager* network = Core::Platform::Services::Instance().NetworkAccessManager();
    for (const TileKey& key : visible) {
        if (_Tiles.contains(key) || _Pending.contains(key)) continue;
        const QUrl url = _Source->TileUrl(key.x, key.y, key.z);
        if (!url.isValid()) continue;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        request.setTransferTimeout(kTileTimeoutMs);
        QNetworkReply* reply = network->get(request);
        Core::Platform::ReplyLimit::Apply(reply, TileMaxBytes, TileTotalMs);
        reply->setParent(this);
        _Pending.insert(key, reply);
        _Requested.append(url);
        const quint64 generation = _Generation;
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, key, generation] { TileFinished(reply, key, generation); });
    }
}

void MapView::TileFinished(QNetworkReply* reply, const TileKey& key, quint64 generation)
{
    reply->deleteLater();
    if (_Unloaded || generation != _Generation || _Pending.value(key) != reply) return;
    _Pending.remove(key);
    // A tile that does not come leaves its area plain. When it was the last one on its way, the
    // map is complete all the same: a frame says so to whoever waits for the drawn map.
    auto missing = [this] {
        if (_Pending.isEmpty()) update();
    };
    if (reply->error() != QNetworkReply::NoError) return missing();
    QImage image;
    if (!image.loadFromData(Core::Platform::ReplyLimit::ReadAll(reply))) return missing();
    // Opaque tiles stay opaque: they are copied, not blended, when drawn.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    _Tiles.insert(key, new QImage(image.convertToFormat(format)));
    update();
    emit tileArrived();
}

bool MapView::IsLoading() const
{
    return !_Unloaded && isVisible() && (!_Pending.isEmpty() || _Source->IsResolving());
}

void MapView::DropTiles()
{
    ++_Generation;
    for (QNetworkReply* reply : std::as_const(_Pending)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    _Pending.clear();
    _Tiles.clear();
    _NodesStale = true;
}

void MapView::Unload()
{
    if (_Unloaded) return;
    DropTiles();
    _Unloaded = true;
    delete _Source;
    _Source = new MapTileSource(this); // never asked: stays silent
}

QSGNode* MapView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* root = static_cast<MapRootNode*>(oldNode);
    const QList<TileKey> visible = VisibleTiles();
    const int wanted = int(visible.size());
    if (root && (root->pool.size() < wanted || _NodesStale)) {
        delete root;
        root = nullptr;
    }
    _NodesStale = false;
    if (!root) {
        root = new MapRootNode;
        root->background = window()->createRectangleNode();
        root->appendChildNode(root->background);
        QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        root->blank = window()->createTextureFromImage(clear);
        const int size = std::max(48, wanted + 16);
        for (int i = 0; i < size; ++i) {
            QSGImageNode* node = window()->createImageNode();
            node->setTexture(root->blank);
            node->setOwnsTexture(false);
            node->setFiltering(QSGTexture::Linear);
            node->setRect(QRectF());
            root->pool.append(node);
            root->appendChildNode(node);
        }
    }
    root->background->setColor(_Background);

    const int z = TileZoom();
    const int n = 1 << z;
    const double tile = WorldSize() / double(n);
    const QPointF origin = QPointF(width() / 2, height() / 2) - _Center * WorldSize();
    const double centerTile = _Center.x() * n;
    struct Placed
    {
        TileKey key;    // the visible tile
        TileKey source; // the tile whose picture is drawn there (a coarser one while it loads)
        QRectF rect, shown;
        QRectF part; // the part of the source's picture, as fractions of it
    };
    QList<Placed> placed;
    for (const TileKey& key : visible) {
        const std::optional<TileKey> source = DrawnTile(key);
        if (!source) continue;
        // The copy of the wrapped world nearest the centre.
        double x = key.x;
        x += std::round((centerTile - x) / n) * n;
        QRectF r(origin.x() + x * tile, origin.y() + key.y * tile, tile, tile);
        // Whole device pixels at whole zoom levels keep tiles sharp and seamless.
        if (std::abs(tile - WebMercator::TileSize) < 1e-6)
            r.moveTopLeft(QPointF(std::round(r.x()), std::round(r.y())));
        // Cut to the item here: the software renderer does not clip these nodes to the item.
        const QRectF shown = r.intersected(boundingRect());
        if (shown.isEmpty()) continue;
        const int levels = key.z - source->z;
        const double share = 1.0 / double(1 << levels);
        const QRectF part((key.x - (source->x << levels)) * share, (key.y - (source->y << levels)) * share,
                          share, share);
        placed.append({key, *source, r, shown, part});
    }
    // The background only shows where tiles are missing; when the tiles cover the item it is not drawn.
    root->background->setRect(placed.size() == visible.size() ? QRectF() : boundingRect());
    // Tiles no longer drawn give their node back; pictures no longer drawn give their texture back.
    QSet<TileKey> keep, sources;
    for (const Placed& p : placed) {
        keep.insert(p.key);
        sources.insert(p.source);
    }
    QList<int> freeSlots;
    for (auto it = root->slotOf.begin(); it != root->slotOf.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        QSGImageNode* node = root->pool.at(it.value());
        node->setTexture(root->blank);
        node->setRect(QRectF());
        it = root->slotOf.erase(it);
    }
    for (auto it = root->textures.begin(); it != root->textures.end();) {
        if (sources.contains(it.key())) {
            ++it;
            continue;
        }
        for (QSGImageNode* node : std::as_const(root->pool))
            if (node->texture() == it.value()) node->setTexture(root->blank);
        delete it.value();
        it = root->textures.erase(it);
    }
    QSet<int> used(root->slotOf.cbegin(), root->slotOf.cend());
    for (int i = 0; i < root->pool.size(); ++i)
        if (!used.contains(i)) freeSlots.append(i);
    for (const Placed& p : placed) {
        int slot = root->slotOf.value(p.key, -1);
        if (slot < 0) {
            if (freeSlots.isEmpty()) break;
            slot = freeSlots.takeFirst();
            root->slotOf.insert(p.key, slot);
        }
        QSGTexture* texture = root->textures.value(p.source);
        if (!texture) {
            texture = window()->createTextureFromImage(*_Tiles.object(p.source));
            root->textures.insert(p.source, texture);
        }
        QSGImageNode* node = root->pool.at(slot);
        if (node->texture() != texture) node->setTexture(texture);
        const QSizeF size = texture->textureSize();
        const QRectF& r = p.rect;
        // The shown part of the tile, within the part of the source picture that covers the tile.
        const QRectF part(p.part.x() * size.width(), p.part.y() * size.height(),
                          p.part.width() * size.width(), p.part.height() * size.height());
        node->setSourceRect(QRectF(part.x() + (p.shown.x() - r.x()) / r.width() * part.width(),
                                   part.y() + (p.shown.y() - r.y()) / r.height() * part.height(),
                                   p.shown.width() / r.width() * part.width(),
                                   p.shown.height() / r.height() * part.height()));
        node->setRect(p.shown);
    }
    return root;
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (!_Interactive) return QQuickItem::mousePressEvent(event);
    _LastPointer = event->position();
    setKeepMouseGrab(true);
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    PanBy(event->position() - _LastPointer);
    _LastPointer = event->position();
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    setKeepMouseGrab(false);
    event->accept();
}

void MapView::wheelEvent(QWheelEvent* event)
{
    if (!_Interactive) return QQuickItem::wheelEvent(event);
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) ZoomAround(_Zoom + steps / 2, event->position());
    event->accept();
}

void MapView::touchEvent(QTouchEvent* event)
{
    if (!_Interactive) return QQuickItem::touchEvent(event);
    const auto& points = event->points();
    if (points.size() >= 2) {
        const QPointF a = points.at(0).position(), b = points.at(1).position();
        const QPointF mid = (a + b) / 2;
        const double distance = std::max(1.0, QLineF(a, b).length());
        if (_PinchStartDistance == 0 || event->isBeginEvent() ||
            points.at(1).state() == QEventPoint::Pressed) {
            _PinchStartDistance = distance;
            _PinchStartZoom = _Zoom;
            _PinchLastCenter = mid;
        }
        PanBy(mid - _PinchLastCenter);
        _PinchLastCenter = mid;
        ZoomAround(_PinchStartZoom + std::log2(distance / _PinchStartDistance), mid);
    } else if (points.size() == 1) {
        const QPointF p = points.at(0).position();
        if (points.at(0).state() == QEventPoint::Pressed || _PinchStartDistance != 0) {
            _PinchStartDistance = 0;
        } else {
            PanBy(p - _LastPointer);
        }
        _LastPointer = p;
    }
    if (event->isEndEvent()) _PinchStartDistance = 0;
    setKeepTouchGrab(!event->isEndEvent());
    event->accept();
}

} // namespace Tavlo::Viewer
