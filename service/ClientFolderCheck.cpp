/*
 * Validates a client folder and gathers what it finds instead of stopping at the first fault. A
 * run reads client.json, then pictures and sounds, the page list and the contents, and last checks
 * cross references, string tables and settings; each step fills members that later steps look up.
 * Faults go to the problem list, and what the app merely ignores or shows otherwise goes to the
 * warnings, with line and column where a position is known. The static helpers for links,
 * positions and media decoding need no Checker.
 */
#include "ClientFolderCheck.h"

#include "ServiceAccess/Vocabulary/Vocabulary.h"
#include "Util/BuiltInTexts.h"
#include "Util/StreamDuration.h"
#include "Util/UrlSchemes.h"
#include "Util/Xml.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <cmath>
#include <cstring>
#include <map>
#include <pugixml.hpp>

namespace Tavlo::Service {

namespace {

namespace V = ServiceAccess::Vocabulary;

// An element a content (or a map button) shows.
bool IsControl(const QString& tag)
{
    const V::Element* e = V::FindElement(tag);
    return e && e->control;
}

// Takes any range whose rows have a name, so that the attribute tables of the vocabulary can be
// handed to Hint and Nearest as plain lists.
QStringList Names(auto rows)
{
    QStringList names;
    for (const auto& row : rows)
        names.append(QString::fromLatin1(row.name));
    return names;
}

QStringList ControlNames()
{
    QStringList names;
    for (const V::Element& e : V::Elements())
        if (e.control) names.append(QString::fromLatin1(e.name));
    return names;
}

// "; did you mean X?" when a known name is close to a misspelt one, else nothing.
QString Hint(const QString& name, const QStringList& known, const QString& before = QString(),
             const QString& after = QString())
{
    // With no near name the result is empty, so callers append it to their message without a test.
    // before and after are put around the name, for quotes or angle brackets.
    const QString near = V::Nearest(name, known);
    return near.isEmpty() ? QString() : QStringLiteral("; did you mean %1%2%3?").arg(before, near, after);
}

// Placeholders a string must carry when the client gives it.
const QHash<QString, QStringList> Placeholders{{u"Label_Coupon_ValidFromTo"_qs, {u"{0}"_qs, u"{1}"_qs}},
                                               {u"Label_Coupon_ValidUntil"_qs, {u"{0}"_qs}},
                                               {u"Label_Quiz_ResultText"_qs, {u"{0}"_qs, u"{1}"_qs}}};
// Controls that stop the screen from scrolling when they are the last one added.
const QSet<QString> NoScrollControls{u"Gallery"_qs, u"WebcamGallery"_qs, u"Map"_qs, u"Web"_qs};
// Longer than a phone shows above a full-height control.
constexpr qsizetype LongTextCharacters = 300;
// The app starts background music once more than this much of it has arrived.
constexpr double MusicBufferSeconds = 20;

QString Name(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.name());
}

QString Attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

bool Has(const pugi::xml_node& node, const char* name)
{
    return !node.attribute(name).empty();
}

// Searches the text instead of matching it whole, so a pattern that must cover everything brings
// its own ^ and $. The date check of CouponDetail leaves them off and finds a date inside longer
// text too.
bool Matches(const char* pattern, const QString& text)
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

// The app reads a flag as on when it says "true" in any letter case.
bool IsFlag(const QString& value)
{
    return value.compare(u"true", Qt::CaseInsensitive) == 0 ||
           value.compare(u"false", Qt::CaseInsensitive) == 0;
}

// A colour as the app reads it: hexadecimal after "0x" or decimal, blanks around it allowed.
bool IsColour(const QString& value)
{
    // "0xFF3300" leaves six digits after the prefix and passes; nine digits would not fit 32 bits
    // and fail. The decimal form has the same upper bound, 4294967295. A decimal number too long
    // even for 64 bits converts to 0, which is below the bound, so ok has to be asked as well.
    const QString text = value.trimmed();
    bool ok = false;
    if (text.startsWith(u"0x")) {
        const QString digits = text.mid(2);
        return digits.size() <= 8 && Matches("^[0-9A-Fa-f]+$", digits);
    }
    return Matches("^[0-9]+$", text) && text.toULongLong(&ok) <= 0xFFFFFFFFull && ok;
}

// Returns the error text, empty on success; bytes is left as it was when the file cannot be
// opened.
QString ReadBytes(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read");
    *bytes = f.readAll();
    return {};
}

// Holds the state of one run. The lists and tables only grow, so a second folder, or the same one
// again, needs a new Checker.
class Checker
{
public:
    explicit Checker(const QString& dir) : _Dir(dir) {}

    // The order matters. Client supplies the languages, the start content and the default
    // language; Media must come before Contents and Settings, because ImageRef looks pictures up
    // in _Images and needs their sizes for crops.
    QStringList Run()
    {
        const bool clientOk = Client();
        Media(QStringLiteral("images"), {u"png"_qs, u"jpg"_qs, u"jpeg"_qs}, _Images);
        Media(QStringLiteral("media"), {u"wav"_qs, u"ogg"_qs, u"mp3"_qs}, _Sounds);
        // A broken client.json does not hide the rest: its languages are then the folders below
        // contents/.
        if (!clientOk && _Codes.isEmpty())
            _Codes = QDir(File(QStringLiteral("contents")))
                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Needed before the contents are read, since PageLinks looks each link up in _Pages.
        ListPages();
        for (const QString& code : _Codes)
            Contents(code);
        // Runs once all languages are read: a button in the first language may lead to a content
        // that exists only in the last.
        Structure(clientOk);
        for (const QString& code : _Codes)
            Strings(code);
        Settings();
        return _Problems;
    }
    const QStringList& Warnings() const { return _Warnings; }

private:
    // root is only a handle into the tree that doc owns, so the two stay together. Copies of a
    // Content share the tree, and Structure still reads root after Contents has finished.
    struct Content
    {
        QString file; // as reported
        QByteArray xml;
        std::shared_ptr<pugi::xml_document> doc;
        pugi::xml_node root;
    };
    struct Item
    {
        QString path;
        QByteArray data;
        QSize size; // pictures
        // Set when the file is there but is a link or does not decode. References to it then raise
        // no second problem, and crops are not measured against it, as its size is unknown.
        bool broken = false;
    };

