#pragma once
// QuizControl: a "Quiz" element: an intro page, one page per question with up to four answers
// that may be ticked in any combination, and a result page. Scoring is all or nothing per
// question and happens here, from the ticks this control keeps; nothing is sent to the service.
#include "Util/ServiceImageData.h"
#include "Viewer/Component/ContentControl.h"

#include <QPointer>
#include <array>
#include <optional>
#include <vector>

namespace Tavlo::Viewer {

class QuizControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString introImageData READ introImageData NOTIFY introChanged FINAL)
    Q_PROPERTY(QString introText READ introText NOTIFY introChanged FINAL)
    Q_PROPERTY(bool introTextIsTLF READ introTextIsTLF NOTIFY introChanged FINAL)
    Q_PROPERTY(QString question READ question NOTIFY questionChanged FINAL)
    Q_PROPERTY(QString answer1 READ answer1 NOTIFY questionChanged FINAL)
    Q_PROPERTY(QString answer2 READ answer2 NOTIFY questionChanged FINAL)
    Q_PROPERTY(QString answer3 READ answer3 NOTIFY questionChanged FINAL)
    Q_PROPERTY(QString answer4 READ answer4 NOTIFY questionChanged FINAL)
    // How many of the four boxes the current question fills; the others are hidden.
    Q_PROPERTY(int answerCount READ answerCount NOTIFY questionChanged FINAL)
    Q_PROPERTY(QVariantList ticked READ tickedList NOTIFY tickedChanged FINAL)
    Q_PROPERTY(QString result READ result NOTIFY resultChanged FINAL)
    Q_PROPERTY(QString resultImageData READ resultImageData NOTIFY introChanged FINAL)
    Q_PROPERTY(int resultPercentage READ resultPercentage NOTIFY resultChanged FINAL)
    Q_PROPERTY(int questionCount READ questionCount NOTIFY introChanged FINAL)
    Q_PROPERTY(int currentQuestionNumber READ currentQuestionNumber NOTIFY questionChanged FINAL)
    Q_PROPERTY(int correctAnswerCount READ correctAnswerCount NOTIFY resultChanged FINAL)
    // The button's label on the intro page and on question pages; empty when the table has none.
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY questionChanged FINAL)

public:
    static constexpr int ANSWER_BOXES = 4;
    static constexpr char RESULT_TEXT_KEY[] = "Label_Quiz_ResultText";
    static constexpr char START_LABEL_KEY[] = "Label_Quiz_Start";
    static constexpr char NEXT_LABEL_KEY[] = "Label_Quiz_Next";

    explicit QuizControl(QQuickItem* parent = nullptr);

    QString introImageData() const { return Text(_IntroImageData); }
    QString introText() const { return _IntroText; }
    bool introTextIsTLF() const { return _IntroTextIsTLF; }
    QString question() const { return _Question; }
    QString answer1() const { return _Answers[0]; }
    QString answer2() const { return _Answers[1]; }
    QString answer3() const { return _Answers[2]; }
    QString answer4() const { return _Answers[3]; }
    int answerCount() const { return _AnswerCount; }
    QVariantList tickedList() const;
    bool IsTicked(int box) const { return box >= 0 && box < ANSWER_BOXES && _Ticked[size_t(box)]; }
    QString result() const { return _Result; }
    QString resultImageData() const { return Text(_ResultImageData); }
    int resultPercentage() const { return _ResultPercentage; }
    int questionCount() const { return _QuestionCount; }
    int currentQuestionNumber() const { return _CurrentQuestionNumber; }
    int correctAnswerCount() const { return _CorrectAnswerCount; }
    QString buttonLabel() const;

    // The button of the intro and question pages.
    Q_INVOKABLE void onNextClick();
    // A tap on answer box 0..3; a box without an answer stays unticked.
    Q_INVOKABLE void ToggleAnswer(int box);

    void EvaluateAnswer();
    void ShowQuestion();
    void ShowResult();

    // correct of total in whole per cent, rounded down; 0 without questions.
    static int Percentage(int correct, int total);

signals:
    void introChanged();
    void questionChanged();
    void tickedChanged();
    void resultChanged();

protected:
    void InitializeControl() override;
    QString getCurrentSkinState() const override;
    QStringList optionalSkinParts() const override { return {QStringLiteral("grpImage")}; }
    void partAdded(const QString& name, QQuickItem* part) override;

private:
    static QString Text(const std::optional<Util::ServiceImageData>& data)
    {
        return data ? data->Serialize() : QString();
    }
    // The question's "Answer" children, at most four.
    std::vector<Util::XmlElement> Answers(const Util::XmlElement& question) const;
    void ClearImageGroup();
    void UntickAll();

    std::optional<Util::ServiceImageData> _IntroImageData;
    QString _IntroText;
    bool _IntroTextIsTLF = false;
    QString _Question;
    std::array<QString, ANSWER_BOXES> _Answers;
    std::array<bool, ANSWER_BOXES> _Ticked{};
    int _AnswerCount = 0;
    QString _Result;
    std::optional<Util::ServiceImageData> _ResultImageData;
    int _ResultPercentage = 0;
    int _QuestionCount = 0;
    int _CurrentQuestionNumber = 0;
    int _CorrectAnswerCount = 0;
    std::vector<Util::XmlElement> _Questions;
    QPointer<QQuickItem> _GrpImage;
};

} // namespace Tavlo::Viewer
