// Completing web addresses before they are opened.
#include "Util/WebUtil.h"

#include <QTest>

using namespace Tavlo::Util;

class WebUtilTest : public QObject
{
    Q_OBJECT
private slots:
    void addHtmlToUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("result");
        QTest::newRow("no scheme") << "www.x.example"
                                   << "http://www.x.example";
        QTest::newRow("http") << "http://www.x.example"
                              << "http://www.x.example";
        QTest::newRow("https in capitals") << "HTTPS://www.x.example"
                                           << "HTTPS://www.x.example";
        QTest::newRow("https alone") << "https://"
                                     << "http://https://";
        QTest::newRow("http alone") << "http://"
                                    << "http://http://";
        QTest::newRow("shortest http address") << "http://a"
                                               << "http://a";
        QTest::newRow("other scheme") << "ftp://x.example"
                                      << "http://ftp://x.example";
        QTest::newRow("scheme inside") << "x.example/?u=http://y"
                                       << "http://x.example/?u=http://y";
        // An empty address gives the bare prefix, which is itself an address that would be
        // prefixed again.
        QTest::newRow("empty") << ""
                               << "http://";
    }
    void addHtmlToUrl()
    {
        QFETCH(QString, address);
        QFETCH(QString, result);
        QCOMPARE(WebUtil::AddHtmlToUrl(address), result);
    }
};

QTEST_APPLESS_MAIN(WebUtilTest)
#include "tst_webutil.moc"
