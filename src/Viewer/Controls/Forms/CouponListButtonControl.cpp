/*
 * Redeems a coupon in steps: a tap asks a question, Yes submits the record, and an accepted answer
 * marks the coupon as used. Three conditions block a new tap: the used mark, an open question and
 * a submission in flight. In preview mode the tap ends before the question.
 */
#include "CouponListButtonControl.h"

#include "BL/AppStringTableManager.h"
#include "Core/SorviApplication.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/MessageBox.h"

namespace Tavlo::Viewer {

CouponListButtonControl::CouponListButtonControl(QQuickItem* parent)
    : TextMenuButtonControl(parent), _Submission(this, [this] { emit isSubmittingChanged(); })
{
}

void CouponListButtonControl::InitializeControl()
{
    TextMenuButtonControl::InitializeControl();
    SetUsed(AttributeIsTrue(ContentElement(), "used"));
}

Util::XmlElement CouponListButtonControl::UsedCouponXML() const
{
    Util::XmlElement used = Util::XmlElement::Create("UsedCoupon");
    used.SetAttribute("ContentId", ContentElement().Attribute("contentId"));
    return used;
}

void CouponListButtonControl::ValidateButtonClick()
{
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) {
        if (Core::SorviApplication::HasInstance())
            Core::SorviApplication::instance()->RaisePreviewEvent(PREVIEW_NO_COUPON_SUPPORT);
        return;
    }
    // Redeemed once is redeemed for good; one question at a time.
    if (_IsUsed || _Asking || _Submission.InFlight()) return;
    // Redeeming cannot be undone: a client's blank question is not asked as an empty box.
    const QString question = BL::AppStringTableManager::Instance().ReadNonBlank(QUESTION_KEY);
    // Set before the box is shown, so a second tap opens no second question; either answer clears
    // it.
    _Asking = true;
    auto* box = new MessageBox;
    // With this control as context, Qt drops the connection if the control is destroyed while the
    // box is open.
    connect(box, &MessageBox::yesClick, this, [this] {
        _Asking = false;
        Redeem();
    });
    connect(box, &MessageBox::noClick, this, [this] { _Asking = false; });
    box->Show(question, MessageBox::BUTTON_YESNO);
}

void CouponListButtonControl::Redeem()
{
    if (_IsUsed) return;
    // A refusal leaves the coupon unused, so it can be tried again.
    _Submission.Submit(ContentEventHandler(), UsedCouponXML(), [this](bool accepted) {
        if (accepted) SetUsed(true);
    });
}

void CouponListButtonControl::SetUsed(bool used)
{
    if (_IsUsed == used) return;
    _IsUsed = used;
    emit isUsedChanged();
}

} // namespace Tavlo::Viewer
