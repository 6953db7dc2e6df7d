/*
 * Takes an address from the skin's input field, checks it and submits it as a sign-in or sign-out
 * record. Both buttons run through the same Submit, which differs only in the type it writes and
 * the success text it picks. Typed text is copied into the control's own address, and that copy is
 * what gets checked and sent.
 */
#include "NewsletterControl.h"

#include "BL/AppStringTableManager.h"
#include "Util/EmailAddress.h"
#include "Viewer/Component/FormFlow.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Component/MobileTextInput.h"

namespace Tavlo::Viewer {

namespace {
const QString kNoEmail = QStringLiteral("Error_Newsletter_NoEmail");
const QString kNoValidEmail = QStringLiteral("Error_Newsletter_NoValidEmail");
const QString kSignedIn = QStringLiteral("Success_Newsletter_SignIn");
const QString kSignedOut = QStringLiteral("Success_Newsletter_SignOut");
} // namespace

NewsletterControl::NewsletterControl(QQuickItem* parent)
    : ContentControl(parent), _Submission(this, [this] { emit isSubmittingChanged(); })
{
    setActiveFocusOnTab(true);
}

void NewsletterControl::setEmail(const QString& email)
{
    if (_Email == email) return;
    _Email = email;
    emit emailChanged();
}

void NewsletterControl::partAdded(const QString& name, QQuickItem* part)
{
    auto* input = qobject_cast<MobileTextInput*>(part);
    if (name != u"txtEmail" || !input) return;
    // An address set before the skin existed is put into the field here, ahead of the connection
    // below, so filling it does not come back as an edit.
    input->setText(_Email);
    // Return sends through the skin; the flow keeps the field above the keyboard.
    (new FormFlow(this, {}))->Add(input);
    connect(input, &MobileTextInput::textChanged, this, [this, input] { setEmail(input->text()); });
}

Util::XmlElement NewsletterControl::RecordXML(const QString& type) const
{
    Util::XmlElement record = Util::XmlElement::Create("Newsletter");
    record.SetAttribute("type", type);
    record.AppendChild("Email").SetText(Util::EmailAddress::Normalized(_Email));
    return record;
}

void NewsletterControl::Submit(const QString& type)
{
    if (_Submission.InFlight()) return;
    if (_Email.isEmpty()) return ShowMessage(kNoEmail);
    // The check uses the same normalised form that RecordXML sends. A field of blanks alone is not
    // empty, so it passes the line above and is judged here.
    if (!Util::EmailAddress::IsValid(Util::EmailAddress::Normalized(_Email)))
        return ShowMessage(kNoValidEmail);
    // The type is captured by value, so the callback does not depend on the caller's string.
    _Submission.Submit(ContentEventHandler(), RecordXML(type), [this, type](bool accepted) {
        if (accepted) ShowMessage(type == TYPE_SIGNIN ? kSignedIn : kSignedOut);
    });
}

void NewsletterControl::ShowMessage(const QString& key)
{
    auto* box = new MessageBox;
    connect(box, &MessageBox::okClick, this, [this] { forceActiveFocus(); });
    box->Show(BL::AppStringTableManager::Instance().Strings().Value(key).value_or(QString()),
              MessageBox::BUTTON_OK);
}

} // namespace Tavlo::Viewer
