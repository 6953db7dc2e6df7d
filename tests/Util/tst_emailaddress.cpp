// The address rule of the forms, as the app checks it before sending and the service before storing
// (both call EmailAddress): the address as the guest typed it, after the end blanks are cut.
#include "Util/EmailAddress.h"

#include <QTest>

using namespace Tavlo::Util;

// Feeds typed texts through the same two steps as the forms, EmailAddress::Normalized and then
// IsValid, and compares the verdict with the table. A row therefore describes the pair of calls: a
// text with blanks at its end may pass although IsValid gets to see only the cut form. The last
// slot pins down the cutting by itself.
class EmailAddressTest : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "anna@example.at" << true;
        QTest::newRow("capitals everywhere") << "Anna.Berg@Hotel-Example.AT" << true;
        QTest::newRow("local part signs") << "a.b_c%d+e-f@x.de" << true;
        QTest::newRow("subdomains") << "x@mail.eu.example.com" << true;
        QTest::newRow("top-level two letters") << "x@example.at" << true;
        QTest::newRow("top-level four letters") << "x@example.info" << true;
        QTest::newRow("top-level .travel") << "x@alpen.travel" << true;
        QTest::newRow("top-level .online") << "x@hotel.online" << true;
        QTest::newRow("top-level .museum") << "x@kunst.museum" << true;
        QTest::newRow("top-level 63 letters") << "x@a." + QString(63, u'q') << true;
        QTest::newRow("top-level 64 letters") << "x@a." + QString(64, u'q') << false;
        QTest::newRow("top-level one letter") << "x@example.a" << false;
        QTest::newRow("top-level digits") << "x@example.123" << false;
        QTest::newRow("no dot after the at sign") << "x@localhost" << false;
        QTest::newRow("no at sign") << "x.example.at" << false;
        QTest::newRow("two at signs") << "x@y@example.at" << false;
        QTest::newRow("empty local part") << "@example.at" << false;
        QTest::newRow("empty label") << "x@.example.at" << false;
        QTest::newRow("blank inside") << "an na@example.at" << false;
        // Only the end is cut, so this blank reaches IsValid and fails the address, while the
        // blanks and the tab in the rows below are gone by then.
        QTest::newRow("leading blank") << " anna@example.at" << false;
        QTest::newRow("trailing blank from autocomplete") << "anna@example.at " << true;
        QTest::newRow("trailing blanks and tab") << "anna@example.at \t" << true;
        // The line feed stands before an "x", so cutting the end doesn't remove it; a check that
        // stopped at the end of the first line would wrongly accept this text.
        QTest::newRow("line feed after") << "anna@example.at\nx" << false;
        QTest::newRow("accented letter") << "jörg@example.at" << false;
        // U+212A is the Kelvin sign, which Unicode case folding maps to "k". A letter check that
        // ignores case by Unicode rules would take it for a plain letter.
        QTest::newRow("look-alike of K") << QString::fromUtf8("x@example.\u212Aa") << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
    }
    void rule()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QCOMPARE(EmailAddress::IsValid(EmailAddress::Normalized(typed)), valid);
    }

    void normalizedCutsOnlyTheEnd()
    {
        // The leading blank has to survive in the result, so a full trim would break this line.
        QCOMPARE(EmailAddress::Normalized(" a@b.at  "), QString(" a@b.at"));
        QCOMPARE(EmailAddress::Normalized("a@b.at"), QString("a@b.at"));
    }
};

QTEST_GUILESS_MAIN(EmailAddressTest)
#include "tst_emailaddress.moc"
