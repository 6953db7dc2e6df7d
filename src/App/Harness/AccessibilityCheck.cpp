#include "AccessibilityCheck.h"

#include "Core/SkinnableComponent.h"
#include "ItemTree.h"
#include "Viewer/Controls/Image/ImageControlBitmap.h"

#include <QAccessible>
#include <QFont>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Tavlo::App::AccessibilityCheck {

namespace {

const QObject* AttachedOf(const QQuickItem* item)
{
    const auto children = item->children();
    for (const QObject* child : children)
        if (child->inherits("QQuickAccessibleAttached")) return child;
    return nullptr;
}

bool HasRoleAndName(const QQuickItem* item)
{
    const QObject* attached = AttachedOf(item);
    return attached && attached->property("role").toInt() != QAccessible::NoRole &&
           !attached->property("name").toString().trimmed().isEmpty();
}

// The item, its skin (a skinned component's look is a child of its own) or an item around it,
// up to root, carries a role and a name.
bool Named(const QQuickItem* item, const QQuickItem* root)
{
    if (auto* component = qobject_cast<const Core::SkinnableComponent*>(item);
        component && component->skin() && HasRoleAndName(component->skin()))
        return true;
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (HasRoleAndName(up)) return true;
        if (up == root) break;
    }
    return false;
}

double EffectiveOpacity(const QQuickItem* item)
{
    double opacity = 1;
    for (const QQuickItem* up = item; up; up = up->parentItem())
        opacity *= up->opacity();
    return opacity;
}

bool HasChild(const QQuickItem* item, const char* className)
{
    const auto children = item->children();
    return std::any_of(children.begin(), children.end(),
                       [className](const QObject* child) { return child->inherits(className); });
}

