#pragma once
// MapFiles: the client's own map imagery, for apps that run without an outside map service.
//   GET /Maps/<appId>/Imagery/Metadata/<Road|AerialWithLabels>  the imagery metadata answer (JSON)
//       naming the tile address /Maps/<appId>/Tiles/<style>/{quadkey}.png and the zoom range held
//   GET /Maps/<appId>/Tiles/<style>/<quadkey>.png               one tile
// Tiles come from the folder's maps/<style>/<quadkey>.png. The query (the map key) is not read.
#include "HttpMessage.h"

namespace Tavlo::Service {

class Database;

class MapFiles
{
public:
    explicit MapFiles(Database& db) : _Db(db) {}

    // `origin` ("scheme://host[:port]", as the client reaches the service) starts the tile address.
    HttpReply Handle(const HttpRequest& request, const QString& origin);

private:
    HttpReply Answer(const HttpRequest& request, const QString& origin);

    Database& _Db;
};

} // namespace Tavlo::Service
