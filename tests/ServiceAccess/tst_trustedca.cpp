// TAVLO_CA_FILE: its certificates are trusted besides the system's, never instead of them, and a
// file that holds none stops the start with a message.
#include "ServiceAccess/Service/TrustedCa.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavlo::ServiceAccess;

// Each case writes or generates a certificate file in a temporary directory, points the
// environment variable at it, calls TrustExtraCa and inspects the outcome. The refusal case runs
// once per data row and checks the returned error text. The success case generates a real
// self-signed certificate with the openssl tool and then reads the process-wide default SSL
// configuration, which is where the result must show up.
class TestTrustedCa : public QObject
{
    Q_OBJECT

private slots:
    void badFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        // The empty content means no file is written, so the path names a file that does not exist
        // in a directory that does.
        QTest::newRow("missing") << QByteArray() << "cannot read";
        QTest::newRow("no certificate") << QByteArray("not a certificate\n") << "holds no PEM certificate";
    }
    void badFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ca.pem"));
        // The inner scope matters: the QFile destructor closes and flushes the file before
        // TrustExtraCa reads it.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        qputenv("TAVLO_CA_FILE", path.toLocal8Bit());
        QString error;
        QVERIFY(!TrustExtraCa(&error));
        QVERIFY2(error.contains(message), qPrintable(error));
        qunsetenv("TAVLO_CA_FILE");
    }

    void addedToTheSystemsCas()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) QSKIP("openssl not found");
        QTemporaryDir dir;
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        QProcess make;
        // With -nodes the key is left unencrypted, so openssl does not stop to ask for a
        // passphrase.
        make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                             QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                             QStringLiteral("-keyout"), dir.filePath(QStringLiteral("ca.key")),
                             QStringLiteral("-out"), ca, QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=Tavlo unit test CA")});
        QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        qputenv("TAVLO_CA_FILE", ca.toLocal8Bit());
        QString error;
        QVERIFY2(TrustExtraCa(&error), qPrintable(error));
        qunsetenv("TAVLO_CA_FILE");
        const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
        // value(0) yields a null certificate instead of an out-of-range access if the file parses
        // to nothing.
        const QSslCertificate ours = QSslCertificate::fromPath(ca).value(0);
        QVERIFY(trusted.contains(ours));
        // Each system certificate is looked up on its own, so a failure names the one that was
        // dropped.
        for (const QSslCertificate& c : system)
            QVERIFY2(trusted.contains(c), qPrintable(c.subjectDisplayName()));
    }
};

QTEST_GUILESS_MAIN(TestTrustedCa)
#include "tst_trustedca.moc"
