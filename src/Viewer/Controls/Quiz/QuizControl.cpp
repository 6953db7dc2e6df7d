/*
 * Runs a quiz on a page counter: 0 is the intro, 1 up to the question count are the questions, and
 * one past it is the result. InitializeControl collects the question elements and sets the counter
 * to 0; each onNextClick moves it on and fills the page it reaches. The skin state is computed
 * from the counter, so a change to the counter must be followed by invalidateSkinState. Ticks and
 * answers share one box index, 0 to 3.
 */
#include "QuizControl.h"

#include "BL/AppStringTableManager.h"
#include "Util/StringUtil.h"
#include "Viewer/Controls/Image/ImageControl.h"

namespace Tavlo::Viewer {

QuizControl::QuizControl(QQuickItem* parent) : ContentControl(parent)
{
    SetFitHeightToContainer(true);
    // A quiz starts anew each time its screen is opened.
    SetAllowViewChaching(false);
}

void QuizControl::InitializeControl()
{
    const Util::XmlElement& element = ContentElement();
    if (!element) return;
    _IntroImageData = Util::ServiceImageData::Deserialize(element.Attribute("image"));
    _IntroText = element.Attribute("introText");
    _IntroTextIsTLF = AttributeIsTrue(element, "introTextIsTLF");
    _Questions.clear();
    _ResultImageData.reset();
    // The first "Image" child decides, even if it yields no image data, which is why a flag is
    // kept instead of testing the optional.
    bool resultImageSeen = false;
    for (const Util::XmlElement& child : element.Children()) {
        if (child.Name() == u"Question") {
            _Questions.push_back(child);
        } else if (child.Name() == u"Image" && !resultImageSeen) {
            resultImageSeen = true;
            _ResultImageData = Util::ServiceImageData::GetServiceImageDataFromImageXML(child);
        }
    }
    _QuestionCount = int(_Questions.size());
    _CurrentQuestionNumber = 0;
    emit introChanged();
    emit questionChanged();
    invalidateSkinState();
}

QString QuizControl::getCurrentSkinState() const
{
    if (_CurrentQuestionNumber == 0) return QStringLiteral("intro");
    if (_CurrentQuestionNumber <= _QuestionCount) return QStringLiteral("question");
    return QStringLiteral("results");
}

void QuizControl::partAdded(const QString& name, QQuickItem* part)
{
    if (name == u"grpImage") _GrpImage = part;
}

QString QuizControl::buttonLabel() const
{
    return BL::AppStringTableManager::Instance().ReadString(
        QLatin1String(_CurrentQuestionNumber == 0 ? START_LABEL_KEY : NEXT_LABEL_KEY));
}

QVariantList QuizControl::tickedList() const
{
    QVariantList list;
    for (bool t : _Ticked)
        list << t;
    return list;
}

std::vector<Util::XmlElement> QuizControl::Answers(const Util::XmlElement& question) const
{
    std::vector<Util::XmlElement> answers;
    for (const Util::XmlElement& child : question.Children()) {
        if (child.Name() != u"Answer") continue;
        answers.push_back(child);
        // A fifth answer is dropped here for display and scoring alike, so marking it correct has
        // no effect.
        if (answers.size() == ANSWER_BOXES) break;
    }
    return answers;
}

void QuizControl::onNextClick()
{
    if (_CurrentQuestionNumber > _QuestionCount) return; // the result page has no button
    // Scoring has to come before the step forward: the counter still names the question being
    // left, and ShowQuestion clears the ticks.
    if (_CurrentQuestionNumber >= 1) EvaluateAnswer();
    ++_CurrentQuestionNumber;
    if (_CurrentQuestionNumber <= _QuestionCount)
        ShowQuestion();
    else
        ShowResult();
    invalidateSkinState();
}

void QuizControl::ToggleAnswer(int box)
{
    // The limit is the current question's answer count, not the four boxes; ShowResult sets it to
    // 0, so taps on the result page change nothing.
    if (box < 0 || box >= _AnswerCount) return;
    _Ticked[size_t(box)] = !_Ticked[size_t(box)];
    emit tickedChanged();
}

// Compares all four boxes and leaves at the first mismatch. With answers 1 and 3 correct, only the
// ticks true, false, true, false score; a question with no correct answer scores when nothing is
// ticked.
void QuizControl::EvaluateAnswer()
{
    if (_CurrentQuestionNumber < 1 || _CurrentQuestionNumber > _QuestionCount) return;
    const std::vector<Util::XmlElement> answers = Answers(_Questions[size_t(_CurrentQuestionNumber - 1)]);
    // A box without an answer counts as a wrong answer left unticked.
    for (int i = 0; i < ANSWER_BOXES; ++i) {
        const bool right = i < int(answers.size()) && AttributeIsTrue(answers[size_t(i)], "correct");
        if (_Ticked[size_t(i)] != right) return;
    }
    ++_CorrectAnswerCount;
    emit resultChanged();
}

void QuizControl::ClearImageGroup()
{
    if (!_GrpImage) return;
    // Iterates over a copy, because unparenting alters the group's own child list. Unparenting
    // takes the item off the page at once, while its deletion waits for the event loop.
    const QList<QQuickItem*> children = _GrpImage->childItems();
    for (QQuickItem* child : children) {
        child->setParentItem(nullptr);
        child->deleteLater();
    }
}

void QuizControl::UntickAll()
{
    _Ticked.fill(false);
    emit tickedChanged();
}

void QuizControl::ShowQuestion()
{
    const Util::XmlElement& q = _Questions[size_t(_CurrentQuestionNumber - 1)];
    ClearImageGroup();
    const QString image = q.Attribute("image");
    if (!image.isEmpty() && _GrpImage) {
        // A fresh image control per question.
        auto* control = new ImageControl();
        control->SetImageData(Util::ServiceImageData::Deserialize(image));
        // The two parents do different jobs: the parent item makes the image show inside the
        // group, the object parent makes the group own it.
        control->setParentItem(_GrpImage);
        control->setParent(_GrpImage);
        control->setWidth(_GrpImage->width());
        connect(_GrpImage, &QQuickItem::widthChanged, control,
                [control, group = _GrpImage] { control->setWidth(group->width()); });
    }
    // Question 2 of 5 starts with "[2/5] ". The text is appended after both arg calls, so a "%1"
    // inside it stays as written.
    _Question =
        QStringLiteral("[%1/%2] ").arg(_CurrentQuestionNumber).arg(_QuestionCount) + q.Attribute("text");
    const std::vector<Util::XmlElement> answers = Answers(q);
    _AnswerCount = int(answers.size());
    for (int i = 0; i < ANSWER_BOXES; ++i)
        _Answers[size_t(i)] = i < _AnswerCount ? OwnText(answers[size_t(i)]) : QString();
    UntickAll();
    emit questionChanged();
}

// Multiplies before dividing: 2 of 3 gives 200 / 3 = 66, and the long long factor keeps the
// product from overflowing an int.
int QuizControl::Percentage(int correct, int total)
{
    // In whole numbers: as a double, 29 / 50 * 100 is a little under 58 and would round down to 57.
    return total > 0 ? int(100LL * correct / total) : 0;
}

void QuizControl::ShowResult()
{
    ClearImageGroup();
    _Result = Util::StringUtil::Format(
        BL::AppStringTableManager::Instance().GetString(QLatin1String(RESULT_TEXT_KEY)), _CorrectAnswerCount,
        _QuestionCount);
    _ResultPercentage = Percentage(_CorrectAnswerCount, _QuestionCount);
    // Hides the answer boxes; questionChanged then announces this together with the new page
    // number.
    _AnswerCount = 0;
    emit questionChanged();
    emit resultChanged();
}

} // namespace Tavlo::Viewer
