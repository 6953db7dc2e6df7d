// Date texts to and from the service, and pattern formatting, in several local time zones.
#include "Util/DateUtil.h"

#include <QTest>
#include <ctime>

using namespace Tavlo::Util;

namespace {
// Switches the process's local time zone for one test and back.
class LocalZone
{
public:
    // Remembers separately whether TZ was set, because qgetenv gives an empty array both for an
    // unset and for an empty variable. Both members are filled before the variable is overwritten.
    explicit LocalZone(const QByteArray& zone) : _Old(qgetenv("TZ")), _Had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read the changed variable; setting it alone need not reach the local
        // time functions.
        tzset();
    }
    // Runs also when a failed check leaves the test early, so one failure does not shift the zone
    // for the tests after it.
    ~LocalZone()
    {
        if (_Had)
            qputenv("TZ", _Old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray _Old;
    bool _Had;
};
} // namespace

// Tests that depend on the local zone create a LocalZone first and build or convert their local
// dates after it. The object must live until the last comparison, because local dates are worked
// out with the zone in force at that time.
class DateUtilTest : public QObject
{
    Q_OBJECT
private slots:
    // The zones lie on both sides of UTC, so a date read as midnight UTC would fall on the day
    // before in the western ones. The expected day is a plain QDate, which is safe to build before
    // the zone is switched.
    void deserializeAtLocalMidnight_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        const QDate sept11(2012, 9, 11);
        for (const char* zone : {"UTC", "Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati",
                                 "Pacific/Pago_Pago", "Asia/Kolkata"}) {
            QTest::addRow("%s bare", zone) << QByteArray(zone) << "2012-09-11" << sept11;
            // The time and the Z are ignored. In Kiritimati that instant is already 12 September,
            // yet the day written in the text is wanted.
            QTest::addRow("%s inside text", zone)
                << QByteArray(zone) << "valid until 2012-09-11T23:59:00Z" << sept11;
        }
        QTest::newRow("first date wins") << QByteArray("UTC") << "2012-09-11 to 2013-01-01" << sept11;
        // The date may begin in the middle of a run of digits: the leading 1 is passed over and
        // 2012-09-11 is found.
        QTest::newRow("digits before the date") << QByteArray("UTC") << "12012-09-11" << sept11;
        // Brazil moved its clocks from 00:00 to 01:00 on that day, so midnight did not exist.
        QTest::newRow("midnight in a DST gap")
            << QByteArray("America/Sao_Paulo") << "2012-10-21" << QDate(2012, 10, 21);
    }
    void deserializeAtLocalMidnight()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QDate, day);
        LocalZone local(zone);
        const QDateTime date = DateUtil::DeserializeDate(text);
        QVERIFY(date.isValid());
        QCOMPARE(date.timeSpec(), Qt::LocalTime);
        QCOMPARE(date.date(), day);
        // startOfDay gives the first moment that exists on that day, which is 01:00 in the gap
        // row, so a fixed 00:00 would not do as the expected value.
        QCOMPARE(date, day.startOfDay(Qt::LocalTime));
        QCOMPARE(DateUtil::SerializeDate(date), day.toString(Qt::ISODate));
    }

    // The form must be four, two and two ASCII digits, and the day must exist: 2013 is no leap
    // year and has no 29 February. Everything else gives an invalid date, not a guess.
    void deserializeWithoutDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("no date") << "tomorrow";
        QTest::newRow("one-digit month") << "2012-9-11";
        QTest::newRow("no real month") << "2012-13-01";
        QTest::newRow("no real day") << "2013-02-29";
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٢٠١٢-٠٩-١١");
    }
    void deserializeWithoutDate()
    {
        QFETCH(QString, text);
        QVERIFY(!DateUtil::DeserializeDate(text).isValid());
    }

    void serializeUsesLocalDate()
    {
        LocalZone local("Europe/Berlin");
        // 23:30 UTC is already the next day in Berlin.
        const QDateTime utc(QDate(2012, 9, 10), QTime(23, 30), Qt::UTC);
        QCOMPARE(DateUtil::SerializeDate(utc), QString("2012-09-11"));
        // The year is padded to four digits.
        QCOMPARE(DateUtil::SerializeDate(QDateTime(QDate(812, 1, 2), QTime(12, 0))), QString("0812-01-02"));
        QCOMPARE(DateUtil::SerializeDate(QDateTime()), QString(""));
    }

    void isDateEqual_data()
    {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<bool>("equal");
        const QDateTime utc(QDate(2012, 9, 11), QTime(10, 0), Qt::UTC);
        QTest::newRow("both none") << QDateTime() << QDateTime() << true;
        QTest::newRow("only one none") << utc << QDateTime() << false;
        // 10:00 UTC and 12:00 at two hours ahead are the same instant, so the clock readings do
        // not matter.
        QTest::newRow("same instant, other zone") << utc << utc.toOffsetFromUtc(7200) << true;
        QTest::newRow("other instant") << utc << utc.addMSecs(1) << false;
    }
    void isDateEqual()
    {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(bool, equal);
        QCOMPARE(DateUtil::IsDateEqual(a, b), equal);
        // The order of the arguments must not matter, above all when only one date is valid.
        QCOMPARE(DateUtil::IsDateEqual(b, a), equal);
    }

    // A doubled letter pads to two digits. M is the month, so minutes are written with N; H counts
    // 24 hours and J counts 12.
    void getDateString_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // Tuesday, 4 September 2012, 09:05:07 local time.
        QTest::newRow("app pattern") << "DD.MM.YYYY"
                                     << "04.09.2012";
        QTest::newRow("short forms") << "D.M.YY"
                                     << "4.9.12";
        QTest::newRow("other characters copied") << "YYYY/MM/DD (x, y!)"
                                                 << "2012/09/04 (x, y!)";
        QTest::newRow("lower-case letters are text") << "dd mm yyyy"
                                                     << "dd mm yyyy";
        QTest::newRow("month names") << "MMM MMMM"
                                     << "Sep September";
        QTest::newRow("weekday") << "E, EEEE"
                                 << "Tue, Tuesday";
        QTest::newRow("24-hour time") << "H:NN:SS HH"
                                      << "9:05:07 09";
        QTest::newRow("12-hour time") << "J:NN A, JJ"
                                      << "9:05 AM, 09";
        QTest::newRow("minutes and seconds unpadded") << "N S"
                                                      << "5 7";
        QTest::newRow("empty") << ""
                               << "";
    }
    void getDateString()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        LocalZone local("Europe/Berlin");
        // Built after the zone is set, so that 09:05:07 means Berlin time.
        const QDateTime date(QDate(2012, 9, 4), QTime(9, 5, 7), Qt::LocalTime);
        QCOMPARE(DateUtil::GetDateString(date, pattern), text);
    }

    void getDateStringWritesLocalTime()
    {
        LocalZone local("Europe/Berlin");
        const QDateTime utc(QDate(2012, 12, 31), QTime(23, 30), Qt::UTC);
        // Berlin is one hour ahead in winter, so 23:30 UTC is 00:30 in the new year. Hour 0 is
        // written as 12 with AM.
        QCOMPARE(DateUtil::GetDateString(utc, "YYYY-MM-DD HH:NN J A"), QString("2013-01-01 00:30 12 AM"));
        // Twelve hours later it is 12:30 local time, which must stay 12 with PM and not become 0.
        QCOMPARE(DateUtil::GetDateString(utc.addSecs(12 * 3600), "JJ A"), QString("12 PM"));
        QCOMPARE(DateUtil::GetDateString(QDateTime(), "YYYY"), QString(""));
    }
};

// Runs without any application object, so the tests here cannot rely on one.
QTEST_APPLESS_MAIN(DateUtilTest)
#include "tst_dateutil.moc"
