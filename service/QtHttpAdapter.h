#pragma once
// Between Qt HttpServer's request and response and the service's own HttpRequest and HttpReply.
#include "HttpMessage.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace Tavlo::Service {

HttpRequest FromQt(const QHttpServerRequest& request);
QHttpServerResponse ToQt(HttpReply reply);

} // namespace Tavlo::Service
