// The one way out of the app: addresses built from their parts and the scheme allow-list.
#include "Core/Platform/Fakes.h"

#include <QTest>

using namespace Tavlo::Core::Platform;

// Runs two table-driven tests. The first turns a telephone number or mail address into a QUrl
// through the static builders of IUrlOpener and compares its encoded form with what a receiver
// decodes from it. The second hands whole addresses to a FakeUrlOpener and checks which it opens
// and which it refuses. Qt Test calls each slot once for every row that the slot of the same name
// ending in _data has added, so columns and QFETCH names must match.
class TestUrlOpener : public QObject
{
    Q_OBJECT

private slots:
    void builtAddresses_data()
    {
        // Serves twice: it picks the builder and is also the scheme the result must carry.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("path"); // what the receiving app reads back
        // Telephone numbers: visual separators only, written as "-"; no blank reaches the dialler.
        QTest::newRow("tel with blanks") << "tel"
                                         << "+43 512 27 27"
                                         << "tel:+43-512-27-27"
                                         << "+43-512-27-27";
        // The bracketed zero is dropped because the number starts with a country code; the groups
        // left over are joined by single hyphens.
        QTest::newRow("tel trunk zero after the country") << "tel"
                                                          << "+49 (0)30 1234-567"
                                                          << "tel:+49-30-1234-567"
                                                          << "+49-30-1234-567";
        // Without a leading "+", the bracketed zero belongs to the number and stays. Slash and dot
        // become hyphens, while the blanks at both ends leave none behind.
        QTest::newRow("tel local with brackets and slash") << "tel"
                                                           << " (0512) 27/27.00 "
                                                           << "tel:0512-27-27-00"
                                                           << "0512-27-27-00";
        // A bare "#" would start the fragment and cut the number to "*100", so it travels as %23.
        QTest::newRow("tel with # and *") << "tel"
                                          << "*100#1"
                                          << "tel:*100%231"
                                          << "*100#1";
        // The percent sign is dropped like the letters, not read as an escape: "12%20" gives the
        // digits 1220, not 12 and a blank.
        QTest::newRow("tel with % and letters") << "tel"
                                                << "Tel. 12%20"
                                                << "tel:1220"
                                                << "1220";
        // Mail addresses: what mail syntax reserves in the address is encoded, "@" too unless it
        // is the one before the domain.
        QTest::newRow("mailto plain") << "mailto"
                                      << "info@glimmerhorn.example"
                                      << "mailto:info@glimmerhorn.example"
                                      << "info@glimmerhorn.example";
        // An unencoded "&" separates header fields in a mailto address.
        QTest::newRow("mailto & in the local part") << "mailto"
                                                    << "Mike&family@example.org"
                                                    << "mailto:Mike%26family@example.org"
                                                    << "Mike&family@example.org";
        // Of the two "@" only the last one divides off the domain; the quoted one becomes %40.
        QTest::newRow("mailto quoted @ in the local part") << "mailto"
                                                           << "\"not@me\"@example.org"
                                                           << "mailto:%22not%40me%22@example.org"
                                                           << "\"not@me\"@example.org";
        // The whole value counts as one address. "?", "=" and "&" are encoded, so no cc or body
        // header arises, and the last "@" is the one before d.example.
        QTest::newRow("mailto with headers") << "mailto"
                                             << "a@b.example?cc=c@d.example&body=hi"
                                             << "mailto:a%40b.example%3Fcc%3Dc@d.example%26body%3Dhi"
                                             << "a@b.example?cc=c@d.example&body=hi";
        // "ü" is encoded as its two UTF-8 bytes, C3 and BC.
        QTest::newRow("mailto non-ASCII") << "mailto"
                                          << "jürgen@example.org"
                                          << "mailto:j%C3%BCrgen@example.org"
                                          << "jürgen@example.org";
    }
    void builtAddresses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QFETCH(QString, path);
        // Every kind other than "tel" goes to Mailto; the scheme check below would catch a
        // mistyped kind.
        const QUrl url = kind == u"tel" ? IUrlOpener::Tel(value) : IUrlOpener::Mailto(value);
        QCOMPARE(QString::fromLatin1(url.toEncoded()), encoded);
        QCOMPARE(url.scheme(), kind);
        // Nothing leaks into the query or fragment, where a mail program reads headers from.
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
        QCOMPARE(url.path(QUrl::FullyDecoded), path);
        // Survives the trip through text, as it does on its way to another app.
        QCOMPARE(QUrl::fromEncoded(url.toEncoded()).path(QUrl::FullyDecoded), path);
    }

    void allowList_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        // Narrower than allowed: in these rows each web page may be opened, but mailto or tel may
        // be opened without being a web page.
        QTest::addColumn<bool>("webPage");
        QTest::newRow("http") << "http://127.0.0.1/a" << true << true;
        QTest::newRow("https") << "https://example.org/" << true << true;
        // QUrl lowers the scheme when it parses, so the spelling makes no difference.
        QTest::newRow("HTTP upper case") << "HTTP://EXAMPLE.ORG/" << true << true;
        // Three slashes leave the host empty, so the right scheme alone is not enough for http.
        QTest::newRow("http without host") << "http:///etc/passwd" << false << false;
        QTest::newRow("mailto") << "mailto:a@b.example" << true << false;
        QTest::newRow("tel") << "tel:+431234" << true << false;
        QTest::newRow("sms") << "sms:+431234" << true << false;
        QTest::newRow("geo") << "geo:47.26,11.39" << true << false;
        QTest::newRow("market") << "market://details?id=a.b" << true << false;
        QTest::newRow("itms-apps") << "itms-apps://itunes.example/app/id1" << true << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("JavaScript mixed case") << "JavaScript:alert(1)" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        // The text after "#" is only the fragment; the scheme that decides is intent, not zxing.
        QTest::newRow("intent") << "intent://scan/#Intent;scheme=zxing;end" << false << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << false;
        QTest::newRow("ftp") << "ftp://example.org/" << false << false;
        QTest::newRow("custom app scheme") << "someapp://open" << false << false;
        // Parses as a relative address whose scheme is empty.
        QTest::newRow("no scheme") << "www.example.org" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void allowList()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QFETCH(bool, webPage);
        // Built anew for each row, so the list sizes below count this one call.
        FakeUrlOpener opener;
        const QUrl url(address);
        QCOMPARE(IUrlOpener::IsWebPage(url), webPage);
        QCOMPARE(opener.Open(url), allowed);
        // The return value and the two lists must agree: each call adds one entry to exactly one
        // of them.
        QCOMPARE(opener.opened.size(), allowed ? 1 : 0);
        QCOMPARE(opener.refused.size(), allowed ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "tst_urlopener.moc"