    QString File(const QString& relative) const { return _Dir.filePath(relative); }
    void Fail(const QString& where, const QString& message)
    {
        _Problems.append(where + QStringLiteral(": ") + message);
    }
    void Warn(const QString& where, const QString& message)
    {
        _Warnings.append(where + QStringLiteral(": warning: ") + message);
    }
    // Whether a file is the folder's own, else a problem (once for a linked folder of many files).
    bool Own(const QString& file)
    {
        // The problem names the link, not the file reached through it, so files below one linked
        // folder give the same text and the list takes it once. The search covers the whole
        // problem list, which keeps this true across calls.
        const QString problem = ClientFolderCheck::ForeignEntryProblem(_Dir.path(), QFileInfo(file));
        if (!problem.isEmpty() && !_Problems.contains(problem)) _Problems.append(problem);
        return problem.isEmpty();
    }
    // text must be the very bytes the node was parsed from, because the offset counts into them.
    // For an element pugixml gives the offset of its name, so a root at the very start of a file
    // is reported as 1:2. Where it has no offset it gives -1, which Position clamps to the start.
    static QString At(const QString& file, const QByteArray& text, const pugi::xml_node& node)
    {
        return file + u':' + ClientFolderCheck::Position(text, node.offset_debug());
    }

    // Parses an XML file; a problem (with its position) when it is not well-formed.
    std::shared_ptr<pugi::xml_document> Parse(const QString& file, const QByteArray& bytes)
    {
        // load_buffer parses a copy, so the caller's bytes stay as they were and can be used for
        // positions. On failure the problem is already recorded, and the caller only has to skip
        // the file.
        auto doc = std::make_shared<pugi::xml_document>();
        const pugi::xml_parse_result parsed = doc->load_buffer(bytes.constData(), size_t(bytes.size()));
        if (!parsed) {
            Fail(file + u':' + ClientFolderCheck::Position(bytes, parsed.offset),
                 QStringLiteral("not well-formed XML (%1)").arg(QString::fromUtf8(parsed.description())));
            return nullptr;
        }
        return doc;
    }

    // ------------------------------------------------------------ client.json

    bool Client()
    {
        // Returns true only when this call added no problem. An unreadable file or one that is no
        // JSON object ends it at once; later faults are gathered, and the languages that could be
        // read stay in _Codes even when the result is false.
        const QString file = File(QStringLiteral("client.json"));
        QByteArray bytes;
        if (!Own(file)) return false;
        if (const QString error = ReadBytes(file, &bytes); !error.isEmpty()) {
            Fail(file, error);
            return false;
        }
        QJsonParseError jsonError;
        const QJsonDocument json = QJsonDocument::fromJson(bytes, &jsonError);
        if (!json.isObject()) {
            Fail(file + u':' + ClientFolderCheck::Position(bytes, jsonError.offset),
                 QStringLiteral("not a JSON object (%1)").arg(jsonError.errorString()));
            return false;
        }
        const QJsonObject client = json.object();
        // The parsed JSON carries no positions, so the key is searched for as quoted text and its
        // first occurrence is reported. A key that is not there gives offset 0, the start of the
        // file. Faults inside the languages array are all placed at the "languages" key.
        const auto at = [&](const char* key) {
            const qsizetype offset = bytes.indexOf(QByteArray("\"") + key + '"');
            return file + u':' + ClientFolderCheck::Position(bytes, offset < 0 ? 0 : offset);
        };
        const qsizetype before = _Problems.size();
        const auto whole = [&](const QJsonValue& v, const char* key, const QString& what) {
            // A missing value or one of another type becomes NaN and fails the same test as a
            // fraction, a negative number or one above 2147483647. So 12 gives 12, while 12.5 and
            // "12" in quotes are reported and give -1.
            const double d = v.toDouble(std::nan(""));
            if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > 2147483647) {
                Fail(at(key), QStringLiteral("%1 must be a whole number").arg(what));
                return -1;
            }
            return int(d);
        };
        whole(client.value(u"appId"), "appId", QStringLiteral("appId"));
        if (client.contains(u"minimumBuild"))
            whole(client.value(u"minimumBuild"), "minimumBuild", QStringLiteral("minimumBuild"));
        _Start = whole(client.value(u"startContentId"), "startContentId", QStringLiteral("startContentId"));
        if (!client.value(u"name").isString())
            Fail(at("name"), QStringLiteral("\"name\" missing or not a string"));
        _Default = client.value(u"defaultLanguage").toString();
        QSet<int> ids;
        // The code names a folder and a file below; keep it to plain language tags.
        static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$"));
        // A missing languages array yields an empty list and no problem here; the defaultLanguage
        // check below fails then, because nothing is among the languages.
        for (const QJsonValue& v : client.value(u"languages").toArray()) {
            const QJsonObject o = v.toObject();
            const int id = whole(o.value(u"id"), "languages", QStringLiteral("languages[].id"));
            const QString code = o.value(u"code").toString();
            if (!tag.match(code).hasMatch()) {
                Fail(at("languages"), QStringLiteral("language code \"%1\" is not a language tag").arg(code));
                // A refused code stays out of _Codes, so it is never used to build a path.
                continue;
            }
            if (ids.contains(id) || _Codes.contains(code))
                Fail(at("languages"), QStringLiteral("languages need distinct ids and codes"));
            ids.insert(id);
            _Codes.append(code);
        }
        if (!_Codes.contains(_Default))
            Fail(at("defaultLanguage"),
                 QStringLiteral("defaultLanguage \"%1\" is not among the languages").arg(_Default));
        // Kept for Structure, which can check the start content only after the contents are read
        // and then still needs a position in client.json.
        _ClientFile = file;
        _ClientJson = bytes;
        return _Problems.size() == before;
    }

    // ------------------------------------------------------------ images/ and media/

