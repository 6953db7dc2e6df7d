#include "StringKeyCheck.h"

#include "ClientFolderCheck.h"
#include "ServiceAccess/Vocabulary/Vocabulary.h"
#include "Util/BuiltInTexts.h"
#include "Util/Xml.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

namespace Tavlo::Service {

namespace {
QByteArray ReadFile(const QString& dir, const QString& name)
{
    // The folder check refuses links, but this reads on its own.
    if (!ClientFolderCheck::ForeignEntryProblem(dir, QFileInfo(QDir(dir).filePath(name))).isEmpty())
        return {};
    QFile file(QDir(dir).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys of a table that carry a value (an entry without one is missing to the app).
QSet<QString> Keys(const QByteArray& xml)
{
    QSet<QString> keys;
    const Util::XmlElement root = Util::XmlElement::Parse(xml);
    for (const Util::XmlElement& entry : root.Children())
        if (entry.Name() == u"String" && entry.HasAttribute("value")) keys.insert(entry.Attribute("key"));
    return keys;
}

QString Cell(const char* utf8)
{
    return QString::fromUtf8(utf8).replace(u'|', QStringLiteral("\\|"));
}
} // namespace

QStringList StringKeyCheck::Warnings(const QString& dir)
{
    const QJsonObject client = QJsonDocument::fromJson(ReadFile(dir, QStringLiteral("client.json"))).object();
    QMap<QString, QSet<QString>> tables; // by language code, in code order
    for (const QJsonValue& language : client.value(QStringLiteral("languages")).toArray()) {
        const QString code = language.toObject().value(QStringLiteral("code")).toString();
        tables.insert(code, Keys(ReadFile(dir, QStringLiteral("strings/%1.xml").arg(code))));
    }
    // A key the app does not read but is near one it reads is a misspelling, told by the folder
    // check; it stands for the key meant, not for a key of the client's own.
    const QStringList appKeys = Util::BuiltInTexts::Keys();
    const auto meant = [&](const QString& key) {
        return Util::BuiltInTexts::Find(key) ? QString() : ServiceAccess::Vocabulary::Nearest(key, appKeys);
    };
    QMap<QString, QSet<QString>> misspelt; // by language code: the app keys its typos stand for
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        for (const QString& key : it.value())
            if (const QString m = meant(key); !m.isEmpty()) misspelt[it.key()].insert(m);
    QStringList warnings;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        // Where a key this table lacks is: the app's keys first, then the other tables' own keys.
        auto holders = [&](const QString& key) {
            QStringList files;
            for (auto other = tables.cbegin(); other != tables.cend(); ++other)
                if (other.key() != it.key() && other.value().contains(key))
                    files << QStringLiteral("strings/%1.xml").arg(other.key());
            return files;
        };
        const QString file = QStringLiteral("strings/%1.xml").arg(it.key());
        for (const QString& key : appKeys) {
            if (it.value().contains(key) || misspelt.value(it.key()).contains(key)) continue;
            const QStringList others = holders(key);
            warnings << QStringLiteral("%1: no \"%2\", which the app reads%3 (it shows its built-in text)")
                            .arg(file, key,
                                 others.isEmpty() ? QString()
                                                  : QStringLiteral(" and %1 has").arg(others.join(u", ")));
        }
        QSet<QString> foreign;
        for (auto other = tables.cbegin(); other != tables.cend(); ++other)
            if (other.key() != it.key()) foreign += other.value();
        QStringList lacking;
        for (const QString& key : std::as_const(foreign))
            if (!it.value().contains(key) && !Util::BuiltInTexts::Find(key) && meant(key).isEmpty())
                lacking << key;
        lacking.sort();
        for (const QString& key : std::as_const(lacking))
            warnings
                << QStringLiteral("%1: no \"%2\", which %3 has").arg(file, key, holders(key).join(u", "));
    }
    return warnings;
}

QString StringKeyCheck::Table()
{
    QString out = QStringLiteral("| key | German | English |\n|---|---|---|\n");
    for (const Util::BuiltInText& row : Util::BuiltInTexts::All())
        out += QStringLiteral("| `%1` | %2 | %3 |\n")
                   .arg(QString::fromLatin1(row.key), Cell(row.german), Cell(row.english));
    return out;
}

} // namespace Tavlo::Service
