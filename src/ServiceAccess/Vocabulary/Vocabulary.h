#pragma once
// Vocabulary: what a content, a settings table and a string table may hold, as the app reads them.
// One table each: the service's folder check, its `reference` and `new` commands and the viewer
// read these rows, so a new element, attribute or setting is added here once.
#include <QString>
#include <QStringList>
#include <span>

namespace Tavlo::ServiceAccess::Vocabulary {

struct Attribute
{
    const char* name;
    bool required;
    const char* type;         // how the value is read: "text", "flag", "content id", "image", ...
    const char* defaultValue; // what the app takes when it is missing; "" for nothing
};

struct Element
{
    const char* name;
    bool control;     // shown on a content (a child of <Content> or of <MapButton>)
    bool leaf;        // its text is its value; otherwise it holds nothing but children
    bool anyChildren; // any child element (the app's own controls)
    bool targets;     // "contentId" leads to another content when tapped, unless "nonav" is "true"
    std::span<const Attribute> attributes;
    std::span<const char* const> children;
    const char* summary;
    // The skin part names of its skin a journey's "tap" (and "into") can name, besides the texts the
    // control shows.
    std::span<const char* const> taps = {};
};

struct Setting
{
    const char* key;
    const char* type; // "colour", "flag", "image", "seconds", "media id", "text", ...
    const char* defaultValue;
    const char* affects;
};

// The root element of every content and its attributes.
inline constexpr char ContentElement[] = "Content";
std::span<const Attribute> ContentAttributes();
// "active" on a control (and on an <Image>): exactly "false" leaves it out.
const Attribute& ActiveAttribute();

std::span<const Element> Elements();
// The row of this element; nullptr for one the app does not read.
const Element* FindElement(QStringView name);
const Attribute* FindAttribute(std::span<const Attribute> attributes, QStringView name);

std::span<const Setting> Settings();
const Setting* FindSetting(QStringView key);
// The default of a setting the app reads; a null string for one without and for an unknown key.
QString SettingDefault(QStringView key);

// The candidate closest to a misspelt name (letter case counts half), when it is close enough to
// be meant; else an empty string.
QString Nearest(const QString& name, const QStringList& candidates);

} // namespace Tavlo::ServiceAccess::Vocabulary