    void Media(const QString& sub, const QSet<QString>& extensions, QMap<QString, Item>& found)
    {
        const QDir folder(File(sub));
        for (const QFileInfo& fi : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            const QString file = fi.filePath();
            bool ok = false;
            const int id = fi.completeBaseName().toInt(&ok);
            const QString ext = fi.suffix().toLower();
            // The pattern is needed besides toInt, which can accept more than bare digits, such as
            // a sign. completeBaseName runs up to the last dot, so 12.old.png gives "12.old" and
            // is refused.
            if (!ok || id <= 0 || !extensions.contains(ext) || !Matches("^[0-9]+$", fi.completeBaseName())) {
                QStringList names = extensions.values();
                names.sort();
                Fail(file, QStringLiteral("file name must be <id>.%1").arg(names.join(u'|')));
                continue;
            }
            // The number is written anew to get one form per id: 007.png is kept under "7" and
            // clashes with 7.jpg. References are looked up as text, so they have to use this short
            // form.
            const QString key = QString::number(id);
            // Both tables are asked because pictures and sounds share one range of ids: with
            // images/5.png there, media/5.mp3 is refused. As files come in name order, the later
            // one is reported.
            if (_Images.contains(key) || _Sounds.contains(key)) {
                Fail(file, QStringLiteral("id %1 is used twice").arg(id));
                continue;
            }
            Item item{file, {}, {}};
            if (!Own(file)) {
                item.broken = true;
                found.insert(key, item);
                continue;
            }
            // Tested on the directory entry, so that an oversized file is not read into memory.
            if (fi.size() > ClientFolderCheck::MaxMediaBytes) {
                Fail(file, QStringLiteral("larger than %1 MiB").arg(ClientFolderCheck::MaxMediaBytes >> 20));
                continue;
            }
            if (const QString error = ReadBytes(file, &item.data); !error.isEmpty()) {
                Fail(file, error);
                continue;
            }
            const QString type = ext == u"png"                     ? u"image/png"_qs
                                 : ext == u"jpg" || ext == u"jpeg" ? u"image/jpeg"_qs
                                 : ext == u"wav"                   ? u"audio/wav"_qs
                                 : ext == u"ogg"                   ? u"audio/ogg"_qs
                                                                   : u"audio/mpeg"_qs;
            // A file that does not decode is still there: references to it are not faults of their own.
            if (const QString problem = ClientFolderCheck::MediaProblem(type, item.data);
                !problem.isEmpty()) {
                Fail(file, problem);
                item.broken = true;
            } else if (type.startsWith(u"image/")) {
                QBuffer buffer(&item.data);
                buffer.open(QIODevice::ReadOnly);
                // The size comes from a second reader on the same bytes; ImageRef compares crops
                // with it.
                item.size = QImageReader(&buffer).size();
            }
            found.insert(key, item);
        }
    }

    // ------------------------------------------------------------ contents/

    void Contents(const QString& code)
    {
        const QDir folder(File(u"contents/"_qs + code));
        auto& contents = _Contents[code];
        for (const QFileInfo& fi : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            const QString file = fi.filePath();
            bool ok = false;
            const qint64 id = fi.completeBaseName().toLongLong(&ok);
            // Letter case counts here: 12.XML is refused, unlike in Media, which lowers the
            // extension first.
            if (!Matches("^[0-9]+\\.xml$", fi.fileName()) || !ok || id <= 0) {
                Fail(file, QStringLiteral("file name must be <contentId>.xml"));
                continue;
            }
            Content c{file, {}, nullptr, {}};
            if (!Own(file)) continue;
            if (const QString error = ReadBytes(file, &c.xml); !error.isEmpty()) {
                Fail(file, error);
                continue;
            }
            c.doc = Parse(file, c.xml);
            if (!c.doc) continue;
            c.root = c.doc->document_element();
            const QString at = At(file, c.xml, c.root);
            if (Name(c.root) != u"Content") {
                Fail(at, QStringLiteral("root is %1, not Content").arg(Name(c.root)));
                continue;
            }
            const QString contentId = Attr(c.root, "contentId");
            // Compared with the number written anew, so a file 012.xml must hold contentId "12".
            if (contentId != QString::number(id)) {
                Fail(at, QStringLiteral("contentId \"%1\" differs from the file name").arg(contentId));
                continue;
            }
            // Its elements are not walked; the content still counts as there.
            if (const pugi::xml_node deep = Util::XmlElement::TooDeep(c.root)) {
                Fail(At(file, c.xml, deep),
                     QStringLiteral("elements nested more than %1 deep").arg(Util::XmlElement::MaxDepth));
                contents.insert(id, c);
                continue;
            }
            ContentElement(c);
            PageLinks(c);
            Traps(c);
            LinkSchemes(c);
            contents.insert(id, c);
        }
    }

    // Checks the attributes of the root and then hands each child the app shows to Element. An
    // unknown attribute on the root is a warning, while one on an inner element is a problem.
    void ContentElement(const Content& c)
    {
        const pugi::xml_node root = c.root;
        const QString at = At(c.file, c.xml, root);
        if (Attr(root, "title").trimmed().isEmpty()) Fail(at, QStringLiteral("content without title"));
        if (Has(root, "icon")) ImageRef(at, u"icon"_qs, Attr(root, "icon"));
        // Empty parts are kept by the split, so "12;" yields "12" and an empty text, and ImageRef
        // reports the second.
        if (Has(root, "image"))
            for (const QString& part : Attr(root, "image").split(u';'))
                ImageRef(at, u"image"_qs, part);
        if (Has(root, "animationInterval") && !Matches("^[0-9]+$", Attr(root, "animationInterval")))
            Fail(at, QStringLiteral("animationInterval must be a number of milliseconds"));
        for (const char* flag : {"showFacebook", "showTwitter", "showEmail"})
            if (Has(root, flag) && !IsFlag(Attr(root, flag)))
                Fail(at, QStringLiteral("%1 should read \"true\" or \"false\"").arg(QLatin1String(flag)));
        for (const pugi::xml_attribute& a : root.attributes()) {
            const QString name = QString::fromUtf8(a.name());
            if (!V::FindAttribute(V::ContentAttributes(), name))
                Warn(at, QStringLiteral("<Content> has no attribute \"%1\", the app ignores it%2")
                             .arg(name, Hint(name, Names(V::ContentAttributes()), u"\""_qs, u"\""_qs)));
        }
        for (const pugi::xml_node& child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            const QString place = At(c.file, c.xml, child);
            // What the app does not show is said once; what lies inside it is not looked at.
            if (!IsControl(Name(child))) {
                Fail(place, QStringLiteral("<%1> is no element the app shows%2")
                                .arg(Name(child), Hint(Name(child), ControlNames(), u"<"_qs, u">"_qs)));
                continue;
            }
            // Stricter than IsFlag: "False" or "FALSE" is reported, since only the exact
            // lower-case word hides the element. An element that is switched off is still checked
            // in full below.
            if (Has(child, "active") && Attr(child, "active") != u"true" && Attr(child, "active") != u"false")
                Fail(place, QStringLiteral("<%1 active=\"%2\"> only skips with exactly \"false\"")
                                .arg(Name(child), Attr(child, "active")));
            Element(c, child, true);
        }
    }

