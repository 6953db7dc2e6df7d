// The image service's parameters: the first line is the query, the lines after it are headers
// (Range, If-None-Match, ...), against the test client's pictures in memory.
#include "../ServiceFixture.h"
#include "ImageService.h"

using namespace Tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ServiceFixture& fixture = Fuzz::ServiceFixture::Instance();
    static Service::ImageService images(fixture.store);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> lines = bytes.split('\n');
    Service::HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/Image.ashx");
    request.query = QUrlQuery(QString::fromUtf8(lines.value(0)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    (void)images.Handle(request);
    return 0;
}
