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
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <stdexcept>

namespace Tavlo::Service {

namespace {

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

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
        if (e.Name() != QLatin1String(childName)) continue;
        if (!e.HasAttribute("key"))
            Fail(QStringLiteral("%1: a %2 without key").arg(path, QLatin1String(childName)));
        pairs.emplace_back(e.Attribute("key"), e.Attribute("value"));
    }
    return pairs;
}

int WholeNumber(const QJsonValue& v, const QString& what)
{
    const double d = v.toDouble(std::nan(""));
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > 2147483647)
        Fail(QStringLiteral("client.json: %1 must be a whole number").arg(what));
    return int(d);
}

class Statement
{
public:
    Statement(QSqlDatabase& db, const QString& sql) : _Q(db)
    {
        if (!_Q.prepare(sql)) Fail(QStringLiteral("database error: %1").arg(_Q.lastError().text()));
    }
    template <typename... Args> void Run(const Args&... args)
    {
        int i = 0;
        (_Q.bindValue(i++, QVariant::fromValue(args)), ...);
        if (!_Q.exec()) Fail(QStringLiteral("database error: %1").arg(_Q.lastError().text()));
        _Q.finish();
    }
    QSqlQuery& Query() { return _Q; }

private:
    QSqlQuery _Q;
};

// The files below feeds/ (news feeds, forecast fixtures), served as they are.
std::vector<FolderFile> ReadPublishedFiles(const QDir& dir)
{
    std::vector<FolderFile> files;
    const QString root = dir.filePath(QStringLiteral("feeds"));
    if (!QFileInfo(root).isDir()) return files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString full = it.next();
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
        files.push_back({path, type, ReadFile(full)});
    }
    return files;
}

} // namespace

