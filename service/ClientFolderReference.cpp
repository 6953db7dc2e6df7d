/*
 * Turns the vocabulary tables into text in two ways: Markdown() appends section after section to
 * one string, and WriteStarter() writes files that use the same names and defaults.
 * AttributeTable() and Children() render one table entry as a Markdown fragment; Xml() and
 * Content() build a whole document in memory, which Write() then puts on disk. Nothing is kept
 * between calls, so a new element or setting in the tables shows up in the reference without a
 * change here. A failed write leaves as std::runtime_error, with the files written before it still
 * in place.
 */
#include "ClientFolderReference.h"

#include "ServiceAccess/Vocabulary/Vocabulary.h"
#include "StringKeyCheck.h"
#include "Util/BuiltInTexts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace Tavlo::Service {

namespace V = ServiceAccess::Vocabulary;

namespace {

// A bare "|" would end the Markdown table cell, so it is escaped: "a|b" becomes "a\|b", which is
// shown as "a|b" again.
QString Cell(const char* utf8)
{
    return QString::fromUtf8(utf8).replace(u'|', QStringLiteral("\\|"));
}

QString AttributeTable(std::span<const V::Attribute> attributes, bool control)
{
    QString out = QStringLiteral("| attribute | | type | default |\n|---|---|---|---|\n");
    const auto row = [&](const V::Attribute& a) {
        // The four values go into one arg() call, which replaces the markers in a single pass; a
        // default that itself holds "%1" therefore stays as it is.
        out += QStringLiteral("| `%1` | %2 | %3 | %4 |\n")
                   .arg(QLatin1String(a.name), a.required ? u"required"_qs : u"optional"_qs, Cell(a.type),
                        Cell(a.defaultValue));
    };
    for (const V::Attribute& a : attributes)
        row(a);
    // The active attribute is kept apart from the elements' own lists and added here for controls.
    // An element that also listed it itself would show it twice.
    if (control) row(V::ActiveAttribute());
    return out;
}

// The order of the tests decides: "any control" wins over the rest, and a leaf is told by its text
// before its empty child list could make it read "No children."
QString Children(const V::Element& e)
{
    if (e.anyChildren) return QStringLiteral("Children: any control.");
    if (e.leaf) return QStringLiteral("Its text is its value.");
    if (e.children.empty()) return QStringLiteral("No children.");
    QStringList names;
    for (const char* name : e.children)
        names.append(QStringLiteral("`<%1>`").arg(QLatin1String(name)));
    return QStringLiteral("Children: %1.").arg(names.join(u", "));
}

void Write(const QString& path, const QByteArray& bytes)
{
    // QFile creates the file but not the folders above it. If mkpath fails, the open below fails
    // too and reports the path.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // write() may only fill a buffer, so a full disk can show first at flush(); both are checked,
    // and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("%1: cannot write").arg(path).toStdString());
}

// Runs body between the start and the end of a document and returns the finished bytes. The writer
// fills bytes as it goes, so they are complete only after writeEndDocument(), which also closes
// elements that body left open.
QByteArray Xml(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    body(w);
    w.writeEndDocument();
    return bytes;
}

// One content: a title, a text and, on the main menu, an entry leading to the second content.
QByteArray Content(qint64 id, const QString& title, const QString& text,
                   const std::optional<std::pair<qint64, QString>>& entry, qint64 parent)
{
    return Xml([&](QXmlStreamWriter& w) {
        w.writeStartElement(QLatin1String(V::ContentElement));
        w.writeAttribute(QStringLiteral("contentId"), QString::number(id));
        // A parent of 0 stands for none, and the attribute is then left out. Attributes have to be
        // written before the first child, as the writer closes the start tag there.
        if (parent > 0) w.writeAttribute(QStringLiteral("parentId"), QString::number(parent));
        w.writeAttribute(QStringLiteral("title"), title);
        w.writeTextElement(QStringLiteral("Text"), text);
        if (entry) {
            // The two attributes below belong to this empty element because they follow it
            // directly; anything else written in between would close it.
            w.writeEmptyElement(QStringLiteral("TextMenuButton"));
            w.writeAttribute(QStringLiteral("contentId"), QString::number(entry->first));
            w.writeAttribute(QStringLiteral("label"), entry->second);
        }
        w.writeEndElement();
    });
}

} // namespace

