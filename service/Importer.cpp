/*
 * Loads a client folder into the database in two stages. Read() first takes the folder into a
 * Folder value in memory, gathering the faults of the folder check and of the page, feed and map
 * readers into one FolderFaults. Importer::Import then opens a write transaction, removes the
 * client's old rows and inserts the new ones, so a folder that Read() refuses leaves the database
 * as it was. Importer::Check runs the first stage alone. Faults travel as exceptions, mostly
 * through Fail(), and whatever is thrown inside the transaction rolls it back.
 */
#include "Importer.h"

#include "ClientFiles.h"
#include "ClientFolderCheck.h"
#include "PageService.h"

#include "Util/NumberText.h"
#include "Util/Xml.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <stdexcept>

namespace Tavlo::Service {

namespace {

// Being [[noreturn]], it can end a branch without a return or a value after it; ReadPublishedFiles
// relies on that where no content type fits.
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// An empty file gives an empty array; a file that cannot be opened throws with its path.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1: cannot read").arg(path));
    return f.readAll();
}

Util::XmlElement ReadXml(const QString& path)
{
    QString error;
    Util::XmlElement root = Util::XmlElement::Parse(ReadFile(path), &error);
    if (!root) Fail(QStringLiteral("%1: not well-formed XML (%2)").arg(path, error));
    return root;
}

// Pairs of key/value attributes from the children of a root such as <Settings> or <Strings>.
std::vector<std::pair<QString, QString>> ReadPairs(const QString& path, const char* childName)
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const Util::XmlElement& e : ReadXml(path).Children()) {
        // Children of other names are passed over, but a matching child without a key refuses the
        // file. Pairs keep the file's order and repeated keys, which the position column later
        // records.
        if (e.Name() != QLatin1String(childName)) continue;
        if (!e.HasAttribute("key"))
            Fail(QStringLiteral("%1: a %2 without key").arg(path, QLatin1String(childName)));
        pairs.emplace_back(e.Attribute("key"), e.Attribute("value"));
    }
    return pairs;
}

// JSON numbers arrive as doubles. NaN stands in for a missing or non-numeric value, so the first
// test catches both. 7.0 gives 7, while 7.5, -1 and 2147483648 are refused; the range is tested
// before the cast because converting a double that does not fit an int is undefined.
int WholeNumber(const QJsonValue& v, const QString& what)
{
    const double d = v.toDouble(std::nan(""));
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > 2147483647)
        Fail(QStringLiteral("client.json: %1 must be a whole number").arg(what));
    return int(d);
}

// A prepared statement that turns database errors into exceptions, so Import needs no result
// checks between its inserts. One object is prepared once and run for many rows.
class Statement
{
public:
    Statement(QSqlDatabase& db, const QString& sql) : _Q(db)
    {
        if (!_Q.prepare(sql)) Fail(QStringLiteral("database error: %1").arg(_Q.lastError().text()));
    }
    // Binds the arguments to the ? placeholders from left to right: the comma fold fixes the
    // order, so Run(7, "de") puts 7 at position 0 and "de" at position 1. The argument order must
    // therefore match the column list in the SQL.
    template <typename... Args> void Run(const Args&... args)
    {
        int i = 0;
        (_Q.bindValue(i++, QVariant::fromValue(args)), ...);
        if (!_Q.exec()) Fail(QStringLiteral("database error: %1").arg(_Q.lastError().text()));
        // Releases the result but keeps the statement prepared, ready for the next Run.
        _Q.finish();
    }
    // For SELECTs: Run() finishes the query at once, so a caller that wants rows binds, executes
    // and steps through them here.
    QSqlQuery& Query() { return _Q; }

private:
    QSqlQuery _Q;
};

