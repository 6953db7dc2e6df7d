#pragma once
// ClientFiles: files of a client folder that the service hands out as they are, read at import
// into the client_files table: the news feeds and forecast fixtures below feeds/ (served at
// GET /clients/<appId>/feeds/<file> from the client's snapshot) and the map tiles below maps/
// (served by MapFiles), so a demo runs with no internet.
#include "HttpMessage.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSqlDatabase;

namespace Tavlo::Service {

struct ClientSnapshot;

// A file of a client folder as read at import.
struct FolderFile
{
    QString path; // relative to the client folder, '/'-separated: "maps/road/1202.png"
    QByteArray contentType;
    QByteArray data;
};

// Every file below dir/sub; throws std::runtime_error for a link, a name that is not plain
// (letters, digits, '-', '_' and one dot before the extension) or an unknown type.
std::vector<FolderFile> ReadClientFiles(const QString& dir, const QString& sub);
// Inside the importer's transaction; the client's earlier files are gone by then.
void InsertClientFiles(QSqlDatabase& db, int appId, const std::vector<FolderFile>& files);

class ClientFiles
{
public:
    static constexpr char PathPrefix[] = "/clients/";
    // The client's snapshot by app id (nullptr for none); may throw on a storage failure.
    using Lookup = std::function<std::shared_ptr<const ClientSnapshot>(int appId)>;

    explicit ClientFiles(Lookup lookup) : _Lookup(std::move(lookup)) {}

    HttpReply Handle(const HttpRequest& request) const;

    // Whether a path below a client folder may be published: "feeds/" and plain names only.
    static bool IsPublishedPath(const QString& relativePath);

private:
    Lookup _Lookup;
};

} // namespace Tavlo::Service
