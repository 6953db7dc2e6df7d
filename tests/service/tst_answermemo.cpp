// The kept SOAP answers: which batches have their device id cut out to share one answer (only a
// plain value of the one Identifier attribute), when the envelope as sent may stand for the batch
// (only when its cut is the batch's device id), and what is kept for every device or for one.
#include "AnswerMemo.h"
#include "Soap.h"

#include <QTest>

using namespace Tavlo::Service;

namespace {

const QString Host = QStringLiteral("127.0.0.1:8080");

QByteArray Batch(const QByteArray& credentials)
{
    return "<Data><DeviceCredentials ApplicationKey=\"App\" AppId=\"245\" OS=\"Linux\" " + credentials +
           "/><ContentViewRequest RequestId=\"5\"/></Data>";
}

QByteArray Envelope(const QByteArray& xmlRequestContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ProcessXmlRequest "
           "xmlns=\"http://tempuri.org/\"><xmlRequest>" +
           xmlRequestContent + "</xmlRequest></ProcessXmlRequest></soap:Body></soap:Envelope>";
}

QByteArray Escaped(const QByteArray& text)
{
    QByteArray e = text;
    return e.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
}

AnswerBasis Basis(const QString& device)
{
    AnswerBasis b;
    b.reusable = true;
    b.appId = 245;
    b.device = device;
    return b;
}

} // namespace

class tst_AnswerMemo : public QObject
{
    Q_OBJECT

private slots:
    void deviceCutOut_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("device"); // empty: the batch is kept for its own device only

