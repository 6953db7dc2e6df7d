// Draws the start-up image: make_startup_image OUT.png WIDTH HEIGHT
// A soft gradient with a tile mark and the app's name; run at build time, nothing is committed.
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A build has no session: without a runtime folder Qt would warn on every build that it has none.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    if (argc != 4) return 2;
    const int w = QByteArray(argv[2]).toInt(), h = QByteArray(argv[3]).toInt();
    const double u = w / 320.0; // drawn in units of the 320-wide image
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, QColor(0xF8, 0xFA, 0xFD));
    bg.setColorAt(1, QColor(0xE3, 0xEA, 0xF5));
    p.fillRect(image.rect(), bg);

    // The mark: four rounded tiles, one of them accented.
    const double tile = 34 * u, gap = 8 * u, radius = 9 * u;
    const double markSize = 2 * tile + gap;
    const QPointF origin((w - markSize) / 2, h * 0.40 - markSize / 2);
    const QColor colors[4] = {QColor(0x25, 0x63, 0xEB), QColor(0x3B, 0x82, 0xF6), QColor(0x93, 0xC5, 0xFD),
                              QColor(0xF5, 0x9E, 0x0B)};
    for (int i = 0; i < 4; ++i) {
        const QRectF r(origin.x() + (i % 2) * (tile + gap), origin.y() + (i / 2) * (tile + gap), tile, tile);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, colors[i]);
    }

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(int(34 * u));
    title.setBold(true);
    title.setLetterSpacing(QFont::PercentageSpacing, 104);
    p.setFont(title);
    p.setPen(QColor(0x1F, 0x29, 0x37));
    const QRectF titleRect(0, origin.y() + markSize + 22 * u, w, 44 * u);
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Tavlo"));

    p.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
