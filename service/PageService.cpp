/*
 * Moves a client's pages from disk into the database, answers HTTP requests from there, and puts
 * the pages' address into XML contents. An import calls ReadFolder, which checks and loads the
 * files, then Replace, which swaps the stored rows. A request goes through Handle, which checks
 * the address, then Lookup, which gets type and bytes through one prepared statement kept between
 * calls and the process-wide SharedFiles. MentionsPages and ExpandPageLinks touch neither database
 * nor disk: they walk an XML tree for the token. Import and requests share PlainPath, so both hold
 * to one rule for names.
 */
#include "PageService.h"

#include "ClientFolderCheck.h"
#include "Database.h"
#include "SharedFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSqlError>
#include <cstring>
#include <stdexcept>

namespace Tavlo::Service {

namespace {
// Inclusive limit for one file: exactly 16,777,216 bytes still passes, one byte more fails the
// import.
constexpr qint64 MaxPageBytes = 16 * 1024 * 1024;

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Letters, digits, ".", "_" and "-", not starting with a dot: no "..", no hidden files, nothing a
// path or a URL would read as syntax.
bool PlainSegment(const QString& segment)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    return plain.match(segment).hasMatch();
}

// The split keeps empty parts and a segment needs at least one character, so "/a", "a//b" and "a/"
// all fail, while "docs/a.html" passes. Handle must therefore add index.html before it calls this.
bool PlainPath(const QString& path)
{
    if (path.isEmpty() || path.size() > 1024) return false;
    const QStringList segments = path.split(u'/');
    return std::all_of(segments.begin(), segments.end(), PlainSegment);
}

HttpReply NotFound()
{
    return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
}
} // namespace

PageService::PageService(Database& db) : _Db(db)
{
}

PageService::~PageService() = default;

std::vector<PageFile> PageService::ReadFolder(const QString& clientDir)
{
    std::vector<PageFile> pages;
    const QDir root(QDir(QFileInfo(clientDir).absoluteFilePath()).filePath(QStringLiteral("pages")));
    if (!root.exists()) return pages;
    const QMimeDatabase mimes;
    // Hidden and system entries are listed on purpose: a file such as ".htaccess" then reaches the
    // name check and stops the import with a message instead of being skipped in silence.
    QDirIterator it(root.path(),
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        // A link could lead out of the folder: the pages are the folder's own files only.
        if (const QString foreign = ClientFolderCheck::ForeignEntryProblem(clientDir, fi); !foreign.isEmpty())
            Fail(foreign);
        // A folder gets no row of its own. Its name is checked as a segment of the path of each
        // file below it, so an empty folder with an odd name passes.
        if (fi.isDir()) continue;
        const QString path = root.relativeFilePath(fi.absoluteFilePath());
        if (!fi.isFile() || !PlainPath(path))
            Fail(QStringLiteral("%1: page names may hold letters, digits, '.', '_' and '-' only")
                     .arg(fi.filePath()));
        // Checked before the file is opened, so an oversized one is not loaded into memory first.
        if (fi.size() > MaxPageBytes) Fail(QStringLiteral("%1: larger than 16 MiB").arg(fi.filePath()));
        QFile file(fi.filePath());
        if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1: cannot read").arg(fi.filePath()));
        // The type comes from the file name alone; the content is not looked at.
        QByteArray type = mimes.mimeTypeForFile(fi, QMimeDatabase::MatchExtension).name().toUtf8();
        if (type.startsWith("text/") || type == "application/javascript" || type == "image/svg+xml")
            type += "; charset=utf-8";
        pages.push_back({path, type, file.readAll()});
    }
    // The directory iterator promises no order; sorting makes the result the same for the same
    // files on any file system.
    std::sort(pages.begin(), pages.end(),
              [](const PageFile& a, const PageFile& b) { return a.path < b.path; });
    return pages;
}

// Deletes first, then inserts, and neither begins nor commits a transaction. After an exception
// the old rows may already be deleted, so the caller has to roll back to get them back. An empty
// list simply removes the client's pages.
void PageService::Replace(QSqlDatabase& db, int appId, const std::vector<PageFile>& pages)
{
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM pages WHERE app_id = ?"));
    remove.bindValue(0, appId);
    if (!remove.exec()) Fail(QStringLiteral("database error: %1").arg(remove.lastError().text()));
    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO pages (app_id, path, content_type, data) VALUES (?, ?, ?, ?)")))
        Fail(QStringLiteral("database error: %1").arg(insert.lastError().text()));
    for (const PageFile& p : pages) {
        insert.bindValue(0, appId);
        insert.bindValue(1, p.path);
        insert.bindValue(2, QString::fromUtf8(p.contentType));
        // An empty file is an empty value, not none.
        insert.bindValue(3, p.data.isNull() ? QByteArray("") : p.data);
        if (!insert.exec()) Fail(QStringLiteral("database error: %1").arg(insert.lastError().text()));
    }
}

