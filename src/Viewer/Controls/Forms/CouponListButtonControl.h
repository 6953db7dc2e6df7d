#pragma once
// CouponListButtonControl ("CouponListButton"): one coupon of a list, a ticket in two parts. The
// left part opens the coupon's own screen like a text menu button; the right part redeems it after
// a Yes/No question, reporting "UsedCoupon" to the service. A used coupon (as the service sends it,
// or after a redemption it accepted) shows the used look and cannot be redeemed again.
#include "Viewer/Component/FormSubmission.h"
#include "Viewer/Controls/Menu/TextMenuButtonControl.h"

namespace Tavlo::Viewer {

class CouponListButtonControl : public Tavlo::Viewer::TextMenuButtonControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(bool isUsed READ isUsed NOTIFY isUsedChanged FINAL)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged FINAL)

public:
    static inline const QString PREVIEW_NO_COUPON_SUPPORT = QStringLiteral("previewNoCouponSupport");
    static inline const QString QUESTION_KEY = QStringLiteral("Label_Coupon_ValidateQuestion");

    explicit CouponListButtonControl(QQuickItem* parent = nullptr);

    bool isUsed() const { return _IsUsed; }
    bool isSubmitting() const { return _Submission.InFlight(); }

    // The validate button: the question, then on Yes the report to the service.
    Q_INVOKABLE void ValidateButtonClick();
    // What is sent on Yes.
    Util::XmlElement UsedCouponXML() const;

signals:
    void isUsedChanged();
    void isSubmittingChanged();

protected:
    void InitializeControl() override;

private:
    void Redeem();
    void SetUsed(bool used);

    bool _IsUsed = false;
    bool _Asking = false;
    FormSubmission _Submission;
};

} // namespace Tavlo::Viewer
