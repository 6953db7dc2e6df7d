#pragma once
// NewsFeed: reads RSS (0.9x, 1.0, 2.0) and Atom (0.3, 1.0) feeds into news items and writes them as
// the "RSSNews" children of an "RSS" element. What a feed says is outside input: descriptions keep
// only a few harmless tags (p, br, b, i, em, strong, and a with a web address), pictures and links
// must be http or https once resolved, and every element is written through the XML layer.
//
// The text is decoded from its byte-order mark, else its XML declaration, else the HTTP charset
// (common labels mapped as browsers map them: ISO-8859-1 is read as windows-1252), else UTF-8, else
// windows-1252. Elements are matched by namespace, relative addresses follow xml:base and then the
// feed's own address. A stray "<" or "&" in the text is read as a character. Elements nested deeper
// than MaxDepth are dropped (and traced), in the XML as in the HTML of a description.
#include "Util/Xml.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

namespace Tavlo::Service::NewsFeed {

// Levels of elements below an item's field (and of HTML tags inside a description) that are read.
inline constexpr int MaxDepth = 64;

struct Item
{
    QString title;       // plain text
    QString link;        // after xml:base, maybe still relative; checked when written
    QString image;       // the item's picture, likewise
    QString description; // sanitised HTML; its links are web addresses or relative ones
    QDateTime published; // invalid when the feed gives none we can read
};

// Items newest first (document order when some have no date); nullopt with *error set for a text
// that is no RSS or Atom feed. contentType is the HTTP Content-Type of the answer, if any.
std::optional<std::vector<Item>> Parse(const QByteArray& bytes, QString* error,
                                       const QByteArray& contentType = {});

// The feed's bytes as text (see above for the order in which the encoding is found).
QString DecodeText(const QByteArray& bytes, const QByteArray& contentType = {});

// A date of a feed: RFC 822/1123 (with or without weekday, any zone form) or ISO 8601; invalid
// when it is neither.
QDateTime ParseDate(const QString& text);

// HTML reduced to the allowed tags; scripts, styles and their content, embedded objects, pictures,
// comments and every attribute but a safe "href" are gone. Entities are decoded and the text
// escaped again. Links resolve against base; those without a scheme stay relative. *firstPicture,
// when given, gets the first picture's address (resolved likewise, web or relative ones only).
QString SanitizeHtml(const QString& html, const QUrl& base = {}, QString* firstPicture = nullptr);
// HTML to its text alone.
QString PlainText(const QString& html);
// The address when it is an absolute http or https one; empty otherwise.
QString WebAddress(const QString& address);

// The address resolved against the feed's own (relative addresses are the feed's business) when
// the result is an http or https address; empty otherwise.
QString ResolvedWebAddress(const QString& address, const QUrl& feedUrl);

// Appends one "RSSNews" per item, at most maxItems; pictures and links that are no http or https
// address once resolved against feedUrl are left out, and so are such links in descriptions.
void Write(Util::XmlElement rss, const std::vector<Item>& items, int maxItems, const QUrl& feedUrl);

} // namespace Tavlo::Service::NewsFeed