    // el is an element the app reads (its name is in the vocabulary).
    void Element(const Content& c, const pugi::xml_node& el, bool top)
    {
        const QString tag = Name(el);
        const QString at = At(c.file, c.xml, el);
        const V::Element& rule = *V::FindElement(tag);
        for (const pugi::xml_attribute& a : el.attributes()) {
            const QString name = QString::fromUtf8(a.name());
            // "active" is not among an element's own attributes but is allowed by place: on direct
            // children of a content or of a MapButton, for which top is set, and on any Image.
            if (V::FindAttribute(rule.attributes, name) || (name == u"active" && (top || tag == u"Image")))
                continue;
            QStringList known = Names(rule.attributes);
            if (top || tag == u"Image") known.append(QString::fromLatin1(V::ActiveAttribute().name));
            Fail(at, QStringLiteral("<%1> has no attribute \"%2\"%3")
                         .arg(tag, name, Hint(name, known, u"\""_qs, u"\""_qs)));
        }
        // Blank text, such as the indentation between child elements, does not count as text, and
        // comments count as neither.
        bool hasElements = false, hasText = false;
        for (const pugi::xml_node& n : el.children()) {
            if (n.type() == pugi::node_element) hasElements = true;
            if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) &&
                !QString::fromUtf8(n.value()).trimmed().isEmpty())
                hasText = true;
        }
        if (rule.leaf && hasElements)
            Fail(at, QStringLiteral("<%1> holds elements; only its text is read").arg(tag));
        if (!rule.leaf && hasText) Fail(at, QStringLiteral("<%1> holds text that nothing reads").arg(tag));
        QStringList children;
        for (const char* name : rule.children)
            children.append(QString::fromLatin1(name));
        for (const pugi::xml_node& child : el.children()) {
            if (child.type() != pugi::node_element) continue;
            const QString name = Name(child);
            const QString place = At(c.file, c.xml, child);
            // The children of a MapButton are not named by its rule: any control may stand there,
            // so this comes before the general child test. They are passed down with top set, as
            // they may carry "active" like the direct children of a content.
            if (tag == u"MapButton" && !IsControl(name)) {
                Fail(place, QStringLiteral("<MapButton> child <%1> is no element the app shows%2")
                                .arg(name, Hint(name, ControlNames(), u"<"_qs, u">"_qs)));
                continue;
            }
            if (!rule.anyChildren && !children.contains(name)) {
                Fail(place, QStringLiteral("<%1> has no child <%2>%3")
                                .arg(tag, name, Hint(name, children, u"<"_qs, u">"_qs)));
                continue;
            }
            // Needed for the call below: with anyChildren set, a name gets this far without having
            // been looked up.
            if (!V::FindElement(name)) {
                Fail(place, QStringLiteral("unknown element <%1>").arg(name));
                continue;
            }
            Element(c, child, tag == u"MapButton");
        }
        Values(c, el, rule, at);
    }

    // Whether an attribute the element does not have is meant as name.
    static bool Misspelt(const pugi::xml_node& el, const V::Element& rule, const QString& name)
    {
        for (const pugi::xml_attribute& a : el.attributes()) {
            const QString given = QString::fromUtf8(a.name());
            if (!V::FindAttribute(rule.attributes, given) &&
                V::Nearest(given, Names(rule.attributes)) == name)
                return true;
        }
        return false;
    }

    // Checks the values of one element whose names Element has checked. Image references are
    // resolved at once, as all pictures are read; targets are only noted, as contents of later
    // files or languages are not known yet.
    void Values(const Content& c, const pugi::xml_node& el, const V::Element& rule, const QString& at)
    {
        const QString tag = QString::fromLatin1(rule.name);
        const QString text = QString::fromUtf8(el.text().get());
        if (rule.targets || tag == u"LinkButton") {
            if (!Attr(el, "icon").isEmpty())
                ImageRef(at, u'<' + tag + QStringLiteral(" icon>"), Attr(el, "icon"));
            if (Has(el, "nonav") && !IsFlag(Attr(el, "nonav")))
                Fail(at, QStringLiteral("<%1 nonav> should read \"true\" or \"false\"").arg(tag));
        }
        // With nonav on, the button leads nowhere, so it needs no contentId and nothing is noted.
        if (rule.targets && Attr(el, "nonav").toLower() != u"true") {
            const QString target = Attr(el, "contentId");
            // A misspelt contentId has been told already.
            if (!Has(el, "contentId") && Misspelt(el, rule, u"contentId"_qs)) return;
            if (!Matches("^[0-9]+$", target))
                Fail(at, QStringLiteral("<%1 '%2'> has no target contentId").arg(tag, Attr(el, "label")));
            else
                _Targets.append({at, target.toLongLong()});
        }
        if (tag == u"Image") {
            // The crop is joined to the id to get the five-part form ImageRef reads: id "7" with
            // crop "0,0,100,50" becomes "7,0,0,100,50". With no id, the text has to hold an
            // address.
            if (Has(el, "id"))
                ImageRef(at, u"<Image>"_qs,
                         Attr(el, "id") + (Attr(el, "crop").isEmpty() ? QString() : u',' + Attr(el, "crop")));
            else if (text.trimmed().isEmpty())
                Fail(at, QStringLiteral("<Image> with neither id nor address"));
        }
        if ((tag == u"Quiz" || tag == u"Question") && !Attr(el, "image").isEmpty())
            ImageRef(at, u'<' + tag + QStringLiteral(" image>"), Attr(el, "image"));
        if (tag == u"Text") {
            if (Attr(el, "isTLF").toLower() == u"true") Markup(at, text);
            if (Attr(el, "header").isEmpty() && text.trimmed().isEmpty() && Attr(el, "link").isEmpty())
                Fail(at, QStringLiteral("<Text> that shows nothing"));
        }
        if (tag == u"Quiz") {
            if (Attr(el, "introTextIsTLF").toLower() == u"true") Markup(at, Attr(el, "introText"));
            for (const pugi::xml_node& q : el.children("Question")) {
                int answers = 0;
                for ([[maybe_unused]] const pugi::xml_node& a : q.children("Answer"))
                    ++answers;
                if (answers != 4)
                    Fail(At(c.file, c.xml, q),
                         QStringLiteral("question \"%1\" needs exactly four answers").arg(Attr(q, "text")));
            }
        }
        if (tag == u"CouponDetail") {
            for (const char* a : {"from", "to"})
                if (Has(el, a) && !Matches("\\d{4}-\\d{2}-\\d{2}", Attr(el, a)))
                    Fail(at,
                         QStringLiteral("<CouponDetail %1> holds no date YYYY-MM-DD").arg(QLatin1String(a)));
            if (!Has(el, "from") && !Has(el, "to"))
                Fail(at, QStringLiteral("<CouponDetail> needs \"from\" or \"to\""));
        }
        if (tag == u"Location") {
            for (const auto& [a, limit] : {std::pair{"lat", 90.0}, std::pair{"long", 180.0}}) {
                bool ok = false;
                const double degrees = Attr(el, a).toDouble(&ok);
                if (!ok || !std::isfinite(degrees) || std::abs(degrees) > limit)
                    Fail(at, QStringLiteral("<Location %1> must be degrees, decimal with a point")
                                 .arg(QLatin1String(a)));
            }
        }
        if (tag == u"Web" && !el.child("URL")) Fail(at, QStringLiteral("<Web> without <URL>"));
    }

    // The body is XML carried as text inside the content, so it is parsed a second time. at is the
    // element that holds it, as offsets inside the body do not map to the file.
    void Markup(const QString& at, const QString& body)
    {
        pugi::xml_document doc;
        const QByteArray bytes = body.toUtf8();
        const pugi::xml_parse_result parsed = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        // pugixml accepts several elements side by side at the top level, so the roots are
        // counted. Comments and other nodes do not count.
        int roots = 0;
        for (const pugi::xml_node& n : doc.children())
            roots += n.type() == pugi::node_element;
        if (!parsed || roots != 1)
            Fail(at, QStringLiteral("text-layout markup is not well-formed (%1)")
                         .arg(parsed ? QStringLiteral("one root element wanted")
                                     : QString::fromUtf8(parsed.description())));
        else if (Util::XmlElement::TooDeep(doc.document_element()))
            Fail(at, QStringLiteral("text-layout markup nested more than %1 deep")
                         .arg(Util::XmlElement::MaxDepth));
    }

    // An image reference, named by what holds it: the id alone or "id,x,y,width,height".
    void ImageRef(const QString& at, const QString& what, const QString& text)
    {
        const QStringList parts = text.split(u',');
        // An empty text still splits into one empty part, so parts[0] is there in any case and the
        // pattern below refuses it. The pattern lets a minus sign through, so that a negative crop
        // is reported as lying outside and not as malformed.
        bool numbers = parts.size() == 1 || parts.size() == 5;
        for (const QString& p : parts)
            numbers = numbers && Matches("^-?\\d+(\\.\\d+)?$", p);
        const auto picture = _Images.constFind(parts[0]);
        QString problem;
        if (!numbers) {
            problem = QStringLiteral("\"%1\" is not an image reference").arg(text);
        } else if (picture == _Images.constEnd()) {
            problem = QStringLiteral("picture %1 does not exist").arg(parts[0]);
        } else if (parts.size() == 5 && !picture->broken) {
            const double x = parts[1].toDouble(), y = parts[2].toDouble(), w = parts[3].toDouble(),
                         h = parts[4].toDouble();
            const QSize size = picture->size;
            // The crop may touch the edge but not pass it. In a picture of 100x80, "7,50,0,50,80"
            // ends exactly at 100 and passes, while "7,60,0,50,80" ends at 110 and is reported.
            if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > size.width() || y + h > size.height())
                problem = QStringLiteral("crop %1 lies outside picture %2 (%3x%4)")
                              .arg(parts.mid(1).join(u','), parts[0])
                              .arg(size.width())
                              .arg(size.height());
        }
        if (!problem.isEmpty()) Fail(at, what + QStringLiteral(": ") + problem);
    }

    // ------------------------------------------------------------ what reads but does not show

    // Contents the app takes but shows otherwise than their author meant: each is a warning.
    void Traps(const Content& c)
    {
        const pugi::xml_node root = c.root;
        // Empty parts are dropped here, so "12;" counts as one picture and gives no warning.
        if (Has(root, "parentId") && Attr(root, "image").split(u';', Qt::SkipEmptyParts).size() > 1)
            Warn(At(c.file, c.xml, root),
                 QStringLiteral("a title image of several pictures is shown only on the main menu (a content "
                                "without parentId); this one shows none"));
        for (const pugi::xpath_node& x : root.select_nodes(".//Text[@link]")) {
            const pugi::xml_node text = x.node();
            if (Attr(text, "link").isEmpty()) continue;
            if (!Attr(text, "header").isEmpty() || !QString::fromUtf8(text.text().get()).trimmed().isEmpty())
                Warn(At(c.file, c.xml, text),
                     QStringLiteral("<Text> with a header or text and a link: the link is not shown"));
        }
        // The control added last decides whether the screen scrolls; the share bar, when there is
        // one, comes last and lets it scroll.
        for (const char* share : {"showFacebook", "showTwitter", "showEmail"})
            if (Attr(root, share).compare(u"true", Qt::CaseInsensitive) == 0) return;
        // Elements switched off are passed over, since they are not added to the screen. With no
        // element left, last stays a null node and the method ends below.
        pugi::xml_node last;
        for (const pugi::xml_node& child : root.children())
            if (child.type() == pugi::node_element && Attr(child, "active") != u"false") last = child;
        if (!last || !NoScrollControls.contains(Name(last))) return;
        for (const pugi::xml_node& child : root.children()) {
            // Only texts above the last control matter. One of exactly 300 characters passes and
            // one of 301 is warned about, each text being measured alone.
            if (child == last) break;
            if (Name(child) != u"Text" || Attr(child, "active") == u"false") continue;
            const qsizetype length = QString::fromUtf8(child.text().get()).trimmed().size();
            if (length > LongTextCharacters)
                Warn(At(c.file, c.xml, child),
                     QStringLiteral(
                         "<Text> of %1 characters before the <%2> that ends the content: the screen "
                         "does not scroll then, so what does not fit cannot be read")
                         .arg(length)
                         .arg(Name(last)));
        }
    }

    // Addresses a tap hands to the system (link buttons, links in formatted text) with a scheme the
    // app refuses: the tap does nothing on a device.
    void LinkSchemes(const Content& c)
    {
        const auto check = [&](const pugi::xml_node& where, const QString& address, const QString& what) {
            QString url = address.trimmed();
            // The service puts its own http address in for the token.
            if (url.startsWith(u"{PagesURL}")) url = QStringLiteral("http://pages") + url.mid(10);
            if (Util::UrlSchemes::IsAllowedOutside(QUrl(url))) return;
            const QString scheme = QUrl(url).scheme();
            Warn(At(c.file, c.xml, where),
                 QStringLiteral("%1 \"%2\" cannot be opened on a device (%3; addresses go out as %4)")
                     .arg(what, address,
                          scheme.isEmpty() ? QStringLiteral("no scheme")
                                           : QStringLiteral("scheme %1").arg(scheme),
                          Util::UrlSchemes::AllowedOutside().join(u", ")));
        };
        for (const pugi::xpath_node& x : c.root.select_nodes(".//LinkButton[@url]"))
            check(x.node(), Attr(x.node(), "url"), QStringLiteral("<LinkButton url>"));
        // Captures the address of an anchor between single or double quotes. A pattern is used
        // because the text may be HTML that is not well-formed XML.
        static const QRegularExpression href(QStringLiteral(R"(<a\s[^>]*href\s*=\s*["']([^"']*)["'])"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const pugi::xpath_node& x : c.root.select_nodes(".//Text")) {
            const pugi::xml_node text = x.node();
            // In a text that is neither HTML nor text-layout markup an anchor is just characters,
            // so nothing in it can be tapped.
            if (Attr(text, "isHTML").toLower() != u"true" && Attr(text, "isTLF").toLower() != u"true")
                continue;
            for (auto m = href.globalMatch(QString::fromUtf8(text.text().get())); m.hasNext();)
                check(text, m.next().captured(1), QStringLiteral("link"));
        }
    }

    // ------------------------------------------------------------ pages/

    void ListPages()
    {
        // Collects paths relative to pages/ with forward slashes, such as info/index.html, the
        // form PageLinks builds. Without the folder the set stays empty, and every page link in a
        // contents file is then a problem.
        const QDir root(QFileInfo(File(QStringLiteral("pages"))).absoluteFilePath());
        if (!root.exists()) return;
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            _Pages.insert(root.relativeFilePath(QFileInfo(it.next()).absoluteFilePath()));
    }

    // Searches the raw text of the file, not the tree, so that links in attributes, text and CDATA
    // sections are all found by one pattern.
    void PageLinks(const Content& c)
    {
        static const QRegularExpression link(QStringLiteral(R"(\{PagesURL\}/([^"'<>\s?#]*))"));
        const QString text = QString::fromUtf8(c.xml);
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString page = m.captured(1);
            // A link to a folder means its index page: "{PagesURL}/info/?x=1" is captured as
            // "info/", as the pattern stops at the question mark, and is looked up as
            // info/index.html. An empty path becomes index.html.
            const QString wanted =
                page.isEmpty() || page.endsWith(u'/') ? page + QStringLiteral("index.html") : page;
            if (!_Pages.contains(wanted)) {
                // The match position counts characters of the decoded text, while Position wants a
                // byte offset. Encoding the part before the match again gives that offset, which
                // differs once an umlaut stands before it.
                const QByteArray before = text.left(m.capturedStart()).toUtf8();
                Fail(c.file + u':' + ClientFolderCheck::Position(c.xml, before.size()),
                     QStringLiteral("page %1 is not in pages/").arg(page.isEmpty() ? u"/"_qs : page));
            }
        }
    }

    // ------------------------------------------------------------ structure

    // The content a device gets for an id in a language: its own, else the default language's.
    const Content* Find(const QString& code, qint64 id) const
    {
        for (const QString& c : {code, _Default}) {
            const auto it = _Contents.value(c).constFind(id);
            if (it != _Contents.value(c).constEnd()) return &*it;
        }
        return nullptr;
    }

    void Structure(bool clientOk)
    {
        // Asked only when client.json was accepted, because otherwise _Start and _Default may be
        // unset or wrong and would cause a misleading second problem. The start content must be
        // there in the default language itself, the one Find falls back to.
        if (clientOk && !_Contents.value(_Default).contains(_Start)) {
            const qsizetype offset = _ClientJson.indexOf("\"startContentId\"");
            Fail(_ClientFile + u':' + ClientFolderCheck::Position(_ClientJson, offset < 0 ? 0 : offset),
                 QStringLiteral("start content %1 missing in %2").arg(_Start).arg(_Default));
        }
        // For a button it is enough that one language has the target, which is looser than the
        // rule for parents below.
        for (const Target& t : _Targets) {
            bool exists = false;
            for (const auto& contents : _Contents)
                exists = exists || contents.contains(t.contentId);
            if (!exists)
                Fail(t.where, QStringLiteral("target %1 does not exist in any language").arg(t.contentId));
        }
        // Back leads to the parent, so it must be there in every language. A content without one
        // is shown as a main menu.
        for (const QString& code : _Codes)
            for (const Content& c : _Contents.value(code)) {
                if (!Has(c.root, "parentId")) continue;
                const QString parent = Attr(c.root, "parentId");
                const QString at = At(c.file, c.xml, c.root);
                if (!Matches("^[0-9]+$", parent))
                    Fail(at, QStringLiteral("parentId \"%1\" is not a content id").arg(parent));
                else if (!Find(code, parent.toLongLong()))
                    Fail(at, QStringLiteral("parentId %1 does not exist").arg(parent));
            }
    }

    // ------------------------------------------------------------ strings/ and settings.xml

    // key -> value of a table of <childName key="" value=""/>; problems for anything else.
    QHash<QString, std::pair<QString, QString>> Pairs(const QString& file, const char* childName)
    {
        QHash<QString, std::pair<QString, QString>> table; // key -> (value, position)
        QByteArray bytes;
        // A link is refused even when it leads nowhere.
        if (const QFileInfo fi(file); (!fi.exists() && !fi.isSymLink()) || !Own(file)) return table;
        if (const QString error = ReadBytes(file, &bytes); !error.isEmpty()) {
            Fail(file, error);
            return table;
        }
        const auto doc = Parse(file, bytes);
        if (!doc) return table;
        for (const pugi::xml_node& s : doc->document_element().children()) {
            if (s.type() != pugi::node_element) continue;
            const QString at = At(file, bytes, s);
            if (Name(s) != QLatin1String(childName) || !Has(s, "key") || !Has(s, "value")) {
                Fail(at, QStringLiteral("<%1> needs key and value").arg(Name(s)));
                continue;
            }
            if (table.contains(Attr(s, "key")))
                Fail(at, QStringLiteral("key \"%1\" twice").arg(Attr(s, "key")));
            // The insert replaces, so after a repeated key the last value is the one checked
            // further on.
            table.insert(Attr(s, "key"), {Attr(s, "value"), at});
        }
        return table;
    }

    // Keys of a table nobody reads: a warning each, in key order, with the nearest key that is read.
    void UnknownKeys(const QHash<QString, std::pair<QString, QString>>& table, const QStringList& known,
                     const QString& what)
    {
        // A hash has no fixed order; sorting keeps the report the same from run to run.
        QStringList keys = table.keys();
        keys.sort();
        for (const QString& key : std::as_const(keys))
            if (!known.contains(key))
                Warn(table[key].second, QStringLiteral("\"%1\" is no %2 the app reads%3")
                                            .arg(key, what, Hint(key, known, u"\""_qs, u"\""_qs)));
    }

    void Strings(const QString& code)
    {
        // Only keys the file gives are checked, so a table may hold a few strings or none.
        const auto table = Pairs(File(u"strings/"_qs + code + QStringLiteral(".xml")), "String");
        UnknownKeys(table, Util::BuiltInTexts::Keys(), QStringLiteral("string key"));
        for (auto it = Placeholders.constBegin(); it != Placeholders.constEnd(); ++it)
            if (table.contains(it.key()))
                for (const QString& mark : it.value())
                    if (!table[it.key()].first.contains(mark))
                        Fail(table[it.key()].second, QStringLiteral("\"%1\" lacks %2").arg(it.key(), mark));
        if (table.contains(u"Format_Date"_qs)) {
            const QString pattern = table[u"Format_Date"_qs].first;
            // The pattern is cut into runs of equal letters: "DD.MM.YYYY" gives DD, MM and YYYY,
            // whose first letters sort to D, M, Y. Each letter must occur in exactly one run, so
            // "DD.MM" and "DD.MM.YY YYYY" fail on the letters, and "DDD.MM.YY" fails because DDD
            // is not among the forms.
            QStringList runs;
            static const QRegularExpression run(QStringLiteral("Y+|M+|D+"));
            for (auto m = run.globalMatch(pattern); m.hasNext();)
                runs.append(m.next().captured());
            QStringList letters;
            for (const QString& r : runs)
                letters.append(r.left(1));
            letters.sort();
            static const QSet<QString> forms{u"YYYY"_qs, u"YY"_qs, u"MM"_qs, u"M"_qs, u"DD"_qs, u"D"_qs};
            bool good =
                Matches("^[YMD./\\- ]+$", pattern) && letters == QStringList{u"D"_qs, u"M"_qs, u"Y"_qs};
            for (const QString& r : runs)
                good = good && forms.contains(r);
            if (!good)
                Fail(table[u"Format_Date"_qs].second,
                     QStringLiteral("Format_Date \"%1\" should be digits only: Y, M, D and separators")
                         .arg(pattern));
        }
    }

    // Checks each known setting by the type the vocabulary gives it, then the two whose values
    // have rules of their own. ImageRef and the sound lookup need the tables Media has filled.
    void Settings()
    {
        const auto table = Pairs(File(QStringLiteral("settings.xml")), "Setting");
        const auto value = [&](const char* key) { return table.value(QLatin1String(key)).first; };
        const auto at = [&](const char* key) { return table.value(QLatin1String(key)).second; };
        // Asked separately because value gives an empty text both for a missing key and for an
        // empty value, and an empty flag or colour is a problem while a missing one is not.
        const auto has = [&](const char* key) { return table.contains(QLatin1String(key)); };
        for (const V::Setting& s : V::Settings()) {
            const char* key = s.key;
            if (!has(key)) continue;
            if (std::strcmp(s.type, "colour") == 0 && !IsColour(value(key)))
                Fail(at(key), QStringLiteral("%1 \"%2\" is not a colour 0xRRGGBB (or a decimal number)")
                                  .arg(QLatin1String(key), value(key)));
            if (std::strcmp(s.type, "flag") == 0 && !IsFlag(value(key)))
                Fail(at(key), QStringLiteral("%1 should read \"true\" or \"false\"").arg(QLatin1String(key)));
            if (std::strcmp(s.type, "image") == 0 && !value(key).isEmpty())
                ImageRef(at(key), QLatin1String(key), value(key));
        }
        QStringList keys;
        for (const V::Setting& s : V::Settings())
            keys.append(QString::fromLatin1(s.key));
        UnknownKeys(table, keys, QStringLiteral("setting"));
        // Empty reads as 0: nothing is cached.
        if (has("ContentCacheTime") && !Matches("^[0-9]*$", value("ContentCacheTime").trimmed()))
            Fail(at("ContentCacheTime"), QStringLiteral("ContentCacheTime must be whole seconds"));
        const QString sound = value("BackgroundSoundId");
        // -1 stands for no music, so there is no file to look for.
        if (!has("BackgroundSoundId") || sound == u"-1") return;
        const auto item = _Sounds.constFind(sound);
        if (item == _Sounds.constEnd()) {
            Fail(at("BackgroundSoundId"),
                 QStringLiteral("BackgroundSoundId %1 has no file in media/").arg(sound));
            return;
        }
        // The length matters only when music is switched on. A broken file has been reported by
        // Media, and its duration would say nothing.
        if (value("IsBackgroundMusicEnabled") != u"true" || item->broken) return;
        Util::StreamDuration duration;
        const double seconds = duration.Update(item->data);
        // Exactly 20 seconds is still too short, because more than the buffer must have arrived
        // before playing starts. The problem is placed at the sound file, not at the setting.
        if (seconds <= MusicBufferSeconds)
            Fail(item->path, QStringLiteral("%1 s: the app never starts music of %2 s or less")
                                 .arg(seconds, 0, 'f', 1)
                                 .arg(MusicBufferSeconds));
    }

    // A button's target noted while its content is read. The position is kept as finished text, so
    // Structure can report it without the node or the file.
    struct Target
    {
        QString where; // file:line:column of the button
        qint64 contentId;
    };

    const QDir _Dir;
    QStringList _Problems, _Warnings;
    QString _ClientFile, _Default;
    QByteArray _ClientJson;
    // Language codes in the order of client.json, or the folder names below contents/ when that
    // file yields none.
    QStringList _Codes;
    qint64 _Start = -1;
    // Keyed by id as plain decimal text, the form in which contents and settings refer to them.
    QMap<QString, Item> _Images, _Sounds;
    QSet<QString> _Pages;
    QMap<QString, QMap<qint64, Content>> _Contents; // language -> id -> content
    QList<Target> _Targets;
};

} // namespace