        QTest::newRow("double quotes") << Batch("Identifier=\"dev-1\"") << QStringLiteral("dev-1");
        QTest::newRow("single quotes") << Batch("Identifier='dev-1'") << QStringLiteral("dev-1");
        QTest::newRow("an app's id") << Batch("Identifier=\"0F8C2D3E-5A6B-4C7D-8E9F-0A1B2C3D4E5F\"")
                                     << QStringLiteral("0F8C2D3E-5A6B-4C7D-8E9F-0A1B2C3D4E5F");
        QTest::newRow("longest") << Batch("Identifier=\"" + QByteArray(256, 'd') + "\"") << QString(256, u'd');
        QTest::newRow("too long") << Batch("Identifier=\"" + QByteArray(257, 'd') + "\"") << QStringLiteral("");
        QTest::newRow("empty") << Batch("Identifier=\"\"") << QStringLiteral("");
        QTest::newRow("escaped character") << Batch("Identifier=\"a&amp;b\"") << QStringLiteral("");
        QTest::newRow("blank inside") << Batch("Identifier=\"a b\"") << QStringLiteral("");
        QTest::newRow("quotes differ") << Batch("Identifier=\"dev-1'") << QStringLiteral("");
        QTest::newRow("blanks around =") << Batch("Identifier = \"dev-1\"") << QStringLiteral("");
        QTest::newRow("longer name only") << Batch("DeviceIdentifier=\"dev-1\"") << QStringLiteral("");
        QTest::newRow("name twice") << Batch("Identifier=\"dev-1\"") + "<X Identifier=\"dev-1\"/>" << QStringLiteral("");
        QTest::newRow("name also in text") << Batch("Identifier=\"dev-1\"") + "<X>Identifier</X>" << QStringLiteral("");
        QTest::newRow("unterminated") << QByteArray("<Data><DeviceCredentials Identifier=\"dev-1") << QStringLiteral("");
        QTest::newRow("shorter than the name") << QByteArray("<D/>") << QStringLiteral("");
        QTest::newRow("nothing") << QByteArray() << QStringLiteral("");
    }
    void deviceCutOut()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, device);
        const AnswerMemo::Key key = AnswerMemo::KeyOf(Host, text);
        QVERIFY(!key.own.isEmpty());
        QCOMPARE(key.device, device);
        QCOMPARE(key.shared.isEmpty(), device.isEmpty());
    }

    void sharedOnlyWhenNothingButTheDeviceDiffers()
    {
        const auto key = [](const QByteArray& credentials, const QString& host = Host) {
            return AnswerMemo::KeyOf(host, Batch(credentials));
        };
        const AnswerMemo::Key a = key("Identifier=\"dev-1\"");
        const AnswerMemo::Key b = key("Identifier=\"another-device\"");
        QCOMPARE(a.shared, b.shared);
        QVERIFY(a.own != b.own);
        QVERIFY(key("Identifier=\"dev-1\" Version=\"2\"").shared != a.shared);
        QVERIFY(key("Identifier=\"dev-1\"", QStringLiteral("example.org")).shared != a.shared);
        QVERIFY(key("Identifier='dev-1'").shared != a.shared);
        // Batches too long to keep have no key at all.
        QVERIFY(AnswerMemo::KeyOf(Host, Batch("Identifier=\"d\"") + QByteArray(AnswerMemo::ArgumentLimit, ' '))
                    .own.isEmpty());
    }

    void envelopeStandsForTheBatch_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("device"); // cut out of the envelope as sent; empty: none
        QTest::addColumn<bool>("holds");     // any other id in its place is that batch's device

        const QByteArray batch = Batch("Identifier=\"dev-1\"");
        QTest::newRow("quotes escaped") << Envelope(Escaped(batch)) << QStringLiteral("dev-1") << true;
        QTest::newRow("quotes as they are") << Envelope(QByteArray(Escaped(batch)).replace("&quot;", "\"")) << QStringLiteral("dev-1")
                                            << true;
        QTest::newRow("CDATA") << Envelope("<![CDATA[" + batch + "]]>") << QStringLiteral("dev-1") << true;
        // The one literal name stands in a comment; the batch's own is spelled with a reference, so
        // another id in the comment's place would leave the batch's device as it is.
        QTest::newRow("name in a comment") << Envelope("<!-- Identifier=\"dev-1\" -->" +
                                                       Escaped(batch).replace("Identifier", "&#73;dentifier"))
                                           << QStringLiteral("dev-1") << false;
        QTest::newRow("name split by a comment")
            << Envelope(Escaped(batch).replace("Identifier", "Ident<!-- -->ifier")) << QStringLiteral("") << false;
    }
    void envelopeStandsForTheBatch()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, device);
        QFETCH(bool, holds);
        const QByteArray action = "\"http://tempuri.org/ProcessXmlRequest\"";
        const QByteArray host = Host.toUtf8();
        const AnswerMemo::RawKey raw = AnswerMemo::RawKeyOf(host, action, body);
        QCOMPARE(raw.device, device);
        const Soap::Request read = Soap::ReadRequest(body, action);
        QVERIFY2(read.ok, qPrintable(read.fault));
        const AnswerMemo::Key key = AnswerMemo::KeyOf(Host, read.argument);
        QCOMPARE(key.device, QStringLiteral("dev-1"));
        QCOMPARE(AnswerMemo::RawCutHolds(raw, Host, key), holds);
        if (!holds) return;
        // Envelopes that differ in the id lead to the same entry, others do not.
        const QByteArray other = QByteArray(body).replace("dev-1", "dev-22");
        QCOMPARE(AnswerMemo::RawKeyOf(host, action, other).Key(), raw.Key());
        QVERIFY(AnswerMemo::RawKeyOf(host, QByteArray(), body).Key() != raw.Key());
        QVERIFY(AnswerMemo::RawKeyOf("example.org", action, body).Key() != raw.Key());
        QVERIFY(raw.Matches(raw.Key()));
        QVERIFY(!AnswerMemo::RawKeyOf(host, QByteArray(), body).Matches(raw.Key()));
    }

    void keptForEveryDeviceOnlyWhenNothingIsTheDevicesOwn()
    {
        AnswerMemo memo(1024 * 1024);
        const AnswerMemo::Key key = AnswerMemo::KeyOf(Host, Batch("Identifier=\"dev-1\""));
        struct Row
        {
            const char* name;
            AnswerBasis basis;
            bool shared;
        };
        AnswerBasis withCoupon = Basis(QStringLiteral("dev-1"));
        withCoupon.usedCoupons = QSet<qint64>{5};
        AnswerBasis noneUsed = Basis(QStringLiteral("dev-1"));
        noneUsed.usedCoupons = QSet<qint64>();
        const Row rows[] = {
            {"nothing of the device's", Basis(QStringLiteral("dev-1")), true},
            {"no coupon used", noneUsed, true},
            {"a coupon used", withCoupon, false},
            // The parser read another device than was cut out: the cut was not the credentials' id.
            {"another device parsed", Basis(QStringLiteral("dev-2")), false},
        };
        for (const Row& row : rows) {
            AnswerMemo fresh(1024 * 1024);
            const AnswerMemo::Hit shared = fresh.Keep(key, row.basis, QByteArrayLiteral("answer"));
            QVERIFY2(bool(shared) == row.shared, row.name);
            QVERIFY2(bool(fresh.Find(key.shared)) == row.shared, row.name);
            QVERIFY2(bool(fresh.Find(key.own)) != row.shared, row.name);
        }
        // An answer that may not be kept drops what was kept for the batch.
        memo.Keep(key, withCoupon, QByteArrayLiteral("answer"));
        QVERIFY(memo.Find(key.own));
        AnswerBasis failed = withCoupon;
        failed.reusable = false;
        memo.Keep(key, failed, QByteArrayLiteral("error"));
        QVERIFY(!memo.Find(key.own));
    }

    void envelopeLinkFollowsTheNewestEntry()
    {
        // A thread remembers what it found by envelope; what is kept anew is found at once.
        AnswerMemo memo(1024 * 1024);
        const QByteArray body = Envelope(Escaped(Batch("Identifier=\"dev-1\"")));
        const QByteArray host = Host.toUtf8(); // the key's views point into it
        const AnswerMemo::RawKey raw = AnswerMemo::RawKeyOf(host, QByteArray(), body);
        QVERIFY(!memo.FindRaw(raw));
        const AnswerMemo::Key key = AnswerMemo::KeyOf(Host, Batch("Identifier=\"dev-1\""));
        memo.KeepRaw(raw, memo.Keep(key, Basis(QStringLiteral("dev-1")), QByteArrayLiteral("first")));
        QCOMPARE((*memo.FindRaw(raw))->answer, QByteArrayLiteral("first"));
        QCOMPARE((*memo.FindRaw(raw))->answer, QByteArrayLiteral("first"));
        memo.KeepRaw(raw, memo.Keep(key, Basis(QStringLiteral("dev-1")), QByteArrayLiteral("second")));
        QCOMPARE((*memo.FindRaw(raw))->answer, QByteArrayLiteral("second"));
        memo.KeepRaw(raw, nullptr);
        const AnswerMemo::Hit* known = memo.FindRaw(raw);
        QVERIFY(known && !*known);
    }
};

QTEST_GUILESS_MAIN(tst_AnswerMemo)
#include "tst_answermemo.moc"
