// The accessibility check of a drawn screen, case by case on small QML screens: tappables with
// and without a role and name, contrast at and around its limits (body and large text, measured
// from the drawn pixels, text hidden under a fill), tap targets at and below 44 units, and a
// picture with and without its text alternative.
#include "App/Harness/AccessibilityCheck.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using Tavlo::App::AccessibilityFinding;
namespace Check = Tavlo::App::AccessibilityCheck;

// Each test slot is fed by the slot of the same name ending in _data, one call for each row. The
// rows hold QML source, which Load turns into an item with the one engine shared by the whole
// class; the window is made anew for every row, so nothing drawn carries over. Load sits outside
// the slots section because Qt Test would otherwise run it as a test.
class TestAccessibilityCheck : public QObject
{
    Q_OBJECT
    QQmlEngine _Engine;

private slots:
    // The scale runs from 1 for equal colours to 21 for black on white: with relative luminances 1
    // and 0 that is (1 + 0.05) / (0 + 0.05).
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x33, 0x66, 0x99) << QColor(0x33, 0x66, 0x99) << 1.0;
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        // Swaps the colours of the row above: the lighter one has to be put on top of the fraction
        // whichever argument it comes in.
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The expected ratios are rounded to two decimals, hence the tolerance; on failure the
        // measured ratio is printed.
        QVERIFY2(std::abs(Check::Contrast(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(Check::Contrast(a, b))));
    }

    void check_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("expected"); // the checks that find something, in order

        // Tappables: a role and a name on the element, on an item around it, or missing.
        QTest::newRow("named button") << QStringLiteral("Rectangle { width: 60; height: 50; Accessible.role: "
                                                        "Accessible.Button; Accessible.name: 'OK'\n"
                                                        "  MouseArea { anchors.fill: parent } }")
                                      << QStringList();
        // At 60x50 the area is above the 44 unit limit, so only the missing name can be found. The
        // other tappable rows use the same size for that reason.
        QTest::newRow("mouse area without name")
            << QStringLiteral("MouseArea { width: 60; height: 50 }") << QStringList{QStringLiteral("name")};
        QTest::newRow("role without name")
            << QStringLiteral("MouseArea { width: 60; height: 50; Accessible.role: Accessible.Button; "
                              "Accessible.name: '' }")
            << QStringList{QStringLiteral("name")};
        // A missing role is reported by the same check as a missing name, and once only.
        QTest::newRow("name without role")
            << QStringLiteral("MouseArea { width: 60; height: 50; Accessible.name: 'OK' }")
            << QStringList{QStringLiteral("name")};
        // The tappable is recognised by its handler here, with no MouseArea involved.
        QTest::newRow("tap handler without name")
            << QStringLiteral("Item { width: 60; height: 50; TapHandler {} }")
            << QStringList{QStringLiteral("name")};
        // A disabled area can't be tapped, so it needs neither role nor name.
        QTest::newRow("disabled mouse area")
            << QStringLiteral("MouseArea { width: 60; height: 50; enabled: false }") << QStringList();
        // Dragging and scrolling surfaces take no taps, so this row and the next expect no finding
        // although they have no name.
        QTest::newRow("swipe surface")
            << QStringLiteral("Item { width: 200; height: 200; DragHandler {} }") << QStringList();
        QTest::newRow("scroller") << QStringLiteral(
                                         "Flickable { width: 200; height: 200; contentHeight: 400 }")
                                  << QStringList();

        // Tap targets: 44x44 is enough, one unit less in either direction is not.
        const QString target = QStringLiteral(
            "MouseArea { width: %1; height: %2; Accessible.role: Accessible.Button; Accessible.name: 'Go' }");
        // The target has a role and a name, which leaves its size as the only possible finding.
        QTest::newRow("target 44x44") << target.arg(44).arg(44) << QStringList();
        QTest::newRow("target 43x44") << target.arg(43).arg(44) << QStringList{QStringLiteral("size")};
        QTest::newRow("target 44x43") << target.arg(44).arg(43) << QStringList{QStringLiteral("size")};
        // One element may fail two checks; the expected order is name, then size.
        QTest::newRow("small and nameless") << QStringLiteral("MouseArea { width: 20; height: 20 }")
                                            << QStringList{QStringLiteral("name"), QStringLiteral("size")};

        // Contrast: 4.5:1 for body text, 3:1 from 24 units (18.66 bold); #767676 on white is
        // 4.54:1, #777777 4.48:1, #949494 3.03:1, #959595 2.99:1.
        const QString text = QStringLiteral("Rectangle { width: 300; height: 60; color: '%1'\n"
                                            "  Text { x: 10; y: 10; text: 'Zimmer & Preise'; color: '%2'; "
                                            "font.pixelSize: %3; font.bold: %4 } }");
        // The first call fills %1 and %2 together, and each later call fills the lowest
        // placeholder left: 16 becomes the pixel size, "false" the bold flag.
        QTest::newRow("body 4.54") << text.arg("#ffffff", "#767676").arg(16).arg("false") << QStringList();
        QTest::newRow("body 4.48") << text.arg("#ffffff", "#777777").arg(16).arg("false")
                                   << QStringList{QStringLiteral("contrast")};
        // Light text on a dark ground, so the limit is tested in the other direction too.
        QTest::newRow("grey on black 4.24")
            << text.arg("#000000", "#707070").arg(16).arg("false") << QStringList{QStringLiteral("contrast")};
        QTest::newRow("large 3.03") << text.arg("#ffffff", "#949494").arg(24).arg("false") << QStringList();
        QTest::newRow("large 2.99") << text.arg("#ffffff", "#959595").arg(24).arg("false")
                                    << QStringList{QStringLiteral("contrast")};
        // The colours of "large 3.03" again: one unit smaller the text counts as body text, and
        // 3.03 misses 4.5.
        QTest::newRow("23 units is not large")
            << text.arg("#ffffff", "#949494").arg(23).arg("false") << QStringList{QStringLiteral("contrast")};
        // 19 lies above the bold limit of 18.66, so 3:1 applies and 3.03 passes; the next row's 18
        // lies below it and needs 4.5.
        QTest::newRow("bold 19 is large")
            << text.arg("#ffffff", "#949494").arg(19).arg("true") << QStringList();
        QTest::newRow("bold 18 is not large")
            << text.arg("#ffffff", "#949494").arg(18).arg("true") << QStringList{QStringLiteral("contrast")};
        // What is drawn counts, not what is declared: the same text on a half transparent white
        // over black is grey on grey.
        QTest::newRow("drawn background")
            << QStringLiteral(
                   "Rectangle { width: 300; height: 60; color: 'black'\n"
                   "  Rectangle { anchors.fill: parent; color: '#80ffffff' }\n"
                   "  Text { x: 10; y: 10; text: 'Zimmer & Preise'; color: '#767676'; font.pixelSize: 16 } }")
            << QStringList{QStringLiteral("contrast")};
        // Black at half opacity on white is drawn as a middle grey of roughly 4:1, below 4.5,
        // though the declared colours would give 21.
        QTest::newRow("faded text") << QStringLiteral("Rectangle { width: 300; height: 60; color: 'white'\n"
                                                      "  Text { x: 10; y: 10; text: 'Zimmer & Preise'; "
                                                      "color: 'black'; opacity: 0.5; font.pixelSize: 16 } }")
                                    << QStringList{QStringLiteral("contrast")};
        // The declared #eeeeee on white is only about 1.16:1, but the later sibling is painted
        // over the text. With no text pixel visible there is nothing to report.
        QTest::newRow("text hidden under a fill")
            << QStringLiteral(
                   "Rectangle { width: 300; height: 60; color: 'white'\n"
                   "  Text { x: 10; y: 10; text: 'Zimmer & Preise'; color: '#eeeeee'; font.pixelSize: 16 }\n"
                   "  Rectangle { anchors.fill: parent; color: '#336699' } }")
            << QStringList();
    }
    // Draws the row's QML in a real window, runs the check on the item tree together with the
    // grabbed picture, and compares the names of the checks that reported something.
    void check()
    {
        QFETCH(QString, qml);
        QFETCH(QStringList, expected);
        QQuickWindow window;
        window.resize(320, 240);
        window.setColor(Qt::white);
        // Setting the parent item gives no ownership, so this pointer deletes the item. Declared
        // after the window, it is destroyed before it.
        std::unique_ptr<QQuickItem> root(Load(qml));
        QVERIFY(root);
        root->setParentItem(window.contentItem());
        window.show();
        // Contrast is measured from drawn pixels, so the window has to be exposed before it is
        // grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grabWindow();
        QStringList found;
        // The picture is in device pixels while items are measured in units, so the check needs
        // the ratio: at 2, the 320x240 window gives a 640x480 picture.
        for (const AccessibilityFinding& finding :
             Check::Check(window.contentItem(), picture, window.effectiveDevicePixelRatio()))
            found << finding.check;
        // Compares the whole list, so an extra, doubled or reordered finding fails the row as
        // well.
        QCOMPARE(found, expected);
    }

    void pictureAlternative_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QString>("alternative");
        QTest::addColumn<bool>("found");
        // The placeholder sits inside the braces behind the colour, which is why the text put
        // there starts with a semicolon.
        const QString picture = QStringLiteral("Rectangle { width: 100; height: 60; color: 'teal' %1 }");
        const QString named =
            QStringLiteral("; Accessible.role: Accessible.Graphic; Accessible.name: 'Zirbenstube'");
        QTest::newRow("given, carried") << picture.arg(named) << QStringLiteral("Zirbenstube") << false;
        QTest::newRow("given, missing") << picture.arg(QString()) << QStringLiteral("Zirbenstube") << true;
        // An empty alternative asks for nothing, so the same unnamed picture passes here.
        QTest::newRow("none given") << picture.arg(QString()) << QString() << false;
    }
    void pictureAlternative()
    {
        QFETCH(QString, qml);
        QFETCH(QString, alternative);
        QFETCH(bool, found);
        QQuickWindow window;
        window.resize(320, 240);
        std::unique_ptr<QQuickItem> root(Load(qml));
        QVERIFY(root);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The last argument pairs the item with the alternative text it is expected to carry; the
        // calls in check() leave it out.
        const auto findings = Check::Check(window.contentItem(), window.grabWindow(),
                                           window.effectiveDevicePixelRatio(), {{root.get(), alternative}});
        QCOMPARE(!findings.isEmpty(), found);
        // The guard is needed because first() must not be called on an empty list.
        if (found) QCOMPARE(findings.first().check, QStringLiteral("alternative"));
    }

private:
    // Creates an item from a row's QML and hands it to the caller, who owns it. Returns null when
    // the QML has errors or its root is no QQuickItem; the errors are printed, and the caller's
    // QVERIFY ends the row.
    QQuickItem* Load(const QString& body)
    {
        QQmlComponent component(&_Engine);
        // The import is put in front here so that the rows hold only the element itself.
        component.setData(("import QtQuick\n" + body).toUtf8(), QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (!item) qWarning() << component.errors();
        return item;
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestAccessibilityCheck)
#include "tst_accessibilitycheck.moc"