// The message of the exception is all problems, one per line, for callers that only show what().
// The lists are kept beside it, and the warnings appear in the list alone.
FolderFaults::FolderFaults(const QStringList& list, const QStringList& warned)
    : std::runtime_error(list.join(u'\n').toStdString()), problems(list), warnings(warned)
{
}

// Each call works with a fresh Checker, so runs do not mix. An empty result means no problems;
// warnings do not change it and are dropped when the caller passes no list.
QStringList ClientFolderCheck::Run(const QString& dir, QStringList* warnings)
{
    Checker checker(dir);
    QStringList problems = checker.Run();
    if (warnings) *warnings = checker.Warnings();
    return problems;
}

// Returns an empty text for an entry that belongs to the folder, else a message. Three tests
// follow each other: the path as written, each step of it for a link, and the place it resolves
// to. The folder itself may be reached through a link, as the walk begins one level below it.
QString ClientFolderCheck::ForeignEntryProblem(const QString& dir, const QFileInfo& entry)
{
    const QString root = QFileInfo(dir).absoluteFilePath();
    const QString relative = QDir(root).relativeFilePath(entry.absoluteFilePath());
    const QString outside = entry.filePath() + QStringLiteral(": lies outside the client folder");
    // relativeFilePath works on the text of the paths and follows no links. On Windows it returns
    // an absolute path when the two lie on different drives, hence the last test.
    if (relative == u".." || relative.startsWith(u"../") || QDir::isAbsolutePath(relative)) return outside;
    if (relative == u".") return {};
    // From the folder down to the entry; the first link on the way is the one to name, by the path
    // the caller knows it by.
    const QStringList parts = relative.split(u'/');
    for (qsizetype depth = 1; depth <= parts.size(); ++depth) {
        if (!QFileInfo(root + u'/' + parts.first(depth).join(u'/')).isSymLink()) continue;
        // Cuts the caller's own path back to the link. For maps/road/1202.png with maps as the
        // link there are three parts and depth is 1, so two steps up leave the path of maps.
        QString link = entry.filePath();
        for (qsizetype up = parts.size(); up > depth; --up)
            link = QFileInfo(link).path();
        const QString where = depth == 1 ? QStringLiteral("the client folder") : parts.first() + u'/';
        return link + QStringLiteral(": links are not allowed in ") + where;
    }
    // What the walk cannot see as a link (a junction, a link swapped in meanwhile) is caught by
    // where the path resolves to.
    QString inside = QFileInfo(root).canonicalFilePath();
    // Without the closing slash a neighbour such as /data/app10 would count as inside /data/app1.
    if (!inside.endsWith(u'/')) inside += u'/';
    const QString canonical = entry.canonicalFilePath();
    // The canonical path is empty for an entry that does not exist. That is let through here, and
    // the caller's attempt to read it reports the failure.
    if (!canonical.isEmpty() && !canonical.startsWith(inside)) return outside;
    return {};
}

