/*
 * Converts a post between its fields and XML, and formats it as a short message, a mail body or a
 * mailto address. Reading and writing XML share one table of names and members, so both directions
 * stay in agreement. The mail address is built from the plain mail body, whose line breaks and
 * special characters are encoded only at that last step.
 */
#include "Viewer/Data/CommunFeatPostData.h"

#include "Util/StringUtil.h"

#include <QTextBoundaryFinder>

namespace Tavlo::Viewer {

namespace {
struct Field
{
    const char* name;
    QString CommunFeatPostData::*member;
};
// A new field needs an entry here to travel in the XML; the order is that of the written children.
constexpr Field Fields[] = {
    {"Head", &CommunFeatPostData::Head},
    {"Title", &CommunFeatPostData::Title},
    {"Description", &CommunFeatPostData::Description},
    {"Link", &CommunFeatPostData::Link},
    {"Picture", &CommunFeatPostData::Picture},
};
const QString TweetEllipsis = QStringLiteral("...");

QByteArray mailValue(const QString& text)
{
    // Mail bodies break lines with CRLF; a lone CR or LF becomes one.
    QString crlf;
    crlf.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // Skips the LF of a CRLF pair, so "a\r\nb" keeps one break instead of getting two.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            crlf += QStringLiteral("\r\n");
        } else if (c == u'\n') {
            crlf += QStringLiteral("\r\n");
        } else {
            crlf += c;
        }
    }
    // Everything but the unreserved characters, so "+", "&", "=", "?" and "#" stay data.
    return QUrl::toPercentEncoding(crlf);
}
// All text directly inside the element (pugixml splits text around CDATA sections).
QString contentText(const Util::XmlElement& element)
{
    QString text;
    for (pugi::xml_node node = element.Node().first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += QString::fromUtf8(node.value());
    return text;
}
} // namespace

Util::XmlElement CommunFeatPostData::CreateXML() const
{
    Util::XmlElement root = Util::XmlElement::Create("PostData");
    for (const Field& field : Fields)
        root.AppendChild(field.name).SetText(this->*field.member);
    return root;
}

void CommunFeatPostData::FillByXML(const Util::XmlElement& postData)
{
    for (const Field& field : Fields) {
        const Util::XmlElement child = postData.FirstChild(field.name);
        // An empty child clears its field, unlike a missing one.
        if (!child.IsNull()) this->*field.member = contentText(child);
    }
}

QString CommunFeatPostData::CutAtGrapheme(const QString& text, int limit)
{
    if (text.size() <= limit) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(limit);
    // If a two-unit emoji straddles the limit of 136, the cut moves back to 135.
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    const qsizetype cut = std::max<qsizetype>(finder.position(), 0);
    return text.left(cut);
}

QString CommunFeatPostData::toStringTwitter() const
{
    QString tweet;
    if (!Head.isEmpty()) tweet += Head + u' ';
    if (!Link.isEmpty()) tweet += Link + u' ';
    if (!Title.isEmpty()) tweet += Title;
    // At most 136 + 3 = 139 units result; a text of exactly 140 is left whole. As the link
    // precedes the title, the title is shortened first.
    if (tweet.size() > TweetLimit) tweet = CutAtGrapheme(tweet, TweetCutTo) + TweetEllipsis;
    return tweet;
}

QString CommunFeatPostData::toStringEmail() const
{
    QString body;
    if (!Util::StringUtil::IsNullOrEmpty(Title)) body += Title + QStringLiteral("\n\n");
    if (!Util::StringUtil::IsNullOrEmpty(Description)) body += Description + QStringLiteral("\n\n");
    if (!Util::StringUtil::IsNullOrEmpty(Link)) body += Link;
    return body;
}

QUrl CommunFeatPostData::ToMailtoUrl() const
{
    const QByteArray query = "subject=" + mailValue(Head) + "&body=" + mailValue(toStringEmail());
    // The query is already percent-encoded; fromEncoded keeps its escapes instead of encoding them
    // again.
    return QUrl::fromEncoded("mailto:?" + query, QUrl::StrictMode);
}

} // namespace Tavlo::Viewer
