/*
 * Runs the entry form as a small state machine: input, confirm, finish. Send validates and moves
 * on to the terms, denying them clears the form and goes back, and accepting submits the entry,
 * whose result leads to the finish page or back to the input. One field table drives the focus
 * order, the required parts, the checks, the clearing and most of the record. The inputs
 * themselves hold the entered values, so nothing is copied until the entry is built.
 */
#include "SweepstakeControl.h"

#include "BL/AppStringTableManager.h"
#include "ServiceAccess/Transfer/SweepstakeEntry.h"
#include "Util/EmailAddress.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/FormFlow.h"
#include "Viewer/Component/MobileTextInput.h"

namespace Tavlo::Viewer {

namespace {
// The inputs in reading order (Next and Return walk it) and the field each fills; the answer is the
// entry's optional last field.
using Entry = ServiceAccess::SweepstakeEntry;
// Ties a skin part to the entry member it fills. A null member marks the answer, which EntryXML
// adds by itself and only when the draw asks a question.
struct Field
{
    const char* part;
    QString Entry::*value;
};
constexpr Field kFields[] = {{"txtFirstName", &Entry::firstName},
                             {"txtLastName", &Entry::lastName},
                             {"txtStreet", &Entry::street},
                             {"txtZIP", &Entry::zip},
                             {"txtCity", &Entry::city},
                             {"txtEmail", &Entry::email},
                             {"txtAnswer", nullptr}};
const QString kAnswerPart = QStringLiteral("txtAnswer");
const QString kEmailPart = QStringLiteral("txtEmail");
const QString kGroupAnswer = QStringLiteral("groupAnswer");
} // namespace

SweepstakeControl::SweepstakeControl(QQuickItem* parent)
    : ContentControl(parent), _Submission(this, [this] { emit isSubmittingChanged(); })
{
    SetEnableConfigurationEvent(true);
    SetFitHeightToContainer(true);
    setActiveFocusOnTab(true);
}

void SweepstakeControl::InitializeControl()
{
    const Util::XmlElement& e = ContentElement();
    auto child = [&](const char* name) { return OwnText(e.FirstChild(name)); };
    _InputTitleText = child("InputTitle");
    _InputText = child("InputText");
    _ConfirmationText = child("Terms");
    _FinishTitleText = child("FinishTitle");
    _FinishText = child("FinishText");
    _ShowAnswerGroup = IsTrue(child("Answer"));
    emit textsChanged();
}

void SweepstakeControl::StartControl()
{
    // The flow is made once and kept, so another start does not add the inputs a second time.
    if (!_Flow) {
        // Next goes down the form, Return on the last field sends it, and marks go once fixed.
        _Flow = new FormFlow(
            this, [this] { HandleButtonSendClick(); },
            [this](MobileTextInput* input) { return FieldError(input->objectName(), input); });
        for (const Field& f : kFields)
            _Flow->Add(Input(QString::fromLatin1(f.part)));
    }
    // Without a question the answer row holds nothing.
    if (_ShowAnswerGroup) return;
    // Hiding takes effect at once, while deleteLater waits for the event loop. Until then the
    // answer input can still be found, which is one reason FieldError has to let it pass.
    if (QQuickItem* group = skinPart(kGroupAnswer)) {
        const auto children = group->childItems();
        for (QQuickItem* child : children) {
            child->setVisible(false);
            child->deleteLater();
        }
    }
}

QStringList SweepstakeControl::requiredSkinParts() const
{
    QStringList parts{kGroupAnswer, QStringLiteral("btnSend"), QStringLiteral("btnAcceptTerms"),
                      QStringLiteral("btnDenyTerms")};
    for (const Field& f : kFields)
        parts << QString::fromLatin1(f.part);
    return parts;
}

MobileTextInput* SweepstakeControl::Input(const QString& part) const
{
    return qobject_cast<MobileTextInput*>(skinPart(part));
}

// The order of the checks matters: without a question an empty answer is no error, and an empty
// e-mail gets the required mark before its form is looked at.
QString SweepstakeControl::FieldError(const QString& part, const MobileTextInput* input) const
{
    const auto& strings = BL::AppStringTableManager::Instance();
    if (part == kAnswerPart && !_ShowAnswerGroup) return {};
    if (input->text().isEmpty()) return strings.ReadNonBlank(REQUIRED_KEY);
    if (part == kEmailPart && !Util::EmailAddress::IsValid(Util::EmailAddress::Normalized(input->text())))
        return strings.ReadNonBlank(WRONG_EMAIL_KEY);
    return {};
}

bool SweepstakeControl::Validate()
{
    bool valid = true;
    for (const Field& f : kFields) {
        const QString part = QString::fromLatin1(f.part);
        MobileTextInput* input = Input(part);
        if (!input) continue;
        input->setErrorString(FieldError(part, input));
        // Validity follows the mark just set. With six good inputs and no question, the empty
        // answer gets an empty mark and the form passes; one empty city is enough to hold it back.
        if (!input->errorString().isEmpty()) valid = false;
    }
    return valid;
}

Util::XmlElement SweepstakeControl::EntryXML() const
{
    auto text = [this](const QString& part) {
        MobileTextInput* input = Input(part);
        return input ? input->text() : QString();
    };
    Entry entry;
    for (const Field& f : kFields)
        if (f.value) entry.*f.value = text(QString::fromLatin1(f.part));
    // The address is sent in the form that FieldError checked, not as typed.
    entry.email = Util::EmailAddress::Normalized(entry.email);
    if (_ShowAnswerGroup) entry.answer = text(kAnswerPart);
    return entry.ToXML();
}

void SweepstakeControl::HandleButtonSendClick()
{
    // The flow calls this too when Return is pressed on the last field, so a call outside the
    // input page is ignored.
    if (_CurrentState != STATE_INPUT) return;
    if (!Validate()) {
        if (_Flow) _Flow->FocusFirstError();
        return;
    }
    // Scrolling stays off through the terms and the finish page. It comes back on denial, on
    // refusal or when the control is unloaded.
    SetAllowVerticalScroll(false);
    SetState(STATE_CONFIRM);
    forceActiveFocus();
}

void SweepstakeControl::HandleButtonDenyTermsClick()
{
    // Denying is ignored while an entry is under way, as its result would otherwise arrive on a
    // form already cleared.
    if (_CurrentState != STATE_CONFIRM || _Submission.InFlight()) return;
    SetAllowVerticalScroll(true);
    ClearInputs();
    SetState(STATE_INPUT);
    forceActiveFocus();
}

void SweepstakeControl::HandleButtonAcceptTermsClick()
{
    if (_CurrentState != STATE_CONFIRM) return;
    const Util::XmlElement entry = EntryXML();
    // Preview mode shows the finish page without submitting anything.
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) {
        SetState(STATE_FINISH);
        return;
    }
    _Submission.Submit(ContentEventHandler(), entry, [this](bool accepted) { OnResult(accepted); });
}

void SweepstakeControl::OnResult(bool accepted)
{
    if (accepted) {
        SetState(STATE_FINISH);
    } else {
        SetAllowVerticalScroll(true);
        SetState(STATE_INPUT); // every input kept, so the entry can go again
    }
    forceActiveFocus();
}

void SweepstakeControl::UnloadControl()
{
    // A submission still pending could otherwise report to OnResult and change the page of a form
    // that has been reset.
    _Submission.Forget();
    SetAllowVerticalScroll(true);
    ClearInputs();
    SetState(STATE_INPUT);
}

void SweepstakeControl::ClearInputs()
{
    for (const Field& f : kFields) {
        if (MobileTextInput* input = Input(QString::fromLatin1(f.part))) {
            input->setText(QString());
            input->setErrorString(QString());
        }
    }
}

void SweepstakeControl::SetState(const QString& state)
{
    if (_CurrentState == state) return;
    // Stored before the skin state is invalidated, because getCurrentSkinState returns this
    // member.
    _CurrentState = state;
    invalidateSkinState();
}

} // namespace Tavlo::Viewer
