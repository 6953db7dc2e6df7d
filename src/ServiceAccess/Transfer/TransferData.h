#pragma once
// TransferData: one record of a batch. All of a record's data live in its XML element; subclasses
// only add typed accessors over its attributes and children.
#include "Util/StringObject.h"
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
    // The key-value children of the record's element ("key" and "value" attributes; the first of
    // each name counts, a missing key reads empty, text nodes are skipped) as a table over the
    // answer's own text, which it keeps alive. A child without "value" gets missingValue
    // (nullptr: present without a text). A later child with the same key wins.
    Util::StringObject ReadKeyValueTable(const char* missingValue) const;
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