// The files below feeds/ (news feeds, forecast fixtures), served as they are.
std::vector<FolderFile> ReadPublishedFiles(const QDir& dir)
{
    std::vector<FolderFile> files;
    const QString root = dir.filePath(QStringLiteral("feeds"));
    // The feeds folder is optional; without it there is nothing to publish.
    if (!QFileInfo(root).isDir()) return files;
    // Folders and what is neither file nor folder are listed too, so that a link is seen whatever
    // it leads to; only files are read.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        if (const QString foreign = ClientFolderCheck::ForeignEntryProblem(dir.path(), fi);
            !foreign.isEmpty())
            Fail(foreign);
        if (!fi.isFile()) continue;
        const QString full = fi.filePath();
        // Both sides are made absolute because the folder may be given as a relative path. The
        // result starts at the client folder: client/feeds/a/news.xml becomes feeds/a/news.xml,
        // and that is the name checked and stored.
        const QString path = QDir(dir.absolutePath()).relativeFilePath(QFileInfo(full).absoluteFilePath());
        if (!ClientFiles::IsPublishedPath(path))
            Fail(QStringLiteral("%1: file names below feeds/ are letters, digits and ._- only").arg(full));
        const QString ext = QFileInfo(full).suffix().toLower();
        QByteArray type;
        if (ext == u"xml" || ext == u"rss" || ext == u"atom")
            type = QByteArrayLiteral("application/xml");
        else if (ext == u"json")
            type = QByteArrayLiteral("application/json");
        else
            Fail(QStringLiteral("%1: feeds/ holds .xml, .rss, .atom and .json files").arg(full));
        // Tested before the file is read, so an oversized one is not loaded. The shift by 20 turns
        // bytes into MiB for the message.
        if (fi.size() > ClientFolderCheck::MaxFeedFileBytes)
            Fail(QStringLiteral("%1: larger than %2 MiB")
                     .arg(full)
                     .arg(ClientFolderCheck::MaxFeedFileBytes >> 20));
        files.push_back({path, type, ReadFile(full)});
    }
    return files;
}

struct Lang
{
    int id;
    QString code, name;
};
// One page of content in one language; its id is the file's base name.
struct Content
{
    int languageId;
    qint64 contentId;
    QString xml;
};
struct Media
{
    int id;
    QString type;
    QByteArray data;
};
// Everything an import writes, read before the database is touched.
struct Folder
{
    int appId = 0, minimumBuild = 0, startContentId = 0;
    QString name, defaultLanguage;
    std::vector<Lang> languages;
    std::vector<std::pair<QString, QString>> settings;
    // Language id with that language's pairs; a language without a strings file has no entry.
    std::vector<std::tuple<int, std::vector<std::pair<QString, QString>>>> strings;
    std::vector<Content> contents;
    std::vector<Media> media;
    std::vector<PageFile> pages;
    // What lies below feeds/ and maps/; both lists end up in the client_files table.
    std::vector<FolderFile> published, mapFiles;
};

