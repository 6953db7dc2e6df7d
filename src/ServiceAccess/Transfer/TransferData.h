#pragma once
// TransferData: one record of a batch. All of a record's data live in its XML element; subclasses
// only add typed accessors over its attributes and children.
#include "Util/Xml.h"

#include <QString>
#include <functional>
#include <memory>

namespace Tavlo::ServiceAccess {

class TransferData
{
public:
    explicit TransferData(const QString& name);
    virtual ~TransferData() = default;

    // The element name given at construction (the record kind).
    QString TransferDataKey() const { return _TransferDataKey; }

    double RequestId() const { return NumberAttribute("RequestId"); }
    void SetRequestId(double id) { SetNumberAttribute("RequestId", id); }

    // Takes the element as the record's own; no copy is made.
    void FromXML(const Util::XmlElement& xml);
    // The record's own element; no copy is made.
    Util::XmlElement ToXML() const { return Element(); }

    // "Sorvi.Tavlo.ServiceAccess.Transfer." followed by the class name.
    QString QualifiedClassName() const;
    // The bare class name; every record class overrides it.
    virtual QString ClassName() const { return QStringLiteral("TransferData"); }

    static inline const QString QualifiedNamePrefix = QStringLiteral("Sorvi.Tavlo.ServiceAccess.Transfer.");

protected:
    QString TextAttribute(const char* name) const { return _XML.Attribute(name); }
    void SetTextAttribute(const char* name, const QString& value) { Element().SetAttribute(name, value); }
    // Missing or empty reads 0; text that is no number reads NaN.
    double NumberAttribute(const char* name) const;
    void SetNumberAttribute(const char* name, double value);
    bool HasAttribute(const char* name) const { return _XML.HasAttribute(name); }
    // Calls f(key, value) for every element child of a key-value table, in document order, with its
    // "key" and "value" attributes (a missing key reads empty; value is nullptr when missing). The
    // first attribute of each name counts; text nodes between the children are skipped.
    template <class F> static void ForEachKeyValue(pugi::xml_node table, F&& f)
    {
        // Tables have hundreds of children and every pugixml accessor is a call into the library
        // (looking an attribute up by name also calls strcmp per attribute), so each step asks it
        // as little as it can: type() also ends the walk (node_null), and the end of the
        // attributes is the empty name that pugixml gives past the last one.
        for (pugi::xml_node n = table.first_child();; n = n.next_sibling()) {
            const pugi::xml_node_type type = n.type();
            if (type == pugi::node_null) break;
            if (type != pugi::node_element) continue;
            const char* key = nullptr;
            const char* value = nullptr;
            for (pugi::xml_attribute a = n.first_attribute(); !(key && value); a = a.next_attribute()) {
                const char* name = a.name();
                if (name[0] == 'k' && name[1] == 'e' && name[2] == 'y' && name[3] == 0) {
                    if (!key) key = a.value();
                } else if (name[0] == 'v' && name[1] == 'a' && name[2] == 'l' && name[3] == 'u' &&
                           name[4] == 'e' && name[5] == 0) {
                    if (!value) value = a.value();
                } else if (name[0] == 0) {
                    break;
                }
            }
            f(key ? key : "", value);
        }
    }
    // Called after FromXML so records with cached maps can drop them.
    virtual void XmlReplaced() {}

    // The record's element for writing. A new record's element is made on first use: a record
    // read from an answer takes the answer's element instead and never needs one of its own.
    Util::XmlElement& Element() const
    {
        if (_XML.IsNull()) _XML = Util::XmlElement::Create(_TransferDataKey.toUtf8().constData());
        return _XML;
    }

    // The record's element for reading (empty until the record has one; reads give empty values).
    mutable Util::XmlElement _XML;

private:
    QString _TransferDataKey;
};

using TransferDataPtr = std::shared_ptr<TransferData>;
using TransferCallback = std::function<void(const TransferDataPtr&)>;

} // namespace Tavlo::ServiceAccess
