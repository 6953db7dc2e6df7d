// The quiz: all-or-nothing scoring from the ticks the control keeps, the whole-number percentage,
// the pages in order, questions with fewer or more than four answers, and the real skin's boxes.
#include "ViewerTestSupport.h"

#include "BL/AppStringTableManager.h"
#include "BL/Interface/ILanguage.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Viewer/Controls/Quiz/QuizCheckBox.h"
#include "Viewer/Controls/Quiz/QuizControl.h"

#include <QQuickWindow>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;

namespace {
// Stands in for a real language table with the single text the result page needs, so that a score
// of two out of three can be expected word for word as "2 von 3 richtig".
struct ResultTable : Tavlo::BL::ILanguage
{
    Tavlo::Util::StringObject GetStringTables() const override
    {
        Tavlo::Util::StringObject table;
        table.Set(QStringLiteral("Label_Quiz_ResultText"), QStringLiteral("{0} von {1} richtig"));
        return table;
    }
};

// One question; marks is a string of four '1'/'0' for right and wrong answers ("" for fewer).
QString Question(const QString& marks, const QString& text = QStringLiteral("Q"))
{
    // The text goes into the attribute as it is. A quote, an ampersand or an angle bracket in it
    // would make the XML malformed.
    QString xml = QStringLiteral("<Question text='%1'>").arg(text);
    // An empty string still uses up %1, so a wrong answer simply gets no attribute. Marks "01"
    // give an Answer with text A1 and then one with correct='true' and text A2: the texts count
    // from 1, the string from 0.
    for (int i = 0; i < marks.size(); ++i)
        xml += QStringLiteral("<Answer%1>A%2</Answer>")
                   .arg(marks[i] == u'1' ? QStringLiteral(" correct='true'") : QString())
                   .arg(i + 1);
    return xml + QStringLiteral("</Question>");
}
} // namespace

// Apart from the two skin cases, no window is needed: Make feeds XML to a control, and the control
// keeps its ticks and score by itself while ToggleAnswer and onNextClick drive it. The skin cases
// put the control into one window that lives for the whole run and is emptied after every case.
class QuizTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Declared after the fixture and therefore destroyed before it.
    std::unique_ptr<QQuickWindow> window;

    // The caller owns the control, which has no parent and no event handler yet. A case that puts
    // it into the window has to settle who deletes it.
    static std::unique_ptr<QuizControl> Make(const QString& xml)
    {
        auto control = std::make_unique<QuizControl>();
        control->InitializeContentControl(XmlElement::Parse(xml), nullptr);
        return control;
    }
    // Ticks the boxes named by a string of '1'/'0' and goes on.
    static void Answer(QuizControl& quiz, const QString& ticks)
    {
        // This sets ticks but clears none, so the string describes the whole page only if the page
        // starts without ticks. The string may be shorter or longer than the list of answers.
        for (int i = 0; i < ticks.size(); ++i)
            if (ticks[i] == u'1') quiz.ToggleAnswer(i);
        quiz.onNextClick();
    }

