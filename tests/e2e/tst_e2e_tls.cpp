// The demo over HTTPS: the service with a certificate of a throw-away CA made here, and the viewer
// told to trust that CA (TAVLO_CA_FILE for its own requests, the web engine's certificate database
// for its pages). The crawl reaches every screen with every address in https; without the CA the
// viewer fails with ServiceError (no TLS error is passed over); a description read over https that
// names a cleartext endpoint is refused unless cleartext is allowed for development.
#include "E2ESupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString ViewerProgram = QStringLiteral(TAVLO_VIEWER_BIN);

struct Run
{
    // Stays apart from the 1 that the refusal tests expect: -1 means that the viewer crashed or
    // was killed at its time limit.
    int exitCode = -1;
    QByteArray output; // stdout and stderr
};
} // namespace

// initTestCase makes the CA, the server's certificate, a home directory with a certificate
// database and the demo's database; the tests share them. Each test starts its own viewer process
// through Viewer and judges it by exit code, output and written files. The cleartext tests start
// further services with the same certificate, beside the shared one.
class TestE2ETls : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _Dir;
    // The CA's certificate file, and the directory given to the viewer as HOME.
    QString _Ca, _Home;
    QProcess _Service;
    QString _Base; // https://127.0.0.1:PORT

    // Runs a program to its end. One that cannot start, takes over 60 s or exits with another code
    // than 0 gives false, with its output as a warning.
    bool Tool(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning().noquote() << program << args.join(u' ') << ":" << p.readAll();
            return false;
        }
        return true;
    }

    QString In(const QString& name) const { return _Dir.filePath(name); }

    // Runs the viewer with the given NAME=value pairs on top of the system's environment.
    Run Viewer(const QStringList& args, const QStringList& environment, int timeoutMs = 240000)
    {
        QProcess viewer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The certificate database is looked up under HOME, so the engine finds the one made here
        // and not the user's.
        env.insert(QStringLiteral("HOME"), _Home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Values inherited from the developer's shell would change what the tests prove; a test
        // that needs one of these two passes it itself.
        env.remove(QStringLiteral("TAVLO_CA_FILE"));
        env.remove(QStringLiteral("TAVLO_ALLOW_CLEARTEXT"));
        // Split at the first equals sign only: A=b=c sets A to b=c.
        for (const QString& pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        viewer.setProcessEnvironment(env);
        viewer.setProcessChannelMode(QProcess::MergedChannels);
        viewer.start(ViewerProgram, args);
        Run run;
        if (!viewer.waitForFinished(timeoutMs)) {
            viewer.kill();
            // Waits for the killed process to end, so that its exit status and remaining output
            // can be read below.
            viewer.waitForFinished();
        }
        // After a crash or a kill the exit code means nothing, so it is replaced by -1.
        run.exitCode = viewer.exitStatus() == QProcess::NormalExit ? viewer.exitCode() : -1;
        run.output = viewer.readAll();
        return run;
    }

private slots:
    void initTestCase()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        const QString certutil = QStandardPaths::findExecutable(QStringLiteral("certutil"));
        // A skip here skips all the tests of the class, as none can run without the certificates.
        if (openssl.isEmpty() || certutil.isEmpty()) QSKIP("openssl and certutil (libnss3-tools) are needed");
        QVERIFY(_Dir.isValid());
        _Ca = In(QStringLiteral("ca.pem"));
        // Shared by both keys. With -nodes they are stored without a passphrase, so nothing stops
        // to ask for one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // With -x509 the request becomes a self-signed certificate at once, which serves as the
        // CA. It is valid for two days.
        QVERIFY(Tool(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                                  QStringList{QStringLiteral("-keyout"), In(QStringLiteral("ca.key")),
                                              QStringLiteral("-out"), _Ca, QStringLiteral("-days"),
                                              QStringLiteral("2"), QStringLiteral("-subj"),
                                              QStringLiteral("/CN=Tavlo e2e CA")}));
        // Without -x509 this gives only a key and a signing request; the CA signs it below.
        QVERIFY(Tool(openssl, QStringList{QStringLiteral("req")} + ec +
                                  QStringList{QStringLiteral("-keyout"), In(QStringLiteral("server.key")),
                                              QStringLiteral("-out"), In(QStringLiteral("server.csr")),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}));
        QFile ext(In(QStringLiteral("ext.cnf")));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n");
        ext.close();
        // The extensions come from the file, not from the request. The new CA has no serial number
        // file yet, so -CAcreateserial makes one.
        QVERIFY(Tool(openssl,
                     {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      In(QStringLiteral("server.csr")), QStringLiteral("-CA"), _Ca, QStringLiteral("-CAkey"),
                      In(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                      In(QStringLiteral("server.pem")), QStringLiteral("-days"), QStringLiteral("2"),
                      QStringLiteral("-extfile"), ext.fileName()}));
        QVERIFY(
            QFile::setPermissions(In(QStringLiteral("server.key")), QFile::ReadOwner | QFile::WriteOwner));
        // The web engine trusts what the user's certificate database holds.
        _Home = In(QStringLiteral("home"));
        const QString nssdb = _Home + QStringLiteral("/.pki/nssdb");
        // The directory has to be there before certutil can create the database in it.
        QVERIFY(QDir().mkpath(nssdb));
        // An empty password keeps certutil from prompting for one.
        QVERIFY(Tool(certutil, {QStringLiteral("-d"), QStringLiteral("sql:") + nssdb, QStringLiteral("-N"),
                                QStringLiteral("--empty-password")}));
        // The trust C,, accepts the CA as an issuer of server certificates; the fields for mail
        // and code signing stay empty.
        QVERIFY(Tool(certutil, {QStringLiteral("-d"), QStringLiteral("sql:") + nssdb, QStringLiteral("-A"),
                                QStringLiteral("-t"), QStringLiteral("C,,"), QStringLiteral("-n"),
                                QStringLiteral("tavlo-e2e"), QStringLiteral("-i"), _Ca}));

        const QString db = In(QStringLiteral("demo.db"));
        const QByteArray importError = E2E::ImportDemo(db);
        QVERIFY2(importError.isEmpty(), importError.constData());
        _Base = E2E::StartService(_Service, db, QStringLiteral("127.0.0.1:0"),
                                  {QStringLiteral("--tls-cert"), In(QStringLiteral("server.pem")),
                                   QStringLiteral("--tls-key"), In(QStringLiteral("server.key"))});
        // Checks the scheme as well, as a service that came up in plain http would make the later
        // tests pointless.
        QVERIFY2(_Base.startsWith(u"https://127.0.0.1:"), qPrintable(_Base));
    }

    void cleanupTestCase()
    {
        _Service.terminate();
        _Service.waitForFinished(10000);
    }

    void crawlOverHttps()
    {
        const QString out = In(QStringLiteral("crawl"));
        // TAVLO_CA_FILE covers the viewer's own requests; its web pages rely on the database under
        // HOME, which Viewer sets for each run.
        const Run run = Viewer({QStringLiteral("--wsdl"), _Base + QStringLiteral("/Service.asmx?WSDL"),
                                QStringLiteral("--crawl"), out},
                               {QStringLiteral("TAVLO_CA_FILE=") + _Ca});
        QVERIFY2(run.exitCode == 0, run.output.right(3000).constData());
        QFile siteFile(out + QStringLiteral("/site.json"));
        QVERIFY(siteFile.open(QIODevice::ReadOnly));
        // Kept as raw text besides the parsed object, so that the search for cleartext addresses
        // covers every field of the report, also those the loops below do not visit.
        const QByteArray text = siteFile.readAll();
        const QJsonObject site = QJsonDocument::fromJson(text).object();
        QVERIFY(site.value(QStringLiteral("faults")).toArray().isEmpty());
        // Nothing of this service is addressed in the clear.
        QVERIFY(!text.contains("http://127.0.0.1"));
        // Counted so that a crawl that found no pictures or pages cannot pass by having nothing to
        // check.
        int pictures = 0, pages = 0;
        for (const QJsonValue& screen : site.value(QStringLiteral("screens")).toArray()) {
            for (const QJsonValue& controlValue : screen[QStringLiteral("controls")].toArray()) {
                const QJsonObject control = controlValue.toObject();
                for (const QJsonValue& image : control[QStringLiteral("images")].toArray()) {
                    const QString url = image[QStringLiteral("url")].toString();
                    // Pictures from other addresses are neither counted nor required to have
                    // loaded.
                    if (!url.startsWith(_Base)) continue;
                    ++pictures;
                    QVERIFY2(image[QStringLiteral("loaded")].toBool(), qPrintable(url));
                }
                if (control[QStringLiteral("class")].toString() == u"WebControl") {
                    ++pages;
                    QCOMPARE(control[QStringLiteral("state")].toString(), QStringLiteral("webview"));
                }
            }
        }
        QVERIFY(pictures > 20);
        QVERIFY(pages > 0);
    }

    void untrustedCertificateFails()
    {
        // No TAVLO_CA_FILE is passed, and Viewer removes an inherited one. The CA is still in the
        // database under HOME, but that does not help the viewer's own request for the
        // description.
        const Run run = Viewer({QStringLiteral("--wsdl"), _Base + QStringLiteral("/Service.asmx?WSDL"),
                                QStringLiteral("--screenshot"), In(QStringLiteral("untrusted.png"))},
                               {});
        // An orderly failure gives 1; a crash or a time-out would give -1 and fail here.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains("ServiceError"), run.output.constData());
    }

    void cleartextEndpointRefused()
    {
        // A plain listener on the same database, named as the endpoint by an https one.
        QProcess plain, naming;
        const QString db = In(QStringLiteral("demo.db"));
        // Started first, because its address, with the port the system chose, is what the https
        // service is given as its public URL.
        const QString plainBase = E2E::StartService(plain, db, QStringLiteral("127.0.0.1:0"));
        QVERIFY(plainBase.startsWith(u"http://"));
        const QString base = E2E::StartService(
            naming, db, QStringLiteral("127.0.0.1:0"),
            {QStringLiteral("--tls-cert"), In(QStringLiteral("server.pem")), QStringLiteral("--tls-key"),
             In(QStringLiteral("server.key")), QStringLiteral("--public-url"), plainBase});
        QVERIFY(base.startsWith(u"https://"));
        const QStringList args{QStringLiteral("--wsdl"), base + QStringLiteral("/Service.asmx?WSDL"),
                               QStringLiteral("--trace"), QStringLiteral("--screenshot"),
                               In(QStringLiteral("cleartext.png"))};
        const Run refused = Viewer(args, {QStringLiteral("TAVLO_CA_FILE=") + _Ca}, 60000);
        // The same arguments with one more variable: that this run succeeds shows that the
        // cleartext endpoint, and nothing else in the setup, stopped the first.
        const Run allowed = Viewer(
            args, {QStringLiteral("TAVLO_CA_FILE=") + _Ca, QStringLiteral("TAVLO_ALLOW_CLEARTEXT=1")}, 60000);
        // Both services are stopped before the checks, since a failing check leaves the function
        // at once.
        plain.terminate();
        naming.terminate();
        plain.waitForFinished(10000);
        naming.waitForFinished(10000);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.output.contains("ServiceError"), refused.output.constData());
        // ServiceError alone could have another cause, so the trace has to name this one.
        QVERIFY2(refused.output.contains("names a cleartext endpoint"), refused.output.constData());
        QVERIFY2(allowed.exitCode == 0, allowed.output.right(2000).constData());
    }

    void cleartextPictureServiceRefused()
    {
        // The demo with its pictures named in plain http, served over https.
        const QString client = In(QStringLiteral("cleartext-client"));
        // Works on a copy, as settings.xml is changed below. The target does not exist yet, so cp
        // makes it the copy itself and does not put the demo inside it.
        QVERIFY(Tool(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(TAVLO_DEMO_DIR), client}));
        QFile settings(client + QStringLiteral("/settings.xml"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QByteArray xml = settings.readAll();
        settings.close();
        // The setting goes in just before the closing tag. Were that tag missing, replace would
        // change nothing, the viewer would not refuse, and the checks at the end would fail.
        xml.replace(
            "</Settings>",
            "  <Setting key=\"ImageServiceURL\" value=\"http://127.0.0.1:9/Image.ashx\" />\n</Settings>");
        // Truncate empties the file first, so the changed text replaces the old one whole.
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(xml);
        settings.close();
        // A database of its own leaves demo.db, which the other tests use, as it was.
        const QString db = In(QStringLiteral("cleartext.db"));
        QVERIFY(Tool(QStringLiteral(TAVLO_SERVICE_BIN),
                     {QStringLiteral("import"), client, QStringLiteral("--db"), db}));
        QProcess service;
        // No public URL is given here, so the pictures' address is the one cleartext address this
        // test adds.
        const QString base =
            E2E::StartService(service, db, QStringLiteral("127.0.0.1:0"),
                              {QStringLiteral("--tls-cert"), In(QStringLiteral("server.pem")),
                               QStringLiteral("--tls-key"), In(QStringLiteral("server.key"))});
        QVERIFY(base.startsWith(u"https://"));
        const Run run = Viewer({QStringLiteral("--wsdl"), base + QStringLiteral("/Service.asmx?WSDL"),
                                QStringLiteral("--trace"), QStringLiteral("--screenshot"),
                                In(QStringLiteral("cleartext-pictures.png"))},
                               {QStringLiteral("TAVLO_CA_FILE=") + _Ca}, 60000);
        // Stopped before the checks, as these may leave the function early.
        service.terminate();
        service.waitForFinished(10000);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains("ServiceError"), run.output.constData());
        QVERIFY2(run.output.contains("refused a cleartext picture service"), run.output.constData());
    }
};

// No GUI application is needed, as the windows belong to the viewer's own process.
QTEST_GUILESS_MAIN(TestE2ETls)
#include "tst_e2e_tls.moc"