int Importer::Import(const QString& dirPath)
{
    const QDir dir(dirPath);
    const QString clientFile = dir.filePath(QStringLiteral("client.json"));
    QJsonParseError jsonError;
    const QJsonDocument json = QJsonDocument::fromJson(ReadFile(clientFile), &jsonError);
    if (!json.isObject())
        Fail(QStringLiteral("%1: not a JSON object (%2)").arg(clientFile, jsonError.errorString()));
    const QJsonObject client = json.object();
    const int appId = WholeNumber(client.value(u"appId"), QStringLiteral("appId"));
    const QString name = client.value(u"name").toString();
    const QString defaultLanguage = client.value(u"defaultLanguage").toString();
    const int minimumBuild = client.contains(u"minimumBuild")
                                 ? WholeNumber(client.value(u"minimumBuild"), QStringLiteral("minimumBuild"))
                                 : 0;
    const int startContentId = WholeNumber(client.value(u"startContentId"), QStringLiteral("startContentId"));

    struct Lang
    {
        int id;
        QString code, name;
    };
    std::vector<Lang> languages;
    bool hasDefault = false;
    for (const QJsonValue& v : client.value(u"languages").toArray()) {
        const QJsonObject o = v.toObject();
        Lang l{WholeNumber(o.value(u"id"), QStringLiteral("languages[].id")), o.value(u"code").toString(),
               o.value(u"name").toString()};
        // The code names a folder and a file below; keep it to plain language tags.
        static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$"));
        if (!tag.match(l.code).hasMatch())
            Fail(QStringLiteral("client.json: language code \"%1\" is not a language tag").arg(l.code));
        hasDefault = hasDefault || l.code.compare(defaultLanguage, Qt::CaseInsensitive) == 0;
        languages.push_back(l);
    }
    if (!hasDefault)
        Fail(QStringLiteral("client.json: defaultLanguage \"%1\" is not among the languages")
                 .arg(defaultLanguage));

    // Read everything first, so a bad file leaves the database untouched.
    const QString settingsFile = dir.filePath(QStringLiteral("settings.xml"));
    const auto settings = QFileInfo::exists(settingsFile) ? ReadPairs(settingsFile, "Setting")
                                                          : std::vector<std::pair<QString, QString>>{};
    struct Content
    {
        int languageId;
        qint64 contentId;
        QString xml;
    };
    std::vector<Content> contents;
    ClientFolderCheck check;
    std::vector<std::tuple<int, std::vector<std::pair<QString, QString>>>> strings;
    for (const Lang& l : languages) {
        const QString stringsFile = dir.filePath(QStringLiteral("strings/%1.xml").arg(l.code));
        if (QFileInfo::exists(stringsFile)) strings.emplace_back(l.id, ReadPairs(stringsFile, "String"));
        const QDir cdir(dir.filePath(QStringLiteral("contents/") + l.code));
        for (const QFileInfo& fi : cdir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            bool ok = false;
            const qint64 id = fi.completeBaseName().toLongLong(&ok);
            if (!ok || id <= 0)
                Fail(QStringLiteral("%1: the file name must be the content id").arg(fi.filePath()));
            const QByteArray bytes = ReadFile(fi.filePath());
            check.AddContent(fi.filePath(), id, bytes, l.code);
            contents.push_back({l.id, id, Util::XmlElement::Parse(bytes).ToString()});
        }
    }
    struct Media
    {
        int id;
        QString type;
        QByteArray data;
    };
    std::vector<Media> media;
    const QMimeDatabase mimes;
    for (const char* sub : {"images", "media"}) {
        const QDir mdir(dir.filePath(QLatin1String(sub)));
        for (const QFileInfo& fi : mdir.entryInfoList(QDir::Files, QDir::Name)) {
            bool ok = false;
            const int id = fi.completeBaseName().toInt(&ok);
            if (!ok || id <= 0)
                Fail(QStringLiteral("%1: the file name must be the image or media id").arg(fi.filePath()));
            const QString ext = fi.suffix().toLower();
            QString type;
            if (ext == u"png")
                type = QStringLiteral("image/png");
            else if (ext == u"jpg" || ext == u"jpeg")
                type = QStringLiteral("image/jpeg");
            else if (ext == u"wav")
                type = QStringLiteral("audio/wav");
            else if (ext == u"ogg")
                type = QStringLiteral("audio/ogg");
            else if (ext == u"mp3")
                type = QStringLiteral("audio/mpeg");
            else
                Fail(QStringLiteral("%1: unsupported file type").arg(fi.filePath()));
            for (const Media& m : media)
                if (m.id == id) Fail(QStringLiteral("%1: id %2 is used twice").arg(fi.filePath()).arg(id));
            media.push_back({id, type, ReadFile(fi.filePath())});
            ClientFolderCheck::CheckMedia(fi.filePath(), type, media.back().data);
        }
    }
    check.CheckStructure(clientFile, ReadFile(clientFile), startContentId, defaultLanguage);

    const std::vector<PageFile> pages = PageService::ReadFolder(dir.path());
    const auto published = ReadPublishedFiles(dir);

    const std::vector<FolderFile> mapFiles = ReadClientFiles(dirPath, QStringLiteral("maps"));

    QSqlDatabase& db = _Db.Connection();
    if (!db.transaction()) Fail(QStringLiteral("database error: %1").arg(db.lastError().text()));
    try {
        qint64 revision = 1;
        {
            Statement s(db, QStringLiteral("SELECT revision FROM clients WHERE app_id = ?"));
            s.Query().bindValue(0, appId);
            if (!s.Query().exec())
                Fail(QStringLiteral("database error: %1").arg(s.Query().lastError().text()));
            if (s.Query().next()) revision = s.Query().value(0).toLongLong() + 1;
        }
        {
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
            const QString etag = QString::fromLatin1(
                QCryptographicHash::hash(m.data, QCryptographicHash::Sha1).toHex().left(24));
            med.Run(m.id, appId, m.type, etag, m.data);
        }
        InsertClientFiles(db, appId, published);
        InsertClientFiles(db, appId, mapFiles);
        if (!db.commit()) Fail(QStringLiteral("database error: %1").arg(db.lastError().text()));
    } catch (...) {
        db.rollback();
        throw;
    }
    return appId;
}

} // namespace Tavlo::Service
