/*
 * Draws a rounded label in a bottom corner of its host item. The constructor sizes the item to its
 * text and places it, and Place runs again whenever the host's width or height changes.
 */
#include "PreviewBadge.h"

#include "AppTexts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace Tavlo::App {

namespace {
constexpr double kMargin = 8;
constexpr double kPaddingX = 10;
constexpr double kPaddingY = 4;

QFont badgeFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}
} // namespace

PreviewBadge::PreviewBadge(QQuickItem* host, const QString& text, bool right)
    : QQuickPaintedItem(host), _Text(text), _Right(right)
{
    // ViewerRunner looks for "offlineBadge" among the window's children before it adds one, so a
    // second offline start adds no second badge.
    setObjectName(right ? QStringLiteral("offlineBadge") : QStringLiteral("previewBadge"));
    // Above the splash, which ViewerRunner puts at 1e7.
    setZ(2e7);
    setAntialiasing(true);
    const QFontMetricsF metrics(badgeFont());
    // Measured with the font paint uses, so the text fits: 60 x 16 becomes 80 x 24.
    setSize({metrics.horizontalAdvance(_Text) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY});
    connect(host, &QQuickItem::heightChanged, this, &PreviewBadge::Place);
    connect(host, &QQuickItem::widthChanged, this, &PreviewBadge::Place);
    Place();
}

void PreviewBadge::Place()
{
    if (QQuickItem* host = parentItem())
        setPosition(
            {_Right ? host->width() - width() - kMargin : kMargin, host->height() - height() - kMargin});
}

void PreviewBadge::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(200, 30, 30, 220));
    painter->drawRoundedRect(boundingRect(), height() / 2, height() / 2);
    painter->setPen(Qt::white);
    painter->setFont(badgeFont());
    painter->drawText(boundingRect(), Qt::AlignCenter, _Text);
}

QString PreviewBadge::Text()
{
    return AppTexts::Get(AppTexts::LabelPreview);
}

} // namespace Tavlo::App
