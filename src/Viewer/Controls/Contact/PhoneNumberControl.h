#pragma once
// PhoneNumberControl: a "PhoneNumber" element, shown as written; a tap dials it as a "tel:" address
// (IUrlOpener::Tel: digits, "#", "*", separators as "-").
#include "ContactLinkControl.h"
#include "Core/Platform/IUrlOpener.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class PhoneNumberControl : public Tavlo::Viewer::ContactLinkControl
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phoneNumber READ Value WRITE SetValue NOTIFY valueChanged FINAL)

public:
    explicit PhoneNumberControl(QQuickItem* parent = nullptr) : ContactLinkControl(parent) {}

protected:
    QString CaptionKey() const override { return QStringLiteral("Label_Contact_Phone"); }
    QUrl AddressFor(const QString& value) const override { return Core::Platform::IUrlOpener::Tel(value); }
};

} // namespace Tavlo::Viewer
