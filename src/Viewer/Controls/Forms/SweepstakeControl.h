#pragma once
// SweepstakeControl ("Sweepstake"): a prize draw in three pages. The entry form (six inputs and, when
// the draw asks a question, an answer) is checked, the terms are shown, and on acceptance the entry
// goes to the service; the thank-you page follows its success. A refused entry returns to the form
// with every input kept. Leaving the screen resets it, so a visit from the view cache starts empty.
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Component/FormSubmission.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class FormFlow;
class MobileTextInput;

class SweepstakeControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString inputTitleText READ inputTitleText NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString inputText READ inputText NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString finishTitleText READ finishTitleText NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString finishText READ finishText NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool showAnswer READ showAnswer NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged FINAL)

public:
    static inline const QString STATE_INPUT = QStringLiteral("input");
    static inline const QString STATE_CONFIRM = QStringLiteral("confirm");
    static inline const QString STATE_FINISH = QStringLiteral("finish");
    // The marks of an empty input and of an address that is no e-mail address (string-table keys).
    static inline const QString REQUIRED_KEY = QStringLiteral("Error_Sweepstake_Required");
    static inline const QString WRONG_EMAIL_KEY = QStringLiteral("Error_Sweepstake_WrongEmail");

    explicit SweepstakeControl(QQuickItem* parent = nullptr);

    QString inputTitleText() const { return _InputTitleText; }
    QString inputText() const { return _InputText; }
    QString confirmationText() const { return _ConfirmationText; }
    QString finishTitleText() const { return _FinishTitleText; }
    QString finishText() const { return _FinishText; }
    bool showAnswer() const { return _ShowAnswerGroup; }
    bool isSubmitting() const { return _Submission.InFlight(); }
    QString CurrentState() const { return _CurrentState; }

    Q_INVOKABLE void HandleButtonSendClick();
    Q_INVOKABLE void HandleButtonDenyTermsClick();
    Q_INVOKABLE void HandleButtonAcceptTermsClick();

    // Checks every input, so all marks show at once; true when the entry may be sent.
    bool Validate();
    // The mark the input of that part shows for its value; empty when it is fine.
    QString FieldError(const QString& part, const MobileTextInput* input) const;
    // The entry as it is sent: FirstName, LastName, Street, ZIP, City, Email and, with the answer
    // field, Answer.
    Util::XmlElement EntryXML() const;

    void UnloadControl() override;

signals:
    void textsChanged();
    void isSubmittingChanged();

protected:
    void InitializeControl() override;
    void StartControl() override;
    QString getCurrentSkinState() const override { return _CurrentState; }
    QStringList requiredSkinParts() const override;

private:
    MobileTextInput* Input(const QString& part) const;
    void SetState(const QString& state);
    void ClearInputs();
    void OnResult(bool accepted);

    QString _InputTitleText, _InputText, _ConfirmationText, _FinishTitleText, _FinishText;
    QString _CurrentState = STATE_INPUT;
    bool _ShowAnswerGroup = false;
    FormSubmission _Submission;
    QPointer<FormFlow> _Flow;
};

} // namespace Tavlo::Viewer
