#pragma once
// Shared by the end-to-end tests: the demo imported into a database, and tavlo-service serving it.
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace E2E {

// Imports a client folder into db; the import's error output when it failed, else empty.
inline QByteArray ImportFolder(const QString& folder, const QString& db)
{
    QProcess import;
    import.start(QStringLiteral(TAVLO_SERVICE_BIN),
                 {QStringLiteral("import"), folder, QStringLiteral("--db"), db});
    if (!import.waitForFinished(60000)) return QByteArrayLiteral("import did not finish");
    return import.exitCode() == 0 ? QByteArray() : import.readAllStandardError() + " (import failed)";
}

// Imports the demo folder into db.
inline QByteArray ImportDemo(const QString& db)
{
    return ImportFolder(QStringLiteral(TAVLO_DEMO_DIR), db);
}

// Starts `tavlo-service serve` on listen, with more options of serve; the address it listens on
// ("http://HOST:PORT"), or empty.
inline QString StartService(QProcess& service, const QString& db, const QString& listen,
                            const QStringList& options = {})
{
    service.start(
        QStringLiteral(TAVLO_SERVICE_BIN),
        QStringList{QStringLiteral("serve"), QStringLiteral("--listen"), listen, QStringLiteral("--db"), db} +
            options);
    if (!service.waitForStarted(10000)) return {};
    static const QRegularExpression line(QStringLiteral("listening on (http://\\S+)"));
    QString out;
    for (int i = 0; i < 100 && !line.match(out).hasMatch(); ++i) {
        service.waitForReadyRead(100);
        out += QString::fromUtf8(service.readAllStandardOutput());
    }
    const auto m = line.match(out);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace E2E
