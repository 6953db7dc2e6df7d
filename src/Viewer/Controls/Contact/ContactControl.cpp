#include "ContactControl.h"

#include "ContactLinkControl.h"

namespace Tavlo::Viewer {

const char* ContactControl::PartElement(Part part)
{
    static const char* const names[PartCount] = {"Address",      "PhoneNumber", "Fax",
                                                 "EmailAddress", "WebsiteUrl",  "Text"};
    return names[part];
}

QString ContactControl::captionAddress() const
{
    return ContactLinkControl::Caption(QStringLiteral("Label_Contact_Address"));
}

QString ContactControl::captionFax() const
{
    return ContactLinkControl::Caption(QStringLiteral("Label_Contact_Fax"));
}

QString ContactControl::captionWebsiteUrl() const
{
    return ContactLinkControl::Caption(QStringLiteral("Label_Contact_Website"));
}

void ContactControl::StartControl()
{
    for (int p = 0; p < PartCount; ++p) {
        const Util::XmlElement child = ContentElement().FirstChild(PartElement(Part(p)));
        const QString text = child.IsNull() ? QString() : OwnText(child);
        _Show[p] = !text.trimmed().isEmpty(); // blanks alone are no value either
        _Text[p] = _Show[p] ? text : QString();
    }
    emit contactChanged();
    // The website link takes the handler from the skin, which may have been made before it was given.
    emit contentEventHandlerChanged();
}

} // namespace Tavlo::Viewer
