#include "ClientFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace Tavlo::Service {

namespace {
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}
} // namespace

std::vector<ClientFile> ReadClientFiles(const QString& dir, const QString& sub)
{
    std::vector<ClientFile> files;
    const QDir root(QFileInfo(dir).absoluteFilePath());
    if (!QFileInfo(root.filePath(sub)).isDir()) return files;
    static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9_-]{1,64}(\\.[A-Za-z0-9]{1,8})?$"));
    QDirIterator it(root.filePath(sub), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        for (const QString& part : relative.split(u'/'))
            if (!segment.match(part).hasMatch()) Fail(QStringLiteral("%1: not a plain file name").arg(path));
        const QString ext = QFileInfo(path).suffix().toLower();
        QByteArray type;
        if (ext == u"png")
            type = QByteArrayLiteral("image/png");
        else if (ext == u"jpg" || ext == u"jpeg")
            type = QByteArrayLiteral("image/jpeg");
        else
            Fail(QStringLiteral("%1: unsupported file type").arg(path));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1: cannot read").arg(path));
        files.push_back({relative, type, f.readAll()});
    }
    return files;
}

void InsertClientFiles(QSqlDatabase& db, int appId, const std::vector<ClientFile>& files)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO client_files (app_id, path, content_type, etag, data) VALUES (?, ?, ?, ?, ?)")))
        Fail(QStringLiteral("database error: %1").arg(q.lastError().text()));
    for (const ClientFile& f : files) {
        q.bindValue(0, appId);
        q.bindValue(1, f.path);
        q.bindValue(2, QString::fromLatin1(f.contentType));
        q.bindValue(3, QString::fromLatin1(QCryptographicHash::hash(f.data, QCryptographicHash::Sha1).toHex().left(24)));
        q.bindValue(4, f.data);
        if (!q.exec()) Fail(QStringLiteral("database error: %1").arg(q.lastError().text()));
    }
}

} // namespace Tavlo::Service
