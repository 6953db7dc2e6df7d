// The news feed reader: a feed's bytes read into items and written as the service sends them. A
// first line "Content-Type: ..." is taken as the HTTP header, so the encoding rules are reached.
#include "NewsFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray contentType;
    if (bytes.startsWith("Content-Type: ")) {
        const qsizetype end = bytes.indexOf('\n');
        contentType = bytes.mid(14, end < 0 ? -1 : end - 14);
        bytes = end < 0 ? QByteArray() : bytes.mid(end + 1);
    }
    QString error;
    if (const auto items = Tavlo::Service::NewsFeed::Parse(bytes, &error, contentType)) {
        auto rss = Tavlo::Util::XmlElement::Create("RSS");
        Tavlo::Service::NewsFeed::Write(rss, *items, 20,
                                        QUrl(QStringLiteral("http://feeds.test/a/news.xml")));
        (void)rss.ToUtf8();
    }
    return 0;
}