Folder Read(const QString& dirPath, QStringList* warnings)
{
    Folder f;
    const QDir dir(dirPath);
    QStringList problems = ClientFolderCheck::Run(dirPath, warnings);
    // The files served as they are: their readers know their rules.
    const auto served = [&](auto read) {
        // A fault in one reader becomes a line in the list and the next reader still runs, so one
        // pass tells as much as possible. A reader stops at its first fault, so each call adds at
        // most one line.
        try {
            read();
        } catch (const std::runtime_error& e) {
            problems.append(QString::fromStdString(e.what()));
        }
    };
    served([&] { f.pages = PageService::ReadFolder(dir.path()); });
    served([&] { f.published = ReadPublishedFiles(dir); });
    served([&] { f.mapFiles = ReadClientFiles(dirPath, QStringLiteral("maps")); });
    // The exception carries the warnings too, so a caller can show them beside the problems.
    // Nothing below may move above this line, as it leans on the check having passed.
    if (!problems.isEmpty()) throw FolderFaults(problems, warnings ? *warnings : QStringList());
    // The check has passed; what follows only reads what it has seen.
    const QString clientFile = dir.filePath(QStringLiteral("client.json"));
    const QJsonObject client = QJsonDocument::fromJson(ReadFile(clientFile)).object();
    f.appId = WholeNumber(client.value(u"appId"), QStringLiteral("appId"));
    f.name = client.value(u"name").toString();
    f.defaultLanguage = client.value(u"defaultLanguage").toString();
    // May be left out, which means 0; when present it has to be a whole number like the other ids.
    f.minimumBuild = client.contains(u"minimumBuild")
                         ? WholeNumber(client.value(u"minimumBuild"), QStringLiteral("minimumBuild"))
                         : 0;
    f.startContentId = WholeNumber(client.value(u"startContentId"), QStringLiteral("startContentId"));
    for (const QJsonValue& v : client.value(u"languages").toArray()) {
        const QJsonObject o = v.toObject();
        f.languages.push_back({WholeNumber(o.value(u"id"), QStringLiteral("languages[].id")),
                               o.value(u"code").toString(), o.value(u"name").toString()});
    }

    const QString settingsFile = dir.filePath(QStringLiteral("settings.xml"));
    if (QFileInfo::exists(settingsFile)) f.settings = ReadPairs(settingsFile, "Setting");
    for (const Lang& l : f.languages) {
        const QString stringsFile = dir.filePath(QStringLiteral("strings/%1.xml").arg(l.code));
        if (QFileInfo::exists(stringsFile)) f.strings.emplace_back(l.id, ReadPairs(stringsFile, "String"));
        const QDir cdir(dir.filePath(QStringLiteral("contents/") + l.code));
        // A missing folder lists no files, so a language may come without contents.
        for (const QFileInfo& fi : cdir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            // contents/de/120.xml becomes content 120 of the language whose code is de.
            const qint64 id = fi.completeBaseName().toLongLong();
            // Stored is the parsed tree written out again, not the bytes of the file.
            f.contents.push_back({l.id, id, Util::XmlElement::Parse(ReadFile(fi.filePath())).ToString()});
        }
    }
    for (const char* sub : {"images", "media"}) {
        const QDir mdir(dir.filePath(QLatin1String(sub)));
        for (const QFileInfo& fi : mdir.entryInfoList(QDir::Files, QDir::Name)) {
            const QString ext = fi.suffix().toLower();
            // The extension decides, not the subfolder, and whatever is not listed counts as JPEG.
            // Both subfolders feed one table and so share one range of ids.
            const QString type = ext == u"png"   ? QStringLiteral("image/png")
                                 : ext == u"wav" ? QStringLiteral("audio/wav")
                                 : ext == u"ogg" ? QStringLiteral("audio/ogg")
                                 : ext == u"mp3" ? QStringLiteral("audio/mpeg")
                                                 : QStringLiteral("image/jpeg");
            f.media.push_back({fi.completeBaseName().toInt(), type, ReadFile(fi.filePath())});
        }
    }
    return f;
}

} // namespace

// On faults the warnings leave inside the FolderFaults rather than through the return value.
QStringList Importer::Check(const QString& dir)
{
    QStringList warnings;
    Read(dir, &warnings);
    return warnings;
}