bool TextEntry(const QQuickItem* item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

bool Tappable(const QQuickItem* item)
{
    // A mouse area's own "enabled" switches its taps off, apart from the item's.
    if (!item->isEnabled() || !item->property("enabled").toBool()) return false;
    if (HasChild(item, "QQuickTapHandler")) return true;
    if (!(item->acceptedMouseButtons() & Qt::LeftButton)) return false;
    // Surfaces that take every touch (a swipe, a scroller, a modal's input sink, a map, a zoomable
    // view) are no targets; neither are links inside running text, which read as the text does.
    return !HasChild(item, "QQuickDragHandler") && !item->inherits("QQuickFlickable") &&
           !item->inherits("QQuickText") && !item->inherits("Tavlo::Core::InputSink") &&
           !item->inherits("Tavlo::Core::ZoomView") && !item->inherits("Tavlo::Viewer::MapView");
}

// A web page is its own document, read by the web engine's own accessibility.
bool WebPage(const QQuickItem* item)
{
    return item->inherits("QQuickWebEngineView") || item->inherits("QQuickWebView") ||
           item->inherits("QtWebEngineCore::RenderWidgetHostViewQtDelegateItem");
}

template <typename Visit> void ForEachShown(QQuickItem* item, const Visit& visit)
{
    ForEachItemWhere(
        item, [](const QQuickItem* i) { return i->isVisible() && i->opacity() > 0 && !WebPage(i); }, visit);
}

QString FirstText(QQuickItem* item)
{
    QString found;
    ForEachShown(item, [&](QQuickItem* child) {
        if (found.isEmpty() && child->inherits("QQuickText"))
            found = child->property("text").toString().trimmed();
    });
    if (found.isEmpty()) found = item->property("label").toString();
    return found;
}

QString Ratio(double value)
{
    return QString::number(std::floor(value * 100) / 100, 'f', 2) + QStringLiteral(":1");
}

// Where the text's glyphs lie, in the item's coordinates.
QRectF TextRect(const QQuickItem* text)
{
    const double w = std::min(text->width(), text->property("contentWidth").toDouble());
    const double h = std::min(text->height(), text->property("contentHeight").toDouble());
    double x = 0, y = 0;
    const int h_align = text->property("effectiveHorizontalAlignment").toInt();
    if (h_align & Qt::AlignRight) x = text->width() - w;
    if (h_align & Qt::AlignHCenter) x = (text->width() - w) / 2;
    const int v_align = text->property("verticalAlignment").toInt();
    if (v_align & Qt::AlignBottom) y = text->height() - h;
    if (v_align & Qt::AlignVCenter) y = (text->height() - h) / 2;
    return QRectF(x, y, w, h);
}

// A pixel's relative luminance, its channels made linear by a table.
double PixelLuminance(QRgb pixel)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            table[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return 0.2126 * linear[size_t(qRed(pixel))] + 0.7152 * linear[size_t(qGreen(pixel))] +
           0.0722 * linear[size_t(qBlue(pixel))];
}

QColor Blend(const QColor& over, double alpha, const QColor& under)
{
    return QColor::fromRgbF(float(over.redF() * alpha + under.redF() * (1 - alpha)),
                            float(over.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(over.blueF() * alpha + under.blueF() * (1 - alpha)));
}

// The text's colour as drawn and the colour behind it (the median of the pixels under the
// glyphs' box that are not the text's own), and their contrast; 0 when nothing is drawn there.
double MeasuredContrast(const QQuickItem* text, const QImage& picture, double pixelRatio)
{
    const QRectF scene = text->mapRectToScene(TextRect(text));
    const QRect pixels = QRectF(scene.x() * pixelRatio, scene.y() * pixelRatio, scene.width() * pixelRatio,
                                scene.height() * pixelRatio)
                             .toAlignedRect()
                             .intersected(picture.rect());
    if (pixels.width() < 2 || pixels.height() < 2) return 0;
    const QColor declared = text->property("color").value<QColor>();
    const double alpha = declared.alphaF() * EffectiveOpacity(text);
    QList<QRgb> all;
    all.reserve(qsizetype(pixels.width()) * pixels.height());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            all.append(picture.pixel(x, y));
    // Behind the text: the pixels clearly apart from its colour; when nearly all are close to it,
    // the text has hardly any contrast and every pixel counts.
    QList<QRgb> behind;
    for (QRgb p : std::as_const(all)) {
        const int apart =
            std::max({std::abs(qRed(p) - declared.red()), std::abs(qGreen(p) - declared.green()),
                      std::abs(qBlue(p) - declared.blue())});
        if (apart > 24) behind.append(p);
    }
    if (behind.size() * 10 < all.size() * 3) behind = all;
    // The median by luminance, each pixel's worked out once (a long text covers many of them).
    std::vector<std::pair<double, QRgb>> keyed;
    keyed.reserve(size_t(behind.size()));
    for (QRgb p : std::as_const(behind))
        keyed.emplace_back(PixelLuminance(p), p);
    const auto middle = keyed.begin() + std::ptrdiff_t(keyed.size() / 2);
    std::nth_element(keyed.begin(), middle, keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const QColor background(middle->second);
    return Contrast(Blend(declared, alpha, background), background);
}

// The items in the order they are painted (a parent before its children, siblings by z), and
// those that hide what lies under them: opaque fills and shown pictures.
struct Painted
{
    QHash<const QQuickItem*, int> order;
    QList<std::pair<int, QRectF>> covers; // paint order, rect in the scene
};

bool NoGradient(const QQuickItem* rectangle)
{
    const QJSValue gradient = rectangle->property("gradient").value<QJSValue>();
    return gradient.isUndefined() || gradient.isNull();
}

void CollectPainted(QQuickItem* item, Painted& painted)
{
    if (!item || !item->isVisible() || item->opacity() <= 0) return;
    const int order = int(painted.order.size());
    painted.order.insert(item, order);
    if (EffectiveOpacity(item) >= 1) {
        if (auto* bitmap = qobject_cast<Viewer::ImageControlBitmap*>(item);
            bitmap && bitmap->sourceSize().isValid())
            painted.covers.append({order, bitmap->mapRectToScene(bitmap->PictureRect())});
        else if (item->inherits("QQuickRectangle") &&
                 item->property("color").value<QColor>().alpha() == 255 && NoGradient(item))
            painted.covers.append({order, item->mapRectToScene(item->boundingRect())});
    }
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* child : std::as_const(children))
        CollectPainted(child, painted);
}

// Painted over by something opaque later on: the text is not seen at all.
bool Hidden(const QQuickItem* text, const QRectF& scene, const Painted& painted)
{
    const int order = painted.order.value(text, -1);
    const double area = scene.width() * scene.height();
    return std::any_of(painted.covers.begin(), painted.covers.end(), [&](const auto& cover) {
        const QRectF over = cover.second.intersected(scene);
        return cover.first > order && over.width() * over.height() >= 0.9 * area;
    });
}

} // namespace

double Luminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QList<AccessibilityFinding> Check(QQuickItem* root, const QImage& picture, double pixelRatio,
                                  const QHash<const QQuickItem*, QString>& alternatives)
{
    QList<AccessibilityFinding> findings;
    const QRectF shown(0, 0, picture.width() / pixelRatio, picture.height() / pixelRatio);
    Painted painted;
    CollectPainted(root, painted);
    ForEachShown(root, [&](QQuickItem* item) {
        if (item->width() <= 0 || item->height() <= 0) return;
        if (!item->mapRectToScene(item->boundingRect()).intersects(shown)) return;
        if (Tappable(item)) {
            const QString text = FirstText(item);
            if (!Named(item, root))
                findings.append({QStringLiteral("name"), item, text,
                                 QStringLiteral("tappable without an accessible role and name")});
            // A text field's target is the box drawn around it.
            if (!TextEntry(item) && (item->width() < kMinTarget || item->height() < kMinTarget))
                findings.append({QStringLiteral("size"), item, text,
                                 QStringLiteral("tap target %1x%2, needs %3x%3")
                                     .arg(std::round(item->width()))
                                     .arg(std::round(item->height()))
                                     .arg(kMinTarget)});
        }
        if (item->inherits("QQuickText")) {
            const QString text = item->property("text").toString().trimmed();
            if (text.isEmpty()) return;
            const QFont font = item->property("font").value<QFont>();
            const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
            const bool large =
                size >= kLargePixels || (font.weight() >= QFont::Bold && size >= kLargeBoldPixels);
            const double needed = large ? kLargeRatio : kNormalRatio;
            if (Hidden(item, item->mapRectToScene(TextRect(item)), painted)) return;
            const double contrast = MeasuredContrast(item, picture, pixelRatio);
            if (contrast > 0 && contrast < needed)
                findings.append(
                    {QStringLiteral("contrast"), item, text,
                     QStringLiteral("contrast %1, needs %2").arg(Ratio(contrast), Ratio(needed))});
        }
        if (const QString alternative = alternatives.value(item); !alternative.isEmpty()) {
            bool named = Named(item, root);
            ForEachShown(item, [&](QQuickItem* inner) { named = named || HasRoleAndName(inner); });
            if (!named)
                findings.append({QStringLiteral("alternative"), item, alternative,
                                 QStringLiteral("picture without its text alternative")});
        }
    });
    return findings;
}

} // namespace Tavlo::App::AccessibilityCheck