private slots:
    void initTestCase()
    {
        Tavlo::Core::Platform::Services::Instance().SetBitmapLoader(
            std::make_shared<Tavlo::Core::Platform::FakeBitmapLoader>());
        // result() takes its wording from this table, so it has to be filled before a case reads
        // the result page.
        Tavlo::BL::AppStringTableManager::Instance().InitialStringTable(ResultTable());
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
    }
    void cleanup()
    {
        // childItems() returns a list of its own, so the items can drop out of their parent while
        // the loop deletes them.
        qDeleteAll(window->contentItem()->childItems());
        // The override belongs to the class, not to one control. Without taking it back, the empty
        // skin would still be in force for realSkinBoxesFollowTheControl.
        Tavlo::Core::SkinnableComponent::SetSkinOverride(QStringLiteral("QuizControlSkin"), {});
    }

    // A question scores only if the ticks match the right answers exactly among the first four.
    // With marks "0101", ticks "0101" score, while "0100" leaves a right answer out and earns
    // nothing, not half a point.
    void scoring_data()
    {
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<bool>("right");
        QTest::newRow("exactly the right one") << "1000"
                                               << "1000" << true;
        QTest::newRow("right one left unticked") << "1000"
                                                 << "0000" << false;
        QTest::newRow("one wrong box too") << "1000"
                                           << "1100" << false;
        QTest::newRow("all wrong, none ticked") << "0000"
                                                << "0000" << true;
        QTest::newRow("all wrong, one ticked") << "0000"
                                               << "0010" << false;
        QTest::newRow("two right, both ticked") << "0101"
                                                << "0101" << true;
        QTest::newRow("two right, one ticked") << "0101"
                                               << "0100" << false;
        QTest::newRow("all right, all ticked") << "1111"
                                               << "1111" << true;
        QTest::newRow("two answers, right one ticked") << "01"
                                                       << "01" << true;
        QTest::newRow("two answers, none ticked") << "01"
                                                  << "00" << false;
        // Answer 1 is the only one and it is wrong. The ticks tried on boxes 3 and 4 must be
        // dropped: if they were kept, they would count as wrong ticks and cost the point.
        QTest::newRow("boxes without answer cannot be ticked") << "0"
                                                               << "0011" << true;
        // The fifth answer is marked right, yet ticking the first alone scores, and the expected
        // answer count is min(5, 4) = 4.
        QTest::newRow("fifth answer is neither shown nor scored") << "10001"
                                                                  << "1000" << true;
    }
    void scoring()
    {
        QFETCH(QString, marks);
        QFETCH(QString, ticks);
        auto quiz = Make(QStringLiteral("<Quiz>") + Question(marks) + QStringLiteral("</Quiz>"));
        quiz->onNextClick(); // intro -> question 1
        QCOMPARE(quiz->answerCount(), std::min<int>(int(marks.size()), 4));
        Answer(*quiz, ticks);
        // With one question the count is 0 or 1, so the comparison turns it into the yes or no of
        // the row.
        QTEST(quiz->correctAnswerCount() == 1, "right");
    }

    void percentage_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // The percentage is cut, not rounded: 200 / 3 is 66.67 and gives 66.
        QTest::newRow("2 of 3") << 2 << 3 << 66;
        // In floating point 29 / 50 * 100 comes out just below 58 and would be cut to 57.
        // Multiplying first in whole numbers gives 2900 / 50 = 58.
        QTest::newRow("29 of 50 (a double gives 57)") << 29 << 50 << 58;
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("all") << 7 << 7 << 100;
        QTest::newRow("none") << 0 << 4 << 0;
        // A total of zero needs its own answer, as the division would fail.
        QTest::newRow("no questions") << 0 << 0 << 0;
    }
    void percentage()
    {
        QFETCH(int, correct);
        QFETCH(int, total);
        QTEST(QuizControl::Percentage(correct, total), "percent");
    }

    void pagesInOrder()
    {
        // Each question has different right answers, so ticks scored against the wrong page would
        // change the final count.
        auto quiz = Make(QStringLiteral("<Quiz introText='Hallo' image='5'>") + Question("1000", "Erste") +
                         Question("0110", "Zweite") + Question("0001", "Dritte") +
                         QStringLiteral("<Image id='9'/><Image id='10'/></Quiz>"));
        QCOMPARE(quiz->skinState(), QStringLiteral("intro"));
        QCOMPARE(quiz->questionCount(), 3);
        QCOMPARE(quiz->introImageData(), QStringLiteral("5"));
        QCOMPARE(quiz->resultImageData(), QStringLiteral("9")); // the first Image only
        quiz->onNextClick();
        QCOMPARE(quiz->skinState(), QStringLiteral("question"));
        QCOMPARE(quiz->question(), QStringLiteral("[1/3] Erste"));
        QCOMPARE(quiz->answer4(), QStringLiteral("A4"));
        Answer(*quiz, "1000"); // right
        QCOMPARE(quiz->question(), QStringLiteral("[2/3] Zweite"));
        // The ticks of one question never carry over.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!quiz->IsTicked(i));
        // Question 2 wants "0110". Half of the pair earns nothing, which is why the score ends at
        // 2 of 3.
        Answer(*quiz, "0100"); // one right answer left unticked
        Answer(*quiz, "0001"); // right
        QCOMPARE(quiz->skinState(), QStringLiteral("results"));
        // The result page has the number after the last question: 3 + 1 = 4.
        QCOMPARE(quiz->currentQuestionNumber(), 4);
        QCOMPARE(quiz->result(), QStringLiteral("2 von 3 richtig"));
        QCOMPARE(quiz->resultPercentage(), 66);
        // The result page is the end.
        quiz->onNextClick();
        // A further step must neither move on to a page 5 nor score the third question a second
        // time.
        QCOMPARE(quiz->currentQuestionNumber(), 4);
        QCOMPARE(quiz->correctAnswerCount(), 2);
    }

    void noQuestionsGoStraightToTheResult()
    {
        auto quiz = Make(QStringLiteral("<Quiz introText='x'/>"));
        // One step leads from the intro past the empty list of questions, so the result page has
        // to cope with a score of 0 out of 0.
        quiz->onNextClick();
        QCOMPARE(quiz->skinState(), QStringLiteral("results"));
        QCOMPARE(quiz->result(), QStringLiteral("0 von 0 richtig"));
        QCOMPARE(quiz->resultPercentage(), 0);
    }

    void introTextFlag_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<bool>("tlf");
        // Upper and lower case are treated alike, but the word has to be true: "yes" leaves the
        // flag off just as a missing attribute does.
        QTest::newRow("TRUE") << "introTextIsTLF='TRUE'" << true;
        QTest::newRow("true") << "introTextIsTLF='true'" << true;
        QTest::newRow("yes") << "introTextIsTLF='yes'" << false;
        QTest::newRow("missing") << "" << false;
    }
    void introTextFlag()
    {
        QFETCH(QString, attribute);
        auto quiz = Make(QStringLiteral("<Quiz %1/>").arg(attribute));
        QTEST(quiz->introTextIsTLF(), "tlf");
    }

    void emptySkinCannotBreakScoring()
    {
        // No boxes and no picture group at all: the control still shows and scores its questions.
        qml->UseEmptySkin(QStringLiteral("QuizControlSkin"));
        auto quiz =
            Make(QStringLiteral("<Quiz>") + Question("10") + Question("1111") + QStringLiteral("</Quiz>"));
        // A parent item places the control in the scene without owning it. The unique_ptr still
        // deletes it when the case ends, before cleanup empties the window.
        quiz->setParentItem(window->contentItem());
        QVERIFY(QTest::qWaitFor([&] { return quiz->isCreationComplete(); }, 2000));
        quiz->onNextClick();
        // The string covers box 1 alone, and the second answer, which is wrong, stays unticked as
        // it should.
        Answer(*quiz, "1");
        Answer(*quiz, "1111");
        QCOMPARE(quiz->correctAnswerCount(), 2);
    }

    void realSkinBoxesFollowTheControl()
    {
        // Released from its unique_ptr, so the control lives on until cleanup deletes the child
        // items of the window.
        auto* quiz =
            Make(QStringLiteral("<Quiz introText='x'>") +
                 QStringLiteral(
                     "<Question text='Q' image='7'><Answer>a</Answer><Answer correct='true'>b</Answer>"
                     "<Answer>c</Answer></Question>") +
                 Question("0001") + QStringLiteral("</Quiz>"))
                .release();
        QVERIFY(ShowIn(window->contentItem(), quiz));
        quiz->onNextClick();
        // The skin parts are numbered from 1 and the ticks from 0, so box(2) belongs to
        // IsTicked(1). The result is null if the part is missing or is no QuizCheckBox.
        auto box = [&](int n) {
            return qobject_cast<QuizCheckBox*>(quiz->skinPart(QStringLiteral("chkAnswer%1").arg(n)));
        };
        // The fourth box exists even though the question has three answers. A missing answer hides
        // its box and does not remove it.
        QVERIFY(box(1) && box(4));
        QVERIFY(!box(4)->isVisible()); // only three answers
        QCOMPARE(box(2)->label(), QStringLiteral("b"));
        // The question's picture is a fresh image control in the group.
        QQuickItem* group = quiz->skinPart(QStringLiteral("grpImage"));
        QVERIFY(group);
        QCOMPARE(group->childItems().size(), 1);
        // The click has to arrive in the control as a tick, and the tick has to come back as the
        // look of the box.
        box(2)->click();
        QVERIFY(quiz->IsTicked(1));
        QCOMPARE(box(2)->skinState(), QStringLiteral("upAndSelected"));
        box(4)->click(); // hidden, no answer: stays unticked
        QVERIFY(!quiz->IsTicked(3));
        quiz->onNextClick();
        // The same box now serves the next question, so the old tick must be gone from the box as
        // well as from the control.
        QVERIFY(!box(2)->selected());
        QCOMPARE(box(2)->skinState(), QStringLiteral("up"));
        QTRY_COMPARE(group->childItems().size(), 0); // the second question has no picture
        // The first question scored with b alone ticked, so the click on the hidden box left no
        // trace in the score either.
        QCOMPARE(quiz->correctAnswerCount(), 1);
    }
};

QTEST_MAIN(QuizTest)
#include "tst_quiz.moc"
