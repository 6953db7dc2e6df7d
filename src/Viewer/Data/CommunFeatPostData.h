#pragma once
// CommunFeatPostData: what the share bar hands to the posting screens and the mail program: the
// channel's title and address from the app settings, the screen's headline and text, a picture.
// Travels inside a sub-content as <PostData><Head/><Title/><Description/><Link/><Picture/></PostData>.
#include "Util/Xml.h"

#include <QString>
#include <QUrl>

namespace Tavlo::Viewer {

struct CommunFeatPostData
{
    QString Head;
    QString Title;
    QString Description;
    QString Link;
    QString Picture;

    static constexpr int TweetLimit = 140; // UTF-16 units
    static constexpr int TweetCutTo = 136; // at most this many units are kept before "..."

    Util::XmlElement CreateXML() const;
    // Takes each of the five children that the element has; fields without a child stay as they are.
    void FillByXML(const Util::XmlElement& postData);

    // Head, Link and Title, blank-separated; a text over 140 units keeps its first 136 units or
    // fewer (never half a character or a letter without its accents) and gets "...".
    QString toStringTwitter() const;
    // Title, Description and Link, each followed by a blank line except the last; blank fields are
    // left out.
    QString toStringEmail() const;
    // "mailto:" without recipient, subject = Head, body = the mail text with CRLF line breaks. Every
    // value is percent-encoded here ("+" as %2B, blanks as %20), so no mail program reads a "+" as a
    // blank and no value can add a header of its own.
    QUrl ToMailtoUrl() const;

    // The first `limit` UTF-16 units or fewer, ending on a grapheme boundary.
    static QString CutAtGrapheme(const QString& text, int limit);

    bool operator==(const CommunFeatPostData&) const = default;
};

} // namespace Tavlo::Viewer
