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
    Util::XmlElement ToXML() const { return _XML; }

    // "Sorvi.Tavlo.ServiceAccess.Transfer." followed by the class name.
    QString QualifiedClassName() const;
    // The bare class name; every record class overrides it.
    virtual QString ClassName() const { return QStringLiteral("TransferData"); }

    static inline const QString QualifiedNamePrefix = QStringLiteral("Sorvi.Tavlo.ServiceAccess.Transfer.");

protected:
    QString TextAttribute(const char* name) const { return _XML.Attribute(name); }
    void SetTextAttribute(const char* name, const QString& value) { _XML.SetAttribute(name, value); }
    // Missing or empty reads 0; text that is no number reads NaN.
    double NumberAttribute(const char* name) const;
    void SetNumberAttribute(const char* name, double value);
    bool HasAttribute(const char* name) const { return _XML.HasAttribute(name); }
    // Called after FromXML so records with cached maps can drop them.
    virtual void XmlReplaced() {}

    Util::XmlElement _XML;

private:
    QString _TransferDataKey;
};

using TransferDataPtr = std::shared_ptr<TransferData>;
using TransferCallback = std::function<void(const TransferDataPtr&)>;

} // namespace Tavlo::ServiceAccess