QString ClientFolderReference::Markdown()
{
    QString out;
    out += QStringLiteral(
        "## Contents\n\nEach `contents/<code>/<contentId>.xml` holds one `<Content>`; its children are "
        "controls, shown in their order.\n\n### `<Content>`\n\n");
    out += AttributeTable(V::ContentAttributes(), false);
    out += QStringLiteral("\nChildren: the controls below.\n");
    // Two passes over the same table, controls first and then the parts, so each element appears
    // once and keeps the table's order within its section.
    for (const bool controls : {true, false}) {
        out += controls ? QStringLiteral("\n## Controls\n") : QStringLiteral("\n## Parts of controls\n");
        for (const V::Element& e : V::Elements()) {
            if (e.control != controls) continue;
            out += QStringLiteral("\n### `<%1>`").arg(QLatin1String(e.name));
            // summary must point to a string, as its first character is read; an empty one leaves
            // the heading without a colon.
            if (*e.summary) out += QStringLiteral(": %1").arg(QString::fromUtf8(e.summary));
            out += QStringLiteral("\n\n");
            // A control with no attributes of its own still gets a table, for the row of the
            // active attribute. A part without attributes gets none.
            if (!e.attributes.empty() || e.control) out += AttributeTable(e.attributes, e.control) + u'\n';
            out += Children(e) + u'\n';
            if (e.targets)
                out += QStringLiteral("Tapped, it shows the content its `contentId` names (not with "
                                      "`nonav=\"true\"`).\n");
        }
    }
    out += QStringLiteral(
        "\n## Tap names\n\nA journey's `{\"tap\": NAME}` names a text the screen shows (a menu entry's "
        "label, a button's caption), an accessible name, or a skin part name; `{\"type\": …, \"into\": "
        "NAME}` "
        "an input's part name or label. On any screen: the start-up error screen's `btnRetry`, `btnExit` "
        "and `btnUpdate`, a panel saying that news or weather are not available, `btnRetry`; a message box "
        "is answered with `{\"box\": CAPTION}`. The part names of each control:\n\n"
        "| control | tap names |\n|---|---|\n");
    for (const V::Element& e : V::Elements()) {
        if (e.taps.empty()) continue;
        QStringList names;
        for (const char* name : e.taps)
            names.append(QStringLiteral("`%1`").arg(QLatin1String(name)));
        out += QStringLiteral("| `<%1>` | %2 |\n").arg(QLatin1String(e.name), names.join(u", "));
    }
    out += QStringLiteral(
        "\n## Settings\n\n`settings.xml`: `<Settings><Setting key=\"…\" value=\"…\"/>…</Settings>`; "
        "a setting not given takes its default.\n\n"
        "| key | type | default | affects |\n|---|---|---|---|\n");
    for (const V::Setting& s : V::Settings())
        out += QStringLiteral("| `%1` | %2 | %3 | %4 |\n")
                   .arg(QLatin1String(s.key), Cell(s.type), Cell(s.defaultValue), Cell(s.affects));
    out +=
        QStringLiteral("\n## String keys\n\n`strings/<code>.xml`: `<Strings><String key=\"…\" value=\"…\"/>…"
                       "</Strings>`; a key not given shows the app's built-in text.\n\n");
    out += StringKeyCheck::Table();
    return out;
}

void ClientFolderReference::WriteStarter(const QString& dirPath, int appId)
{
    const QDir dir(dirPath);
    // A folder that does not exist passes, since Write() makes it. Hidden and system entries count
    // as well, so a folder with nothing but a dotfile or a broken link in it is refused rather
    // than mixed with the new files.
    if (dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw std::runtime_error(QStringLiteral("%1 is not empty").arg(dirPath).toStdString());
    // One row per language. The code is used three times, in client.json, as the folder below
    // contents/ and as the name of the strings file, and these have to agree.
    const struct
    {
        int id;
        QString code, name, menu, welcome, entry, about, aboutText;
    } languages[] = {
        {1, Util::BuiltInTexts::German, QStringLiteral("Deutsch"), QStringLiteral("Start"),
         QStringLiteral("Willkommen!"), QStringLiteral("Über uns"), QStringLiteral("Über uns"),
         QStringLiteral("Wer wir sind.")},
        {2, Util::BuiltInTexts::English, QStringLiteral("English"), QStringLiteral("Home"),
         QStringLiteral("Welcome!"), QStringLiteral("About us"), QStringLiteral("About us"),
         QStringLiteral("Who we are.")},
    };
    QJsonArray list;
    for (const auto& l : languages)
        list.append(QJsonObject{{u"id"_qs, l.id}, {u"code"_qs, l.code}, {u"name"_qs, l.name}});
    // defaultLanguage must be a code from the list above, and startContentId must be a content
    // written below: 1 is the menu, contents/<code>/1.xml.
    const QJsonObject client{{u"appId"_qs, appId},
                             {u"name"_qs, QStringLiteral("Client %1").arg(appId)},
                             {u"defaultLanguage"_qs, Util::BuiltInTexts::German},
                             {u"startContentId"_qs, 1},
                             {u"languages"_qs, list}};
    Write(dir.filePath(u"client.json"_qs), QJsonDocument(client).toJson());
    for (const auto& l : languages) {
        const QString folder = QStringLiteral("contents/%1/").arg(l.code);
        // The two contents point at each other: 1 has no parent and an entry leading to 2, while 2
        // names 1 as its parent. Changing an id means changing the file name, the entry, the
        // parent and startContentId together.
        Write(dir.filePath(folder + u"1.xml"_qs), Content(1, l.menu, l.welcome, std::pair{2, l.entry}, 0));
        Write(dir.filePath(folder + u"2.xml"_qs), Content(2, l.about, l.aboutText, std::nullopt, 1));
        Write(dir.filePath(QStringLiteral("strings/%1.xml").arg(l.code)), Xml([&](QXmlStreamWriter& w) {
                  w.writeStartElement(u"Strings"_qs);
                  for (const Util::BuiltInText& t : Util::BuiltInTexts::All()) {
                      w.writeEmptyElement(u"String"_qs);
                      w.writeAttribute(u"key"_qs, QString::fromLatin1(t.key));
                      // Whatever is not German takes the English text, so a further row in
                      // languages would get English strings until this choice is extended.
                      w.writeAttribute(
                          u"value"_qs,
                          QString::fromUtf8(l.code == Util::BuiltInTexts::German ? t.german : t.english));
                  }
                  w.writeEndElement();
              }));
    }
    // Every setting that has a default, with it.
    Write(dir.filePath(u"settings.xml"_qs), Xml([](QXmlStreamWriter& w) {
              w.writeStartElement(u"Settings"_qs);
              for (const V::Setting& s : V::Settings()) {
                  // An empty default means there is nothing to write; such a setting is left out
                  // instead of being given an empty value.
                  if (!*s.defaultValue) continue;
                  w.writeEmptyElement(u"Setting"_qs);
                  w.writeAttribute(u"key"_qs, QString::fromLatin1(s.key));
                  w.writeAttribute(u"value"_qs, QString::fromUtf8(s.defaultValue));
              }
              w.writeEndElement();
          }));
}

} // namespace Tavlo::Service
