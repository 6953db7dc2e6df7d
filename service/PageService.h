#pragma once
// PageService: a client's static web pages (the client folder's pages/, any depth) at
// /pages/<appId>/<path>, so the app's in-app web screens have pages to show. Only files imported
// from that folder are served, by their exact path; a folder address serves its index.html and is
// never listed. Contents name the pages through the token PagesToken, which each answer replaces
// by the pages' address as the device reached the service.
#include "HttpMessage.h"
#include "Util/Xml.h"

#include <QSqlQuery>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlDatabase;

namespace Tavlo::Service {

class Database;

struct PageFile
{
    QString path; // relative to pages/, "/"-separated, checked
    QByteArray contentType;
    QByteArray data;
};

class PageService
{
public:
    static constexpr QLatin1StringView PagesToken{"{PagesURL}"};
    static constexpr QLatin1StringView RoutePrefix{"/pages/"};

    explicit PageService(Database& db);
    ~PageService();
    HttpReply Handle(const HttpRequest& request);

    // Every file below dir/pages (none when there is no such folder). Throws std::runtime_error
    // naming the file for a link, an unreadable file or a name that is not a plain path segment.
    static std::vector<PageFile> ReadFolder(const QString& clientDir);
    // Replaces the client's pages; runs inside the import's transaction. Throws on failure.
    static void Replace(QSqlDatabase& db, int appId, const std::vector<PageFile>& pages);

    // Whether the content names pages through the token, and the content with every token replaced
    // by base ("https://host/pages/245") in attribute values and texts (changed in place: pass a copy).
    static bool MentionsPages(const Util::XmlElement& content);
    static void ExpandPageLinks(Util::XmlElement content, const QString& base);
    static QString PagesBase(const QString& origin, int appId);

private:
    // The page's type and bytes; nullopt when there is no such page. Throws on database failure.
    std::optional<std::pair<QByteArray, QByteArray>> Lookup(int appId, const QString& path);

    Database& _Db;
    std::unique_ptr<QSqlQuery> _Lookup;
    quint64 _Generation = 0;
};

} // namespace Tavlo::Service
