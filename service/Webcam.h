#pragma once
// Webcam: live pictures for a client's webcam gallery. A stored picture whose id the client lists in
// its setting "WebcamImageIds" (ids separated by commas) is answered here instead of by the image
// service: the picture with the current time drawn into it, never to be cached, so every load shows
// the camera as it is now. The query keys are those of the image service (id, the crop, width and
// height); anything else in the query is ignored.
#include "HttpMessage.h"
#include "Store.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace Tavlo::Service {

class Webcam
{
public:
    static constexpr char IdsSetting[] = "WebcamImageIds";
    static constexpr int DefaultBound = 1024;
    static constexpr int MaxSide = 4096;

    explicit Webcam(Store& store, std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // The answer when the request names a webcam picture; none when it is for the image service.
    std::optional<HttpReply> Answer(const HttpRequest& request);

private:
    bool IsWebcam(int id);

    struct Known
    {
        int appId = 0;
        std::weak_ptr<const ClientSnapshot> client;
        bool webcam = false;
    };
    Store& _Store;
    std::function<QDateTime()> _Now;
    QHash<int, Known> _Known; // picture id -> what its client's settings said
};

} // namespace Tavlo::Service
