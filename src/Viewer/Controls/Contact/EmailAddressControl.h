#pragma once
// EmailAddressControl: an "EmailAddress" element; a tap starts a new mail to "mailto:" with the
// address as written, its "?" and "&" part of the address and never read as mail headers.
#include "ContactLinkControl.h"
#include "Core/Platform/IUrlOpener.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class EmailAddressControl : public Tavlo::Viewer::ContactLinkControl
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString emailAddress READ Value WRITE SetValue NOTIFY valueChanged FINAL)

public:
    explicit EmailAddressControl(QQuickItem* parent = nullptr) : ContactLinkControl(parent) {}

protected:
    QString CaptionKey() const override { return QStringLiteral("Label_Contact_Email"); }
    QUrl AddressFor(const QString& value) const override { return Core::Platform::IUrlOpener::Mailto(value); }
};

} // namespace Tavlo::Viewer
