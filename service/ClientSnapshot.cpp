/*
 * Answers lookups on a client's loaded data and scans content XML for map positions, element names
 * and coupon ids. Content and Location both go through ResolveKey, so an element and its position
 * come from the same language's version. The static scanners use only the element they are given
 * and no snapshot fields, so they need no filled snapshot.
 */
#include "ClientSnapshot.h"

#include "Util/NumberText.h"

#include <QStringList>
#include <cmath>
#include <cstring>

namespace Tavlo::Service {

bool ClientSnapshot::HasLanguage(int id) const
{
    for (const Language& l : languages)
        if (l.id == id) return true;
    return false;
}

QString ClientSnapshot::LanguageCode(int id) const
{
    for (const Language& l : languages)
        if (l.id == id) return l.code;
    return {};
}

// The language id sits above bit 40 of a key, so the same content id in two languages gives two
// keys. The requested language is tried first and the default only on a miss; when both miss, -1
// is returned.
qint64 ClientSnapshot::ResolveKey(int languageId, qint64 contentId) const
{
    qint64 key = ContentKey(languageId, contentId);
    if (contents.contains(key)) return key;
    key = ContentKey(defaultLanguageId, contentId);
    return contents.contains(key) ? key : -1;
}

Util::XmlElement ClientSnapshot::Content(int languageId, qint64 contentId) const
{
    return contents.value(ResolveKey(languageId, contentId));
}

// The key is resolved against contents, not locations: a translated content without a position
// yields nothing, even when its default-language version has one.
std::optional<GeoPoint> ClientSnapshot::Location(int languageId, qint64 contentId) const
{
    // Follow the same fallback as the content itself.
    auto it = locations.constFind(ResolveKey(languageId, contentId));
    if (it == locations.constEnd()) return std::nullopt;
    return *it;
}

int ClientSnapshot::ChooseLanguage(const QStringList& preferred) const
{
    // Preference order outranks exactness. With "de-AT", "en" preferred and "en", "de-CH" offered,
    // "de-CH" wins through its primary part "de" before "en" is looked at.
    for (const QString& raw : preferred) {
        const QString code = raw.trimmed().toLower().replace(u'_', u'-');
        if (code.isEmpty()) continue;
        const QString primary = code.section(u'-', 0, 0);
        int partial = 0;
        for (const Language& l : languages) {
            const QString own = l.code.toLower().replace(u'_', u'-');
            if (own == code) return l.id;
            // Only the first partial match is kept, and the loop goes on because a later language
            // may still match exactly.
            if (!partial && own.section(u'-', 0, 0) == primary) partial = l.id;
        }
        if (partial) return partial;
    }
    return defaultLanguageId;
}

static std::optional<GeoPoint> LocationOfMap(const Util::XmlElement& map)
{
    const Util::XmlElement loc = map.FirstChild("Location");
    if (!loc || !loc.HasAttribute("lat") || !loc.HasAttribute("long")) return std::nullopt;
    const double lat = Util::NumberText::Parse(loc.AttributeUtf8("lat"));
    const double lon = Util::NumberText::Parse(loc.AttributeUtf8("long"));
    // The finite test is needed besides the ranges: NaN compares false with 90 and 180 and would
    // pass them.
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180)
        return std::nullopt;
    return GeoPoint{lat, lon};
}

std::optional<GeoPoint> ClientSnapshot::FindLocation(const Util::XmlElement& content)
{
    // Document order, depth first.
    std::vector<pugi::xml_node> stack{content.Node()};
    while (!stack.empty()) {
        pugi::xml_node node = stack.back();
        stack.pop_back();
        if (node != content.Node() && std::strcmp(node.name(), "Map") == 0) {
            // A map without a usable position does not end the search; its children and the later
            // maps still get their turn.
            if (auto p = LocationOfMap(content.Wrap(node))) return p;
        }
        std::vector<pugi::xml_node> kids;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) kids.push_back(c);
        // Pushed in reverse, so the first child is on top of the stack and its whole subtree is
        // visited before its next sibling.
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return std::nullopt;
}

bool ClientSnapshot::Holds(const Util::XmlElement& content, const char* elementName)
{
    struct Finder : pugi::xml_tree_walker
    {
        const char* name;
        bool found = false;
        bool for_each(pugi::xml_node& n) override
        {
            found = n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
            // Returning false ends the traversal, so found keeps the value of the matching node
            // instead of being overwritten by the next one.
            return !found;
        }
    } finder;
    finder.name = elementName;
    content.Node().traverse(finder);
    return finder.found;
}

void ClientSnapshot::CollectCouponIds(const Util::XmlElement& content, QSet<qint64>& ids)
{
    struct Finder : pugi::xml_tree_walker
    {
        QSet<qint64>* ids;
        bool for_each(pugi::xml_node& n) override
        {
            if (n.type() != pugi::node_element || std::strcmp(n.name(), "CouponListButton") != 0) return true;
            const double id = Util::NumberText::Parse(n.attribute("contentId").value());
            // Up to 9e15, below 2^53, a double holds whole numbers exactly, so the cast loses
            // nothing. Ids such as 0 or 12.5 are skipped.
            if (std::isfinite(id) && id >= 1 && id <= 9e15 && id == std::floor(id)) ids->insert(qint64(id));
            return true;
        }
    } finder;
    finder.ids = &ids;
    content.Node().traverse(finder);
}

} // namespace Tavlo::Service
