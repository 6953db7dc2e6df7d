// The three-stop gradient made from one colour, colour mixing per channel, and "#RRGGBB" texts.
#include "Util/ColorCalculator.h"

#include <QTest>
#include <cmath>

using namespace Tavlo::Util;

// fadeHex is for subclasses; the test is one.
class Calculator : public ColorCalculator
{
public:
    using ColorCalculator::fadeHex;
};

// Checks the colour arithmetic by exact channel values, so a change from cutting to rounding shows
// up at once. The gradient is tested both as a C++ value and through its Qt properties, the mixing
// through the subclass above.
class ColorCalculatorTest : public QObject
{
    Q_OBJECT
private slots:
    // The expected values fit a top stop halfway to white and a bottom stop one tenth of the way
    // to black, with fractions cut. For red 0x72, which is 114, that gives 184.5 and 102.6, so
    // 0xB8 and 0x66.
    void gradients_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<quint32>("top");
        QTest::addColumn<quint32>("middle");
        QTest::addColumn<quint32>("bottom");
        QTest::newRow("blue grey") << 0x728BA9u << 0xB8C5D4u << 0x728BA9u << 0x667D98u;
        QTest::newRow("black") << 0x000000u << 0x7F7F7Fu << 0x000000u << 0x000000u;
        QTest::newRow("white") << 0xFFFFFFu << 0xFFFFFFu << 0xFFFFFFu << 0xE5E5E5u;
        QTest::newRow("bits above the colour ignored") << 0xFF728BA9u << 0xB8C5D4u << 0x728BA9u << 0x667D98u;
    }
    void gradients()
    {
        QFETCH(quint32, colour);
        QFETCH(quint32, top);
        QFETCH(quint32, middle);
        QFETCH(quint32, bottom);
        const GradientFill fill = ColorCalculator::GetGradients(colour);
        QCOMPARE(fill.rotation, 90.0);
        QCOMPARE(fill.Stops.size(), 3);
        const quint32 expected[] = {top, middle, bottom};
        const double positions[] = {0, 0.5, 1};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(fill.Stops[i].position, positions[i]);
            // fromRgb ignores the top byte and makes an opaque colour, so the table needs no
            // alpha.
            QCOMPARE(fill.Stops[i].color, QColor::fromRgb(expected[i]));
            QCOMPARE(fill.Stops[i].color.alpha(), 255);
        }
    }

    // What a QML binding reads.
    void gradientAsQmlValue()
    {
        const QVariant value = QVariant::fromValue(ColorCalculator::GetGradients(0x728BA9));
        const QMetaObject& meta = GradientFill::staticMetaObject;
        // Looks the property up by name and reads it from the value inside the QVariant. Each stop
        // arrives as a map, so its keys are part of what a binding depends on.
        const QVariantList stops =
            meta.property(meta.indexOfProperty("stops")).readOnGadget(value.constData()).toList();
        QCOMPARE(stops.size(), 3);
        QCOMPARE(stops[2].toMap().value("position").toDouble(), 1.0);
        QCOMPARE(stops[2].toMap().value("color").value<QColor>(), QColor(0x667D98));
        QCOMPARE(meta.property(meta.indexOfProperty("rotation")).readOnGadget(value.constData()).toDouble(),
                 90.0);
    }

    // Each channel moves by itself from one colour towards the other, and the result is cut to a
    // whole number.
    void fadeHex_data()
    {
        QTest::addColumn<quint32>("from");
        QTest::addColumn<quint32>("to");
        QTest::addColumn<double>("share");
        QTest::addColumn<quint32>("result");
        QTest::newRow("none of the way") << 0x102030u << 0xFFFFFFu << 0.0 << 0x102030u;
        QTest::newRow("all of the way") << 0x102030u << 0xFFFFFFu << 1.0 << 0xFFFFFFu;
        QTest::newRow("cut towards zero") << 0x000000u << 0x030303u << 0.5 << 0x010101u;
        // 3 - 1.5 is 1.5, cut to 1. Cutting the step of -1.5 first would give 2, so the cut has to
        // come after the addition.
        QTest::newRow("downwards cut towards zero") << 0x030303u << 0x000000u << 0.5 << 0x010101u;
        QTest::newRow("channels independent") << 0xFF0000u << 0x00FF00u << 0.5 << 0x7F7F00u;
        // Blue would reach 128 + 127 * 3 = 509 and is held at 255. Without the limit it would
        // spill into the green bits.
        QTest::newRow("share beyond 1 stays in channel") << 0x000080u << 0x0000FFu << 3.0 << 0x0000FFu;
        // Blue would fall to 128 - 381 = -253 and is held at 0.
        QTest::newRow("negative share stays in channel") << 0x000080u << 0x0000FFu << -3.0 << 0x000000u;
        // A share that is no number leaves the first colour as it was.
        QTest::newRow("nan share") << 0x123456u << 0xFFFFFFu << std::nan("") << 0x123456u;
    }
    void fadeHex()
    {
        QFETCH(quint32, from);
        QFETCH(quint32, to);
        QFETCH(double, share);
        QFETCH(quint32, result);
        // Compared as hexadecimal text so that a failure shows the channels.
        QCOMPARE(QString::number(Calculator::fadeHex(from, to, share), 16), QString::number(result, 16));
    }

    void hexText_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("blue padded") << 255u << "#0000FF";
        QTest::newRow("black") << 0u << "#000000";
        QTest::newRow("upper case") << 0xabcdefu << "#ABCDEF";
        QTest::newRow("white") << 0xFFFFFFu << "#FFFFFF";
        // One above the largest colour gives empty text. Higher bits are refused here, whereas the
        // gradient ignores them.
        QTest::newRow("above white") << 0x1000000u << "";
        QTest::newRow("with alpha") << 0xFF000000u << "";
    }
    void hexText()
    {
        QFETCH(quint32, colour);
        QFETCH(QString, text);
        QCOMPARE(ColorCalculator::ColorUIntToHexSting(colour), text);
    }
};

QTEST_APPLESS_MAIN(ColorCalculatorTest)
#include "tst_colorcalculator.moc"
