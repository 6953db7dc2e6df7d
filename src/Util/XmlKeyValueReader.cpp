#include "XmlKeyValueReader.h"

#include <cstdint>
#include <cstring>

namespace Tavlo::Util {

namespace {
// pugixml's records, as its releases lay them out when built without PUGIXML_COMPACT, are runs of
// pointer-sized fields. A node: header (its type in the low four bits), name, value, parent,
// first child, previous sibling, next sibling, first attribute. An attribute: header, name,
// value, previous, next. Only the fields below are read, and only once LayoutMatches() has
// found them where the handles say they are.
enum : int { NodeHeader = 0, NodeFirstChild = 4, NodeNextSibling = 6, NodeFirstAttribute = 7 };
enum : int { AttributeName = 1, AttributeValue = 2, AttributeNext = 4 };
constexpr uintptr_t TypeMask = 15;

template <class T> T field(const void* record, int index)
{
    static_assert(sizeof(T) == sizeof(void*));
    T v;
    std::memcpy(&v, static_cast<const char*>(record) + size_t(index) * sizeof(void*), sizeof v);
    return v;
}

const void* next(const void* record, int index)
{
    return field<const void*>(record, index);
}

bool isKey(const char* name)
{
    return name[0] == 'k' && name[1] == 'e' && name[2] == 'y' && name[3] == 0;
}

bool isValue(const char* name)
{
    return name[0] == 'v' && name[1] == 'a' && name[2] == 'l' && name[3] == 'u' && name[4] == 'e' &&
           name[5] == 0;
}

// Reads every field the direct reader uses on a small document, parsed and then written through
// the handles, and compares it with what the handles give.
bool LayoutMatches()
{
    pugi::xml_document doc;
    if (!doc.load_string("<p><a key=\"k\" value=\"v\" other=\"\"/> <b/><c x=\"1\">t</c></p>",
                         pugi::parse_default | pugi::parse_ws_pcdata))
        return false;
    pugi::xml_node p = doc.document_element();
    pugi::xml_node d = p.append_child("d");
    d.append_attribute("key"); // no value text: the handle reads ""
    d.append_attribute("value") = "w";
    std::vector<pugi::xml_node> nodes{doc, p};
    for (pugi::xml_node n : p.children()) {
        nodes.push_back(n);
        for (pugi::xml_node c : n.children())
            nodes.push_back(c);
    }
    for (const pugi::xml_node& n : nodes) {
        const void* r = n.internal_object();
        if ((field<uintptr_t>(r, NodeHeader) & TypeMask) != uintptr_t(n.type())) return false;
        if (next(r, NodeFirstChild) != n.first_child().internal_object()) return false;
        if (next(r, NodeNextSibling) != n.next_sibling().internal_object()) return false;
        if (next(r, NodeFirstAttribute) != n.first_attribute().internal_object()) return false;
        for (pugi::xml_attribute a : n.attributes()) {
            const void* ra = a.internal_object();
            const char* value = field<const char*>(ra, AttributeValue);
            if (field<const char*>(ra, AttributeName) != a.name()) return false;
            if (value ? value != a.value() : a.value()[0] != 0) return false;
            if (next(ra, AttributeNext) != a.next_attribute().internal_object()) return false;
        }
    }
    return true;
}
} // namespace

bool XmlKeyValueReader::DirectReadable()
{
    static const bool matches = LayoutMatches();
    return matches;
}

void XmlKeyValueReader::Read(pugi::xml_node parent, const char* missingValue, std::vector<Entry>& out)
{
    if (!DirectReadable()) return ReadByHandles(parent, missingValue, out);
    const void* root = parent.internal_object();
    if (!root) return;
    for (const void* n = next(root, NodeFirstChild); n; n = next(n, NodeNextSibling)) {
        const void* a = next(n, NodeFirstAttribute);
        if (!a) {
            if ((field<uintptr_t>(n, NodeHeader) & TypeMask) == uintptr_t(pugi::node_element))
                out.push_back({"", missingValue});
            continue;
        }
        const char* key = nullptr;
        const char* value = nullptr;
        for (; a; a = next(a, AttributeNext)) {
            const char* name = field<const char*>(a, AttributeName);
            if (!name) continue;
            if (!key && isKey(name)) {
                key = field<const char*>(a, AttributeValue);
                if (!key) key = "";
            } else if (!value && isValue(name)) {
                value = field<const char*>(a, AttributeValue);
                if (!value) value = "";
            } else {
                continue;
            }
            if (key && value) break;
        }
        out.push_back({key ? key : "", value ? value : missingValue});
    }
}

void XmlKeyValueReader::ReadByHandles(pugi::xml_node parent, const char* missingValue,
                                      std::vector<Entry>& out)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        pugi::xml_attribute a = n.first_attribute();
        if (!a) {
            if (n.type() == pugi::node_element) out.push_back({"", missingValue});
            continue;
        }
        const char* key = nullptr;
        const char* value = nullptr;
        for (; a; a = a.next_attribute()) {
            const char* name = a.name();
            if (!key && isKey(name))
                key = a.value();
            else if (!value && isValue(name))
                value = a.value();
            else
                continue;
            if (key && value) break;
        }
        out.push_back({key ? key : "", value ? value : missingValue});
    }
}

} // namespace Tavlo::Util