// Turns a byte offset into "line:column", both counted from 1. In the text "ab", newline, "cd",
// offset 4 lies after one newline with lineStart 3, which leaves one character before it and gives
// 2:2. An offset outside the text is moved to its nearest end.
QString ClientFolderCheck::Position(const QByteArray& text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i)
        if (text.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // Columns count characters, not bytes.
    const int column = int(QString::fromUtf8(text.constData() + lineStart, offset - lineStart).size()) + 1;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

// Returns an empty text when the data decodes as the given type. Pictures are decoded in full, so
// a file cut off behind an intact header is not judged by its header alone.
QString ClientFolderCheck::MediaProblem(const QString& type, const QByteArray& data)
{
    if (type.startsWith(u"image/")) {
        QBuffer buffer;
        buffer.setData(data);
        // The format follows from the type and not from the content, so a PNG picture under a .jpg
        // name is refused.
        QImageReader reader(&buffer, type == u"image/png" ? "png" : "jpeg");
        reader.setDecideFormatFromContent(false);
        if (reader.read().isNull())
            return QStringLiteral("cannot be decoded as a picture (%1)").arg(reader.errorString());
        return {};
    }
    using Format = Util::StreamDuration::Format;
    Util::StreamDuration duration;
    const double seconds = duration.Update(data);
    // Types other than wav and ogg count as MP3, as in Media. The format found in the data must be
    // the one the name promises, and a sound without length is refused even when its format is
    // right.
    const Format wanted = type == u"audio/wav"   ? Format::Wav
                          : type == u"audio/ogg" ? Format::Ogg
                                                 : Format::Mp3;
    if (duration.DetectedFormat() != wanted || seconds <= 0)
        return QStringLiteral("cannot be decoded as %1 sound")
            .arg(type == u"audio/mpeg" ? u"MP3"_qs : type.mid(6).toUpper());
    return {};
}

} // namespace Tavlo::Service
