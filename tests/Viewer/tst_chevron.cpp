// The built-in arrow against the two turned rectangles it stands for, drawn side by side under the
// viewer's scale at a place that is not on whole device pixels, before and after a move.
#include "ViewerTestSupport.h"

#include <QImage>
#include <QQmlComponent>
#include <QQuickWindow>
#include <memory>

using namespace ViewerTest;

namespace {
// The same arrow twice, 80 units apart: as two turned bars and as a Chevron.
QByteArray Scene(bool pointsLeft)
{
    const QByteArray upper = pointsLeft ? "-45" : "45", lower = pointsLeft ? "45" : "-45";
    return "import QtQuick\nimport Tavlo.Viewer\n"
           "Item { width: 200; height: 60; scale: 1.2; transformOrigin: Item.TopLeft\n"
           "  Rectangle { anchors.fill: parent; color: '#a0522d' }\n"
           "  Item { objectName: 'bars'; x: 20.5; y: 10.25; width: 12; height: 18\n"
           "    Rectangle { y: 4; width: 12; height: 3; radius: 1.5; rotation: " +
           upper +
           "; color: 'white'; antialiasing: true }\n"
           "    Rectangle { y: 11; width: 12; height: 3; radius: 1.5; rotation: " +
           lower +
           "; color: 'white'; antialiasing: true } }\n"
           "  Chevron { objectName: 'chevron'; x: 100.5; y: 10.25; width: 12; height: 18; color: 'white'; "
           "pointsLeft: " +
           (pointsLeft ? "true" : "false") + " } }\n";
}

// Brightness above the background, summed over a box, and the largest difference between two boxes.
struct Comparison
{
    double inkA = 0, inkB = 0;
    int largest = 0;
};

Comparison Compare(const QImage& image, const QRect& a, const QRect& b)
{
    Comparison result;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int pa = qGray(image.pixel(a.x() + x, a.y() + y));
            const int pb = qGray(image.pixel(b.x() + x, b.y() + y));
            result.inkA += pa;
            result.inkB += pb;
            result.largest = std::max(result.largest, std::abs(pa - pb));
        }
    return result;
}
} // namespace

class ChevronTest : public QObject
{
    Q_OBJECT

private slots:
    void drawnLikeTurnedBars_data()
    {
        QTest::addColumn<bool>("pointsLeft");
        QTest::newRow("next") << false;
        QTest::newRow("back") << true;
    }

    void drawnLikeTurnedBars()
    {
        QFETCH(bool, pointsLeft);
        QmlFixture qml;
        QQuickWindow window;
        window.resize(240, 72);
        window.show();
        QQmlComponent component(&qml.engine);
        component.setData(Scene(pointsLeft), QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* scene = qobject_cast<QQuickItem*>(root.get());
        scene->setParentItem(window.contentItem());
        auto* bars = scene->findChild<QQuickItem*>(QStringLiteral("bars"));
        auto* chevron = scene->findChild<QQuickItem*>(QStringLiteral("chevron"));
        QVERIFY(bars && chevron);

        for (const double step : {0.0, 0.5, 0.25}) { // moved by parts of a device pixel as well
            bars->setPosition(bars->position() + QPointF(step, step));
            chevron->setPosition(chevron->position() + QPointF(step, step));
            QTRY_VERIFY(window.isExposed());
            const QImage image = window.grabWindow();
            // The boxes round the two arrows, 96 device pixels apart.
            const QRect a(int(bars->x() * 1.2) - 4, int(bars->y() * 1.2) - 4, 24, 30);
            const Comparison c = Compare(image, a, a.translated(96, 0));
            const double background = qGray(QColor(QStringLiteral("#a0522d")).rgb()) * a.width() * a.height();
            const double inkBars = c.inkA - background, inkChevron = c.inkB - background;
            QVERIFY2(inkBars > 1000, "the turned bars drew nothing");
            // As much white, in the same places: only the antialiased edges may differ.
            QVERIFY2(std::abs(inkChevron - inkBars) < 0.1 * inkBars,
                     qPrintable(QStringLiteral("ink %1 against %2").arg(inkChevron).arg(inkBars)));
            QVERIFY2(c.largest < 128, qPrintable(QStringLiteral("a pixel differs by %1").arg(c.largest)));
        }
    }
};

QTEST_MAIN(ChevronTest)
#include "tst_chevron.moc"
