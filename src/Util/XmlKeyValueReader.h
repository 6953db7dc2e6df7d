#pragma once
// XmlKeyValueReader: the key-value children of an element (settings, string tables) read as
// pairs of texts that point into the element's document.
//
// Every accessor of pugixml's handles is a call into the shared library, and stepping to the next
// node or attribute is three (the new handle is built by an out-of-line constructor), so a table
// of a few hundred entries spent most of its reading time in calls. Where the library's node
// records have the layout this build of pugixml gives them (checked once against its handles on a
// probe document), the reader steps through them directly; anywhere else it uses the handles.
// Both give the same pairs.
#include "StringObject.h"

#include <pugixml.hpp>
#include <vector>

namespace Tavlo::Util {

class XmlKeyValueReader
{
public:
    using Entry = StringObject::RawEntry;

    // Appends one entry per element child of parent, in document order: the first "key" and
    // the first "value" attribute count, a missing key reads "", a missing value reads
    // missingValue. Text children are skipped.
    static void Read(pugi::xml_node parent, const char* missingValue, std::vector<Entry>& out);
    // The same through pugixml's handles only.
    static void ReadByHandles(pugi::xml_node parent, const char* missingValue, std::vector<Entry>& out);
    // Whether Read steps through the node records directly in this process.
    static bool DirectReadable();
};

} // namespace Tavlo::Util
