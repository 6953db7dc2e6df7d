#pragma once
// ClientFiles: files of a client folder that the service hands out as they are (the map tiles
// below maps/), read at import into the client_files table.
#include <QByteArray>
#include <QString>
#include <vector>

class QSqlDatabase;

namespace Tavlo::Service {

struct ClientFile
{
    QString path; // relative to the client folder, '/'-separated: "maps/road/1202.png"
    QByteArray contentType;
    QByteArray data;
};

// Every file below dir/sub; throws std::runtime_error for a name that is not plain
// (letters, digits, '-', '_' and one dot before the extension) or an unknown type.
std::vector<ClientFile> ReadClientFiles(const QString& dir, const QString& sub);
// Inside the importer's transaction; the client's earlier files are gone by then.
void InsertClientFiles(QSqlDatabase& db, int appId, const std::vector<ClientFile>& files);

} // namespace Tavlo::Service
