#pragma once
// ContactControl: a "Contact" element, a block of contact data. Each of its parts ("Address",
// "PhoneNumber", "Fax", "EmailAddress", "WebsiteUrl", "Text") is shown only when the element has it
// with a text; the phone number dials, the e-mail address starts a mail and the website opens inside
// the app. The fields are filled once both the skin and the element are there.
#include "Viewer/Component/ContentControl.h"

namespace Tavlo::Viewer {

class ContactControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool showAddress READ showAddress NOTIFY contactChanged FINAL)
    Q_PROPERTY(bool showPhoneNumber READ showPhoneNumber NOTIFY contactChanged FINAL)
    Q_PROPERTY(bool showFax READ showFax NOTIFY contactChanged FINAL)
    Q_PROPERTY(bool showEmailAddress READ showEmailAddress NOTIFY contactChanged FINAL)
    Q_PROPERTY(bool showWebsiteUrl READ showWebsiteUrl NOTIFY contactChanged FINAL)
    Q_PROPERTY(bool showText READ showText NOTIFY contactChanged FINAL)
    Q_PROPERTY(QString textAddress READ textAddress NOTIFY contactChanged FINAL)
    Q_PROPERTY(QString textPhoneNumber READ textPhoneNumber NOTIFY contactChanged FINAL)
    Q_PROPERTY(QString textFax READ textFax NOTIFY contactChanged FINAL)
    Q_PROPERTY(QString textEmailAddress READ textEmailAddress NOTIFY contactChanged FINAL)
    Q_PROPERTY(QString textWebsiteUrl READ textWebsiteUrl NOTIFY contactChanged FINAL)
    Q_PROPERTY(QString textText READ textText NOTIFY contactChanged FINAL)
    // Captions of the parts shown as plain labels (the phone and e-mail controls bring their own).
    Q_PROPERTY(QString captionAddress READ captionAddress CONSTANT FINAL)
    Q_PROPERTY(QString captionFax READ captionFax CONSTANT FINAL)
    Q_PROPERTY(QString captionWebsiteUrl READ captionWebsiteUrl CONSTANT FINAL)

public:
    // The parts, in the order they are read and shown.
    enum Part { Address, PhoneNumber, Fax, EmailAddress, WebsiteUrl, Text, PartCount };
    static const char* PartElement(Part part);

    explicit ContactControl(QQuickItem* parent = nullptr) : ContentControl(parent) {}

    bool IsShown(Part part) const { return _Show[part]; }
    QString PartText(Part part) const { return _Text[part]; }
    bool showAddress() const { return _Show[Address]; }
    bool showPhoneNumber() const { return _Show[PhoneNumber]; }
    bool showFax() const { return _Show[Fax]; }
    bool showEmailAddress() const { return _Show[EmailAddress]; }
    bool showWebsiteUrl() const { return _Show[WebsiteUrl]; }
    bool showText() const { return _Show[Text]; }
    QString textAddress() const { return _Text[Address]; }
    QString textPhoneNumber() const { return _Text[PhoneNumber]; }
    QString textFax() const { return _Text[Fax]; }
    QString textEmailAddress() const { return _Text[EmailAddress]; }
    QString textWebsiteUrl() const { return _Text[WebsiteUrl]; }
    QString textText() const { return _Text[Text]; }
    QString captionAddress() const;
    QString captionFax() const;
    QString captionWebsiteUrl() const;

signals:
    void contactChanged();

protected:
    // The later of skin ready and element given.
    void StartControl() override;

private:
    bool _Show[PartCount] = {};
    QString _Text[PartCount];
};

} // namespace Tavlo::Viewer
