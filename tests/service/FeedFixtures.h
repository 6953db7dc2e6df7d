/*
 * Holds sample feed bodies as shared inline constants: a JSON forecast, an RSS and an Atom
 * document, and a JSON error reply.
 */
#pragma once
// Feed answers the feed tests read.
#include <QByteArray>

namespace FeedFixtures {
// The daily arrays run in parallel and start a day before the current time, so 2026-12-24 is index
// 1, with code 1, high 0.8 and low -7.1.
inline const QByteArray Forecast = R"F({
 "current_units": {"temperature_2m": "°C", "wind_speed_10m": "km/h"},
 "current": {"time": "2026-12-24T10:00", "temperature_2m": -3.4, "relative_humidity_2m": 62,
             "weather_code": 1, "wind_speed_10m": 11.9, "wind_direction_10m": 305},
 "daily": {"time": ["2026-12-23", "2026-12-24", "2026-12-25"], "weather_code": [3, 1, 999],
           "temperature_2m_max": [1, 0.8, -1.2], "temperature_2m_min": [-5, -7.1, -0.4]}})F";
// The F delimiter is needed: the text holds a parenthesis followed by a quote, which would end a
// plain raw string. The older item comes first, and the second thumbnail has no host.
inline const QByteArray Rss = R"F(<?xml version="1.0"?>
<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/"><channel><title>T</title>
<item><title>Älter &amp; gut</title><link>javascript:alert(1)</link><pubDate>Mon, 14 Dec 2026 08:00:00 +0100</pubDate>
 <description>&lt;p&gt;Hallo&lt;script&gt;x()&lt;/script&gt;&lt;style&gt;p{}&lt;/style&gt;&lt;img src="http://x.test/i.png"&gt;
 &lt;a href="javascript:steal()"&gt;hier&lt;/a&gt;&lt;/p&gt;</description>
 <enclosure url="file:///etc/passwd" type="image/jpeg"/></item>
<item><title>Neu</title><link>https://x.test/neu</link><pubDate>Tue, 22 Dec 2026 09:00:00 +0100</pubDate>
 <description><![CDATA[<b>fett</b>]]></description><media:thumbnail url="/bilder/neu.jpg"/></item>
</channel></rss>)F";
// The self link precedes the alternate one, so link order matters; the second entry has neither
// date nor link.
inline const QByteArray Atom = R"F(<feed xmlns="http://www.w3.org/2005/Atom">
<entry><title type="html">&lt;b&gt;Fondue&lt;/b&gt; am Freitag</title><updated>2026-12-18T17:30:00+01:00</updated>
 <link rel="self" href="https://x.test/self"/><link rel="alternate" href="https://x.test/fondue"/>
 <link rel="enclosure" type="image/jpeg" href="https://x.test/fondue.jpg"/>
 <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><p>Mit <strong>Bergkäse</strong></p><img src="x"/></div></content></entry>
<entry><title>Text</title><summary>a &lt; b</summary></entry></feed>)F";
// Well-formed JSON, but without current or daily values.
inline const QByteArray NoData = R"F({"error": true, "reason": "bad latitude"})F";
} // namespace FeedFixtures