int Importer::Import(const QString& dirPath, QStringList* warnings)
{
    const Folder folder = Read(dirPath, warnings);
    // These names bind by position, so they must follow the order of Folder's fields. Swapping two
    // fields of one type there would still compile and would write the values into the wrong
    // columns.
    const auto& [appId, minimumBuild, startContentId, name, defaultLanguage, languages, settings, strings,
                 contents, media, pages, published, mapFiles] = folder;

    QSqlDatabase& db = _Db.Connection();
    // Kept apart from the block below, whose handler rolls back: if the transaction cannot begin,
    // there is none to undo.
    try {
        _Db.BeginWrite();
    } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
    }
    try {
        // A new client starts at revision 1, a known one goes up by one, say from 4 to 5. It must
        // be read before the DELETE below removes the row that holds it.
        qint64 revision = 1;
        {
            Statement s(db, QStringLiteral("SELECT revision FROM clients WHERE app_id = ?"));
            s.Query().bindValue(0, appId);
            if (!s.Query().exec())
                Fail(QStringLiteral("database error: %1").arg(s.Query().lastError().text()));
            if (s.Query().next()) revision = s.Query().value(0).toLongLong() + 1;
        }
        {
            // Media ids are shared by all clients. If app 7 owns 12, importing 12.png for app 9
            // fails; app 7 itself may bring 12 again, since its own rows are left out here and
            // replaced below.
            Statement s(db, QStringLiteral("SELECT media_id, app_id FROM media WHERE app_id <> ?"));
            s.Query().bindValue(0, appId);
            if (!s.Query().exec())
                Fail(QStringLiteral("database error: %1").arg(s.Query().lastError().text()));
            QSet<int> taken;
            while (s.Query().next())
                taken.insert(s.Query().value(0).toInt());
            for (const Media& m : media)
                if (taken.contains(m.id))
                    Fail(QStringLiteral("image or media id %1 belongs to another client").arg(m.id));
        }
        // A placeholder cannot stand for a table name, so the name is put into the SQL from this
        // fixed list. Pages are not in it: PageService::Replace deals with them on the same
        // connection, inside the same transaction.
        for (const char* table :
             {"clients", "languages", "settings", "strings", "contents", "media", "client_files"})
            Statement(db, QStringLiteral("DELETE FROM %1 WHERE app_id = ?").arg(QLatin1String(table)))
                .Run(appId);
        PageService::Replace(db, appId, pages);

        Statement(db, QStringLiteral("INSERT INTO clients (app_id, name, default_language, minimum_build,"
                                     " start_content_id, revision) VALUES (?, ?, ?, ?, ?, ?)"))
            .Run(appId, name, defaultLanguage, minimumBuild, startContentId, revision);
        Statement lang(
            db,
            QStringLiteral("INSERT INTO languages (app_id, language_id, code, name) VALUES (?, ?, ?, ?)"));
        for (const Lang& l : languages)
            lang.Run(appId, l.id, l.code, l.name);
        Statement set(
            db, QStringLiteral("INSERT INTO settings (app_id, position, skey, svalue) VALUES (?, ?, ?, ?)"));
        int pos = 0;
        for (const auto& [k, v] : settings)
            set.Run(appId, pos++, k, v);
        Statement str(
            db,
            QStringLiteral(
                "INSERT INTO strings (app_id, language_id, position, skey, svalue) VALUES (?, ?, ?, ?, ?)"));
        for (const auto& [languageId, pairs] : strings) {
            // Positions count from 0 again in each language.
            pos = 0;
            for (const auto& [k, v] : pairs)
                str.Run(appId, languageId, pos++, k, v);
        }
        Statement con(db,
                      QStringLiteral(
                          "INSERT INTO contents (app_id, language_id, content_id, xml) VALUES (?, ?, ?, ?)"));
        for (const Content& c : contents)
            con.Run(appId, c.languageId, c.contentId, c.xml);
        Statement med(
            db, QStringLiteral(
                    "INSERT INTO media (media_id, app_id, content_type, etag, data) VALUES (?, ?, ?, ?, ?)"));
        for (const Media& m : media) {
            // The first 24 of SHA-1's 40 hex digits. The tag depends on the bytes alone, so a
            // picture that did not change keeps its tag through a new import and clients' copies
            // stay valid.
            const QString etag = QString::fromLatin1(
                QCryptographicHash::hash(m.data, QCryptographicHash::Sha1).toHex().left(24));
            med.Run(m.id, appId, m.type, etag, m.data);
        }
        InsertClientFiles(db, appId, published);
        InsertClientFiles(db, appId, mapFiles);
        // Inside the try block, so a failed commit is rolled back as well.
        if (!db.commit()) Fail(QStringLiteral("database error: %1").arg(db.lastError().text()));
    } catch (...) {
        // Undoes the deletes too, which brings the client's former rows back; the bare throw then
        // passes the exception on with its own type.
        db.rollback();
        throw;
    }
    return appId;
}

} // namespace Tavlo::Service
