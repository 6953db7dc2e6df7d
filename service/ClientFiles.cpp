/*
 * Moves files of a client folder into the database at import and serves the published ones later.
 * ReadClientFiles walks one subfolder and gathers its pictures with content type and bytes, or
 * throws on the first entry it cannot accept; InsertClientFiles writes such a list under an app
 * id. Handle does not go to the disk: it splits the request path into app id and file, checks both
 * and looks the file up in the client's snapshot.
 */
#include "ClientFiles.h"

#include "ClientFolderCheck.h"
#include "ClientSnapshot.h"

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
// Being noreturn, it can end a branch that would otherwise leave a value unset, as with the
// content type in ReadClientFiles.
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}
} // namespace

std::vector<FolderFile> ReadClientFiles(const QString& dir, const QString& sub)
{
    std::vector<FolderFile> files;
    const QDir root(QFileInfo(dir).absoluteFilePath());
    // A missing subfolder is no error: the client just has no such files.
    if (!QFileInfo(root.filePath(sub)).isDir()) return files;
    static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9_-]{1,64}(\\.[A-Za-z0-9]{1,8})?$"));
    // Folders and what is neither file nor folder are listed too, so that a link is seen whatever
    // it leads to; only files are read.
    QDirIterator it(root.filePath(sub), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        if (const QString foreign = ClientFolderCheck::ForeignEntryProblem(dir, fi); !foreign.isEmpty())
            Fail(foreign);
        if (!fi.isFile()) continue;
        const QString path = fi.filePath();
        const QString relative = root.relativeFilePath(path);
        // Each name on the way is tested, not just the last: maps/road/1202.png passes, while
        // maps/a.b.png fails for its second dot.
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

void InsertClientFiles(QSqlDatabase& db, int appId, const std::vector<FolderFile>& files)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO client_files (app_id, path, content_type, etag, data) VALUES (?, ?, ?, ?, ?)")))
        Fail(QStringLiteral("database error: %1").arg(q.lastError().text()));
    for (const FolderFile& f : files) {
        q.bindValue(0, appId);
        q.bindValue(1, f.path);
        q.bindValue(2, QString::fromLatin1(f.contentType));
        // The tag is the first 24 of the 40 hexadecimal digits of the SHA-1, so it depends on the
        // content and not on name or time.
        q.bindValue(3, QString::fromLatin1(
                           QCryptographicHash::hash(f.data, QCryptographicHash::Sha1).toHex().left(24)));
        // An empty file is an empty value, not none.
        q.bindValue(4, f.data.isNull() ? QByteArray("") : f.data);
        if (!q.exec()) Fail(QStringLiteral("database error: %1").arg(q.lastError().text()));
    }
}

// One to four names must follow feeds, so feeds alone is refused and feeds/news/a.xml passes. A
// name cannot begin with a dot, and the second test refuses two dots in a row inside one, as in
// a..xml.
bool ClientFiles::IsPublishedPath(const QString& relativePath)
{
    // No dot segments, no hidden files, nothing but letters, digits and ._- in each name.
    static const QRegularExpression form(
        QStringLiteral(R"(^feeds(/[A-Za-z0-9_\-][A-Za-z0-9._\-]{0,127}){1,4}$)"));
    return form.match(relativePath).hasMatch() && !relativePath.contains(QStringLiteral(".."));
}

HttpReply ClientFiles::Handle(const HttpRequest& request) const
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpReply::Text(QByteArrayLiteral("only GET\n"), 405);
    const QString prefix = QLatin1String(PathPrefix);
    if (!request.path.startsWith(prefix)) return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    // For /clients/12/feeds/a.xml the rest is 12/feeds/a.xml, giving app 12 and file feeds/a.xml.
    // Without a slash, left(-1) takes the whole rest as the id and the file stays empty, which
    // IsPublishedPath refuses.
    const QString rest = request.path.mid(prefix.size());
    const qsizetype slash = rest.indexOf(u'/');
    bool ok = false;
    const int appId = rest.left(slash).toInt(&ok);
    const QString file = slash < 0 ? QString() : rest.mid(slash + 1);
    if (!ok || appId <= 0 || !IsPublishedPath(file))
        return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    const std::shared_ptr<const ClientSnapshot> client = _Lookup(appId);
    if (!client) return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    const auto it = client->files.constFind(file);
    if (it == client->files.constEnd()) return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    HttpReply reply{200, it->contentType, request.method == "HEAD" ? QByteArray() : it->data, {}};
    reply.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=300")});
    return reply;
}

} // namespace Tavlo::Service
