#pragma once
// NewsletterControl ("Newsletter"): signs an e-mail address in to the client's newsletter or out of
// it. The address is checked here and by the service; each outcome is told in a message box (a
// refusal by the application), and the address stays in the field.
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Component/FormSubmission.h"

#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class NewsletterControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged FINAL)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged FINAL)

public:
    static inline const QString TYPE_SIGNIN = QStringLiteral("signin");
    static inline const QString TYPE_SIGNOUT = QStringLiteral("signout");

    explicit NewsletterControl(QQuickItem* parent = nullptr);

    QString email() const { return _Email; }
    void setEmail(const QString& email);
    bool isSubmitting() const { return _Submission.InFlight(); }

    Q_INVOKABLE void HandleButtonSignInClick() { Submit(TYPE_SIGNIN); }
    Q_INVOKABLE void HandleButtonSignOutClick() { Submit(TYPE_SIGNOUT); }

    // The record for that type, with the address as the guest means it (blanks at the end cut).
    Util::XmlElement RecordXML(const QString& type) const;

signals:
    void emailChanged();
    void isSubmittingChanged();

protected:
    QStringList requiredSkinParts() const override { return {QStringLiteral("txtEmail")}; }
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    void Submit(const QString& type);
    void ShowMessage(const QString& key);

    QString _Email;
    FormSubmission _Submission;
};

} // namespace Tavlo::Viewer
