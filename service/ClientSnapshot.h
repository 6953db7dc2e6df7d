#pragma once
// ClientSnapshot: one client's published data at one revision, read whole from the database and
// shared read-only by the requests until an import makes a new revision.
#include "Util/Xml.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Tavlo::Service {

struct Language
{
    int id = 0;
    QString code;
    QString name;
};

struct GeoPoint
{
    double lat = 0;
    double lon = 0;
};

// A file a client folder publishes (feeds/...), as imported.
struct ClientFile
{
    QByteArray contentType;
    QByteArray data;
};

using KeyValueList = std::vector<std::pair<QString, QString>>;

struct ClientSnapshot
{
    int appId = 0;
    qint64 revision = 0;
    QString name;
    int defaultLanguageId = 0;
    int minimumBuild = 0;
    int startContentId = 0;
    std::vector<Language> languages;
    KeyValueList settings;
    QHash<int, KeyValueList> strings;         // by language id
    QHash<qint64, Util::XmlElement> contents; // by ContentKey(language, content)
    QHash<qint64, GeoPoint> locations;        // by ContentKey(language, content)
    QSet<qint64> withGeoButtons;              // contents holding a "GeoListButton"
    QSet<qint64> withCouponButtons;           // contents holding a "CouponListButton"
    QSet<qint64> withPageLinks;               // contents naming the client's pages (PageService)
    QSet<qint64> couponIds;                   // the "contentId" of every "CouponListButton"
    QSet<qint64> withFeeds;                   // contents naming a weather place or a news feed
    QHash<QString, ClientFile> files;         // by path in the client folder ("feeds/news.xml")

    static qint64 ContentKey(int languageId, qint64 contentId)
    {
        return (qint64(languageId) << 40) ^ contentId;
    }

    bool HasLanguage(int id) const;
    // The language's tag ("de"); empty for an unknown id.
    QString LanguageCode(int id) const;
    // The key of the content in that language, else in the default language; -1 when neither exists.
    qint64 ResolveKey(int languageId, qint64 contentId) const;
    // The content in that language, else in the default language; empty when the client has neither.
    Util::XmlElement Content(int languageId, qint64 contentId) const;
    std::optional<GeoPoint> Location(int languageId, qint64 contentId) const;
    // The language of the preferred list the client offers ("de-AT" matches "de"), else the default.
    int ChooseLanguage(const QStringList& preferred) const;

    // The first "Map" element whose first "Location" child has "lat" and "long".
    static std::optional<GeoPoint> FindLocation(const Util::XmlElement& content);
    // Whether an element of that name stands anywhere below the content.
    static bool Holds(const Util::XmlElement& content, const char* elementName);
    // Adds the whole "contentId" of each "CouponListButton" below the content.
    static void CollectCouponIds(const Util::XmlElement& content, QSet<qint64>& ids);
};

} // namespace Tavlo::Service
