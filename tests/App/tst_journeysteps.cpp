// The form of a journey's steps: what each kind takes, with the limits of its values.
#include "App/Harness/JourneyRunner.h"

#include <QJsonDocument>
#include <QTest>

using Tavlo::App::JourneyRunner;

// CheckStep() is static and judges a step by its JSON object alone, so no runner or application is
// set up. It returns an empty text for a well-formed step and otherwise the problem found.
class TestJourneySteps : public QObject
{
    Q_OBJECT

private slots:
    void checkStep_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("swipe left") << QByteArray(R"({"swipe": "left"})") << true;
        QTest::newRow("swipe on a part") << QByteArray(R"({"swipe": "down", "on": "map"})") << true;
        QTest::newRow("swipe sideways") << QByteArray(R"({"swipe": "sideways"})") << false;
        // Both limits are exclusive: 0.1 and 10 are refused, while 0.11 and 9.9 pass.
        QTest::newRow("pinch at the lower limit") << QByteArray(R"({"pinch": 0.1})") << false;
        QTest::newRow("pinch above it") << QByteArray(R"({"pinch": 0.11})") << true;
        QTest::newRow("pinch below the upper limit") << QByteArray(R"({"pinch": 9.9})") << true;
        QTest::newRow("pinch at the upper limit") << QByteArray(R"({"pinch": 10})") << false;
        QTest::newRow("pinch as text") << QByteArray(R"({"pinch": "2"})") << false;
        QTest::newRow("scroll to the end") << QByteArray(R"({"scroll": "end"})") << true;
        QTest::newRow("scroll to the start") << QByteArray(R"({"scroll": "start"})") << true;
        QTest::newRow("scroll to the middle") << QByteArray(R"({"scroll": "middle"})") << false;
        QTest::newRow("long press") << QByteArray(R"({"longpress": "Webcam"})") << true;
        QTest::newRow("long press on nothing") << QByteArray(R"({"longpress": ""})") << false;
        // "on" may accompany a swipe or a pinch, as rows above and below show, but not a tap,
        // which names its target itself.
        QTest::newRow("on beside a tap") << QByteArray(R"({"tap": "x", "on": "map"})") << false;
        QTest::newRow("on that is no text") << QByteArray(R"({"pinch": 2, "on": 3})") << false;
        QTest::newRow("two kinds") << QByteArray(R"({"swipe": "left", "pinch": 2})") << false;
    }
    void checkStep()
    {
        QFETCH(QByteArray, step);
        QFETCH(bool, wellFormed);
        // Text that isn't valid JSON parses to an empty object, so a row must hold valid JSON to
        // test what its name says.
        const QString problem = JourneyRunner::CheckStep(QJsonDocument::fromJson(step).object());
        // Prints the reported problem when a step expected to pass is refused; in the opposite
        // case that text is empty.
        QVERIFY2(problem.isEmpty() == wellFormed, qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestJourneySteps)
#include "tst_journeysteps.moc"
