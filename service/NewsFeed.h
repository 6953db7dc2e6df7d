#pragma once
// NewsFeed: reads RSS 2.0 and Atom feeds into news items and writes them as the "RSSNews" children
// of an "RSS" element. What a feed says is outside input: descriptions keep only a few harmless
// tags (p, br, b, i, em, strong, and a with an http or https address), pictures and links must be
// http or https, and every element is written through the XML layer.
#include "Util/Xml.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace Tavlo::Service::NewsFeed {

struct Item
{
    QString title;       // plain text
    QString link;        // as the feed writes it; checked when written
    QString image;       // the item's picture, likewise
    QString description; // sanitised HTML
    QDateTime published; // invalid when the feed gives none we can read
};

// Items newest first (document order when some have no date); nullopt with *error set for a text
// that is no RSS 2.0 or Atom feed.
std::optional<std::vector<Item>> Parse(const QByteArray& xml, QString* error);

// HTML reduced to the allowed tags; scripts, styles and their content, pictures, comments and every
// attribute but a safe "href" are gone. Entities are decoded and the text escaped again.
QString SanitizeHtml(const QString& html);
// HTML to its text alone.
QString PlainText(const QString& html);
// The address when it is an absolute http or https one; empty otherwise.
QString WebAddress(const QString& address);

// The address resolved against the feed's own (relative addresses are the feed's business) when
// the result is an http or https address; empty otherwise.
QString ResolvedWebAddress(const QString& address, const QUrl& feedUrl);

// Appends one "RSSNews" per item, at most maxItems; pictures and links that are no http or https
// address once resolved against feedUrl are left out.
void Write(Util::XmlElement rss, const std::vector<Item>& items, int maxItems, const QUrl& feedUrl);

} // namespace Tavlo::Service::NewsFeed