// The kept statement fetches only the type and the revision; the bytes come from a second query
// inside the callback given to SharedFiles. Calls on one object must not overlap, because they
// share the statement and its bindings.
std::optional<std::pair<QByteArray, QByteArray>> PageService::Lookup(int appId, const QString& path)
{
    // A statement belongs to the connection it was made on, so it is prepared again whenever the
    // database's generation has moved on.
    if (!_Lookup || _Generation != _Db.Generation()) {
        _Generation = _Db.Generation();
        _Lookup = std::make_unique<QSqlQuery>(_Db.Connection());
        // The client's revision names the bytes: a page is read once per import for the process.
        _Lookup->prepare(QStringLiteral("SELECT p.content_type, c.revision FROM pages p JOIN clients c ON"
                                        " c.app_id = p.app_id WHERE p.app_id = ? AND p.path = ?"));
    }
    _Lookup->bindValue(0, appId);
    _Lookup->bindValue(1, path);
    if (!_Lookup->exec()) {
        // The text is taken before the reset, which destroys the query holding it. With the
        // statement gone, the next call prepares a new one.
        const QString error = _Lookup->lastError().text();
        _Lookup.reset();
        Fail(QStringLiteral("pages: ") + error);
    }
    if (!_Lookup->next()) {
        _Lookup->finish();
        return std::nullopt;
    }
    QByteArray type = _Lookup->value(0).toString().toUtf8();
    // App 245 at revision 7 gives "page/245/7/docs/a.html" for docs/a.html. A new revision makes a
    // new key, so bytes held under the old one are not served for it.
    const QByteArray key =
        "page/" + QByteArray::number(appId) + '/' + _Lookup->value(1).toByteArray() + '/' + path.toUtf8();
    // Ends the read but keeps the statement prepared; the values needed from the row must be
    // copied out before this.
    _Lookup->finish();
    QByteArray data = SharedFiles::Process().Get(key, [&] {
        QSqlQuery q(_Db.Connection());
        q.prepare(QStringLiteral("SELECT data FROM pages WHERE app_id = ? AND path = ?"));
        q.bindValue(0, appId);
        q.bindValue(1, path);
        if (!q.exec()) Fail(QStringLiteral("pages: ") + q.lastError().text());
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    });
    return std::make_pair(std::move(type), std::move(data));
}

// "/pages/245/docs/" gives app 245 and the path "docs/index.html". "/pages/245" without a closing
// slash is a 404, as are a missing or non-positive number and a path that PlainPath refuses,
// before the database is asked.
HttpReply PageService::Handle(const HttpRequest& request)
{
    if (request.method != "GET") return HttpReply::Text(QByteArrayLiteral("method not allowed\n"), 405);
    // /pages/<appId>/<path>; a folder (an empty path or one ending in "/") means its index.html.
    QStringView rest = QStringView(request.path);
    if (!rest.startsWith(RoutePrefix)) return NotFound();
    rest = rest.mid(RoutePrefix.size());
    const qsizetype slash = rest.indexOf(u'/');
    if (slash <= 0) return NotFound();
    bool ok = false;
    const int appId = rest.left(slash).toInt(&ok);
    if (!ok || appId <= 0) return NotFound();
    QString path = rest.mid(slash + 1).toString();
    if (path.isEmpty() || path.endsWith(u'/')) path += QStringLiteral("index.html");
    if (!PlainPath(path)) return NotFound();

    std::optional<std::pair<QByteArray, QByteArray>> found = _Db.Read([&] { return Lookup(appId, path); });
    if (!found) return NotFound();
    HttpReply reply;
    reply.contentType = found->first;
    reply.body = std::move(found->second);
    reply.headers.append({QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")});
    // A device may reuse its copy for a minute, so a new import can show up to 60 seconds late.
    reply.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=60")});
    return reply;
}

bool PageService::MentionsPages(const Util::XmlElement& content)
{
    struct Finder : pugi::xml_tree_walker
    {
        bool found = false;
        bool for_each(pugi::xml_node& n) override
        {
            const QByteArray token = PagesToken.latin1();
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                found = std::strstr(n.value(), token.constData()) != nullptr;
            for (pugi::xml_attribute a = n.first_attribute(); a && !found; a = a.next_attribute())
                found = std::strstr(a.value(), token.constData()) != nullptr;
            // Returning false stops the walk at the first hit.
            return !found;
        }
    } finder;
    pugi::xml_node root = content.Node();
    if (finder.for_each(root)) root.traverse(finder); // traverse skips the root itself
    return finder.found;
}

void PageService::ExpandPageLinks(Util::XmlElement content, const QString& base)
{
    // The content is a fresh copy no other handle shares, so it is written through pugixml directly.
    struct Expander : pugi::xml_tree_walker
    {
        QByteArray token, base;
        // The value with the token replaced, or an empty array when it holds none.
        QByteArray Expanded(const char* value) const
        {
            // Empty means "leave the node alone", so values without the token are not written
            // back.
            if (!std::strstr(value, token.constData())) return {};
            return QByteArray(value).replace(token, base);
        }
        bool for_each(pugi::xml_node& n) override
        {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                if (const QByteArray v = Expanded(n.value()); !v.isEmpty()) n.set_value(v.constData());
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                if (const QByteArray v = Expanded(a.value()); !v.isEmpty()) a.set_value(v.constData());
            return true;
        }
    } expander;
    expander.token = PagesToken.latin1();
    expander.base = base.toUtf8();
    pugi::xml_node root = content.Node();
    expander.for_each(root); // traverse skips the root itself
    root.traverse(expander);
}

QString PageService::PagesBase(const QString& host, int appId)
{
    return QStringLiteral("http://") + host + RoutePrefix + QString::number(appId);
}

} // namespace Tavlo::Service
