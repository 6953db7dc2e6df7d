#pragma once
// ClientFiles: GET /clients/<appId>/feeds/<file>: the files a client folder publishes beside its
// contents (the demo's news feed and forecast), as imported, so a demo runs with no internet.
#include "HttpMessage.h"

#include <functional>
#include <memory>

namespace Tavlo::Service {

struct ClientSnapshot;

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
