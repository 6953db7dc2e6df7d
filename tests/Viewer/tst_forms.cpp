// The forms a guest fills in, with their real skins: the sweepstake's marks, terms and pages, the
// newsletter's checks and messages, the coupon ticket's question and used look, the validity line,
// and the records each sends, byte for byte.
#include "ViewerTestSupport.h"

#include "BL/AppStringTableManager.h"
#include "BL/Interface/ILanguage.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Core/PopUpManager.h"
#include "ServiceAccess/Transfer/StringTableResponse.h"
#include "Util/BuiltInTexts.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/MessageBox.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/Component/MobileTextInput.h"
#include "Viewer/Controls/Forms/CouponDetailControl.h"
#include "Viewer/Controls/Forms/CouponListButtonControl.h"
#include "Viewer/Controls/Forms/NewsletterControl.h"
#include "Viewer/Controls/Forms/SweepstakeControl.h"

#include <QQuickWindow>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::Util::GlobalSettings;

namespace {
// A handler that keeps each submission's callback, so the test answers for the service.
struct FormHandler : IContentEventHandler
{
    // Holds the bytes written at the moment of submission, in the order of the submissions, so the
    // tests compare the record itself and not an element tree.
    QList<QByteArray> sent;
    // One entry for each submission, the oldest first. An entry stays until Answer takes it, so a
    // test can look at the control while a submission is still under way.
    QList<std::function<void(bool)>> callbacks;
    void ContentSelected(double, const QStringList& = {}) override {}
    void SubContentSelected(const XmlElement&) override {}
    void DataSubmitted(const XmlElement& d, std::function<void(bool)> callback = {}) override
    {
        sent << d.ToUtf8();
        callbacks << callback;
    }
    // Answers the oldest open submission and drops it, so the second Answer in a test belongs to
    // the second submission. There must be one open: takeFirst needs a filled list, and an empty
    // std::function would throw when called.
    void Answer(bool accepted) { callbacks.takeFirst()(accepted); }
};

// A language whose table holds exactly the entries a test lists, so an expected text such as
// "keine" can only come from the key the test gave it.
struct Table : Tavlo::BL::ILanguage
{
    QList<std::pair<QString, QString>> entries;
    Tavlo::Util::StringObject GetStringTables() const override
    {
        Tavlo::Util::StringObject table;
        for (const auto& [k, v] : entries)
            table.Set(k, v);
        return table;
    }
};

// The app's built-in table of a language.
struct BuiltIn : Tavlo::BL::ILanguage
{
    // Must be set before the object is handed to InitialStringTable, since the table is looked up
    // by this code, for example "de".
    QString language;
    Tavlo::Util::StringObject GetStringTables() const override
    {
        return Tavlo::Util::BuiltInTexts::Table(language);
    }
};

// The message box on top, or null when nothing is there, when the top pop-up is of another type,
// or when the box is already closed. Counting a closed box as none lets a test ask for "no
// question" straight after it has answered one.
MessageBox* topBox()
{
    auto* box = qobject_cast<MessageBox*>(Tavlo::Core::PopUpManager::Instance().Top());
    return box && !box->IsClosed() ? box : nullptr;
}

// A sweepstake with a question, so the form shows seven inputs. The Answer element alone does not
// bring the answer row, as sweepstakeWithoutQuestionSendsSixFields shows.
const char* const kSweepstake = "<Sweepstake><InputTitle>Gewinnen</InputTitle><Terms>Ab 18</Terms>"
                                "<FinishTitle>Danke</FinishTitle><Answer>TRUE</Answer></Sweepstake>";
// The skin's part names in reading order. The position carries meaning: Fill pairs texts with it,
// the error lists of the data rows follow it, and keysWalkAndSendTheForm takes index 5 for the
// e-mail field and the last index for the field that sends.
const QStringList kInputs = {"txtFirstName", "txtLastName", "txtStreet", "txtZIP",
                             "txtCity",      "txtEmail",    "txtAnswer"};
} // namespace

// Shows real controls in one window shared by the whole run and plays the service through the
// handler. What a test leaves behind is undone in init and cleanup, which also run around each
// data row, so a new test may rely on an empty window and a fresh string table.
class FormsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Declared after the QML fixture, so it is destroyed before it: members go in reverse order,
    // and the items in the window go while the fixture still stands.
    std::unique_ptr<QQuickWindow> window;
    // Controls are given its address, so it is reset by assignment and never replaced by another
    // object.
    FormHandler handler;

    // Makes a control from its XML, puts it in the window and waits up to three seconds for its
    // creation to complete. Returns null when that takes longer, so callers check the result
    // before they touch a skin part. The window's content item owns the control, and cleanup
    // deletes it; the pointer must not be kept beyond the test.
    template <typename T> T* Show(const QString& xml)
    {
        auto* control = new T;
        control->InitializeContentControl(XmlElement::Parse(xml), &handler);
        control->setSize({400, 700});
        // The visual parent puts the control into the scene, and cleanup finds it through this
        // link. The QObject parent set next is a separate matter: it gives the control an owner.
        control->setParentItem(window->contentItem());
        control->setParent(window->contentItem());
        if (!QTest::qWaitFor([control] { return control->isCreationComplete(); }, 3000)) return nullptr;
        return control;
    }
    // The input of that part name, or null when the skin has no such part at the moment or the
    // part is of another type.
    static MobileTextInput* Input(ContentControl* c, const QString& part)
    {
        return qobject_cast<MobileTextInput*>(c->skinPart(part));
    }
    // Pairs texts with kInputs by position and leaves the remaining inputs untouched: six texts
    // fill the form up to the e-mail address, an empty list changes nothing. More texts than
    // kInputs has names would index past its end.
    static void Fill(ContentControl* c, const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            if (MobileTextInput* input = Input(c, kInputs[i])) input->setText(texts[i]);
    }
    // The marks in the order of kInputs, with an empty string for an input without one. A missing
    // input adds no entry, so the list gets shorter and a comparison with seven marks fails
    // instead of passing by accident.
    static QStringList Errors(ContentControl* c)
    {
        QStringList errors;
        for (const QString& part : kInputs)
            if (MobileTextInput* input = Input(c, part)) errors << input->errorString();
        return errors;
    }
    // Key presses into the window's focus, a character at a time.
    void TypeKeys(const char* text)
    {
        // The keys go to the window and from there to the item with the focus, so a test must
        // focus a field first. One char is one key, which limits the text to plain ASCII.
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window.get(), *c);
    }
    static QStringList Texts(ContentControl* c)
    {
        QStringList texts;
        for (const QString& part : kInputs)
            if (MobileTextInput* input = Input(c, part)) texts << input->text();
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Set before the fixture and the first control, so that bitmaps asked for through the
        // services come from the fake from the start.
        Tavlo::Core::Platform::Services::Instance().SetBitmapLoader(
            std::make_shared<Tavlo::Core::Platform::FakeBitmapLoader>());
        qml = std::make_unique<QmlFixture>();
        MessageBoxButton::RegisterQmlTypes();
        window = std::make_unique<QQuickWindow>();
        window->resize(400, 700);
        // Pop-ups share the content item with the controls under test, which is why cleanup has to
        // clear them before it deletes that item's children.
        Tavlo::Core::PopUpManager::Instance().SetRoot(window->contentItem());
    }
    void init()
    {
        // The string table is a singleton: without the reset, entries such as "keine" from a
        // newsletter row would still be there for the next test, which may expect the built-in
        // texts.
        Tavlo::BL::AppStringTableManager::ResetForTest();
        // Drops the records and also the callbacks nobody answered, which belong to controls that
        // cleanup has deleted.
        handler = FormHandler();
        // A failed check leaves a test function at once, so couponInPreviewAsksNothing may not
        // reach its own last line; resetting here keeps the preview mode out of the next test.
        GlobalSettings::ViewerRunsInPreviewMode = false;
    }
    void cleanup()
    {
        // The pop-up manager lets go of its boxes first; the other way round, the loop below would
        // delete items the manager still holds.
        Tavlo::Core::PopUpManager::Instance().Clear();
        // childItems returns a list of its own, so the loop is not disturbed when an item leaves
        // its parent while it is being deleted.
        qDeleteAll(window->contentItem()->childItems());
    }

    void sweepstakeMarks_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("errors");
        // These are the built-in English texts, as no table is set in this test. The third string
        // stays null, which compares equal to the empty error string of an input without a mark.
        const QString r = QStringLiteral("required"), w = QStringLiteral("Wrong Email Format"), ok;
        QTest::newRow("empty form: every input required")
            << QStringList{} << QStringList{r, r, r, r, r, r, r};
        // A single blank is enough for the six plain inputs, but the e-mail input still needs a
        // real address, so the row gives it one.
        QTest::newRow("blanks count as filled")
            << QStringList{" ", " ", " ", " ", " ", "a@b.at", " "} << QStringList{ok, ok, ok, ok, ok, ok, ok};
        QTest::newRow("address without dot after the at sign")
            << QStringList{"A", "B", "C", "1", "D", "a@localhost", "x"}
            << QStringList{ok, ok, ok, ok, ok, w, ok};
        QTest::newRow("one-letter top-level part")
            << QStringList{"A", "B", "C", "1", "D", "a@b.c", "x"} << QStringList{ok, ok, ok, ok, ok, w, ok};
        QTest::newRow("blank inside the address") << QStringList{"A", "B", "C", "1", "D", "a b@c.at", "x"}
                                                  << QStringList{ok, ok, ok, ok, ok, w, ok};
        // Two rules in one row: capitals, a six-letter ending and a blank at the end leave the
        // address without a mark, and the empty answer alone keeps the form from being sent.
        QTest::newRow("long top-level part and an autocomplete blank")
            << QStringList{"A", "B", "C", "1", "D", "Anna@Alpen.TRAVEL ", ""}
            << QStringList{ok, ok, ok, ok, ok, ok, r};
    }
    void sweepstakeMarks()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, errors);
        auto* s = Show<SweepstakeControl>(kSweepstake);
        QVERIFY(s);
        Fill(s, typed);
        s->HandleButtonSendClick();
        QCOMPARE(Errors(s), errors);
        // The expected state follows from the expected marks: seven empty strings lead to the
        // terms, one mark keeps the form open. Of the rows above, just the one with the blanks
        // goes on.
        const bool valid =
            std::all_of(errors.begin(), errors.end(), [](const QString& e) { return e.isEmpty(); });
        QCOMPARE(s->skinState(), valid ? SweepstakeControl::STATE_CONFIRM : SweepstakeControl::STATE_INPUT);
        // The outer screen may scroll while the form is shown, but not while the terms are.
        QCOMPARE(s->AllowVerticalScroll(), !valid);
        // Even a valid form sends nothing yet; the record goes out when the terms are accepted.
        QVERIFY(handler.sent.isEmpty());
    }

    // Captions, buttons, placeholder and marks come from the table: the client's text, else the
    // built-in one of the table's language; a mark the client left empty is still a mark (else an
    // empty form would pass).
    void formsSpeakTheTableLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("client");       // entries of the client's table
        QTest::addColumn<QStringList>("expected"); // first name, send, required, e-mail, placeholder, redeem
        QTest::newRow("German, nothing from the client")
            << "de"
            << "" << QStringList{"Vorname",          "Jetzt mitmachen", "Pflichtfeld", "Ihre E-Mail-Adresse",
                                 "name@beispiel.at", "Einlösen"};
        QTest::newRow("English, nothing from the client")
            << "en"
            << "" << QStringList{"First name",          "Enter now",        "required",
                                 "Your e-mail address", "name@example.com", "Redeem"};
        // The empty mark falls back to the built-in "required", while the client's "Given name"
        // replaces "First name"; the other four texts are untouched.
        QTest::newRow("the client's words, an empty mark")
            << "en"
            << R"(<String key="Label_Sweepstake_FirstName" value="Given name"/><String key="Error_Sweepstake_Required" value=""/>)"
            << QStringList{"Given name",          "Enter now",        "required",
                           "Your e-mail address", "name@example.com", "Redeem"};
    }
    void formsSpeakTheTableLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, client);
        QFETCH(QStringList, expected);
        // The table has to be complete before the controls are made: the built-in language goes in
        // first, then the client's answer on top of it.
        auto& strings = Tavlo::BL::AppStringTableManager::Instance();
        BuiltIn builtIn;
        builtIn.language = language;
        strings.InitialStringTable(builtIn);
        // With no client entries no response is handled at all, so the first two rows test the
        // built-in table by itself.
        if (!client.isEmpty()) {
            auto answer = std::make_shared<Tavlo::ServiceAccess::StringTableResponse>();
            // The client's entries are siblings without a root, so they need an element around
            // them to be parsed.
            answer->FromXML(XmlElement::Parse("<StringTableResponse>" + client + "</StringTableResponse>"));
            strings.HandleResponse(answer);
        }
        auto* s = Show<SweepstakeControl>(kSweepstake);
        auto* n = Show<NewsletterControl>("<Newsletter/>");
        auto* c = Show<CouponListButtonControl>("<CouponListButton contentId='5' label='Kuchen'/>");
        QVERIFY(s && n && c);
        // Marks appear on sending. Without this tap the third text read below would be empty.
        s->HandleButtonSendClick();
        const QStringList shown{Input(s, "txtFirstName")->label(),
                                qobject_cast<MessageBoxButton*>(s->skinPart("btnSend"))->label(),
                                Input(s, "txtFirstName")->errorString(),
                                Input(n, "txtEmail")->label(),
                                Input(n, "txtEmail")->placeholder(),
                                qobject_cast<MessageBoxButton*>(c->skinPart("btnValidate"))->label()};
        QCOMPARE(shown, expected);
    }

    // Accept sends the entry as typed (escaped by the XML writer); a refusal comes back to the form
    // with every input; a second tap while it is under way sends nothing; success thanks the guest,
    // and leaving the screen leaves an empty form for the next visit.
    void sweepstakeAcceptRefusalSuccessAndUnload()
    {
        auto* s = Show<SweepstakeControl>(kSweepstake);
        QVERIFY(s);
        // Chosen for the writer and the trimming: markup characters, both kinds of quotes, a blank
        // after the address and the sequence that would end a CDATA section.
        const QStringList typed{"Anna <&>", "O'Brien \"Jr\"",     "Dorfstr. 1", "6456",
                                "Sonnwies", "anna@alpen.travel ", "Zirbe]]>"};
        Fill(s, typed);
        s->HandleButtonSendClick();
        QCOMPARE(s->skinState(), SweepstakeControl::STATE_CONFIRM);
        QCOMPARE(Texts(s), typed); // the entry stays while the terms are read
        s->HandleButtonAcceptTermsClick();
        // The second tap comes before the service has answered, so the count below must stay at
        // one.
        s->HandleButtonAcceptTermsClick();
        QCOMPARE(handler.sent.size(), 1);
        // In element text the quotes stay as they are, while the angle brackets and the ampersand
        // are escaped. The blank after the address is cut in the record only; the field still has
        // it, as the comparison of the texts after the refusal shows.
        QCOMPARE(
            handler.sent[0],
            QByteArray(
                "<Sweepstake><FirstName>Anna &lt;&amp;&gt;</FirstName><LastName>O'Brien \"Jr\"</LastName>"
                "<Street>Dorfstr. 1</Street><ZIP>6456</ZIP><City>Sonnwies</City>"
                "<Email>anna@alpen.travel</Email><Answer>Zirbe]]&gt;</Answer></Sweepstake>"));
        QVERIFY(s->isSubmitting());
        QVERIFY(!qobject_cast<MessageBoxButton*>(s->skinPart("btnAcceptTerms"))->isEnabled());

        handler.Answer(false);
        QCOMPARE(s->skinState(), SweepstakeControl::STATE_INPUT);
        QCOMPARE(Texts(s), typed);
        QVERIFY(s->AllowVerticalScroll());
        QVERIFY(!s->isSubmitting());

        // After a refusal the same entry can be sent again without retyping, and it makes a second
        // record.
        s->HandleButtonSendClick();
        s->HandleButtonAcceptTermsClick();
        QCOMPARE(handler.sent.size(), 2);
        handler.Answer(true);
        QCOMPARE(s->skinState(), SweepstakeControl::STATE_FINISH);

        s->UnloadControl(); // the screen is left; it waits in the view cache
        QCOMPARE(s->skinState(), SweepstakeControl::STATE_INPUT);
        // Seven empty strings, not an empty list: the inputs are still there and have been
        // cleared.
        QCOMPARE(Texts(s), QStringList(7, QString()));
        QVERIFY(s->AllowVerticalScroll());
    }

    // Declining the terms empties the form, unlike a refusal by the service, which brings the
    // guest back to the entry as typed.
    void sweepstakeDeclineClearsEveryInput()
    {
        auto* s = Show<SweepstakeControl>(kSweepstake);
        QVERIFY(s);
        Fill(s, {"A", "B", "C", "1", "D", "a@b.at", "x"});
        s->HandleButtonSendClick();
        s->HandleButtonDenyTermsClick();
        QCOMPARE(s->skinState(), SweepstakeControl::STATE_INPUT);
        QCOMPARE(Texts(s), QStringList(7, QString()));
        QVERIFY(s->AllowVerticalScroll());
        QVERIFY(handler.sent.isEmpty());
    }

    void sweepstakeWithoutQuestionSendsSixFields()
    {
        auto* s = Show<SweepstakeControl>("<Sweepstake><Answer>yes</Answer></Sweepstake>");
        QVERIFY(s);
        QVERIFY(!s->showAnswer());
        // Polled, because the part may still be there for a moment after the control reports its
        // creation complete.
        QTRY_VERIFY(!s->skinPart("txtAnswer")); // the answer row holds nothing
        Fill(s, {"A", "B", "C", "1", "D", "a@b.at"});
        s->HandleButtonSendClick();
        s->HandleButtonAcceptTermsClick();
        QCOMPARE(handler.sent.size(), 1);
        const XmlElement entry = XmlElement::Parse(handler.sent[0]);
        QCOMPARE(int(entry.Children().size()), 6);
        QVERIFY(!entry.FirstChild("Answer"));
    }

    // A row with a message expects the tap to stop there, so its record stays empty. A row without
    // one expects the record to be sent and the success text to come after the service's answer.
    void newsletter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("message"); // at once, before anything is sent
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("empty") << "" << true << "keine" << QByteArray();
        QTest::newRow("one-letter top-level part") << "a@b.c" << true << "falsch" << QByteArray();
        QTest::newRow("sign in, end blank cut")
            << "Gast@Hotel.online  " << true << ""
            << QByteArray(R"(<Newsletter type="signin"><Email>Gast@Hotel.online</Email></Newsletter>)");
        // Signing out differs from signing in by the type attribute alone.
        QTest::newRow("sign out, the same record")
            << "gast@hotel.at" << false << ""
            << QByteArray(R"(<Newsletter type="signout"><Email>gast@hotel.at</Email></Newsletter>)");
        QTest::newRow("ampersand is no address character")
            << "a&b@hotel.at" << true << "falsch" << QByteArray();
    }
    void newsletter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, signIn);
        QFETCH(QString, message);
        QFETCH(QByteArray, record);
        // Four different words, so the message on the screen tells which key the control chose.
        Table table;
        table.entries = {{"Error_Newsletter_NoEmail", "keine"},
                         {"Error_Newsletter_NoValidEmail", "falsch"},
                         {"Success_Newsletter_SignIn", "angemeldet"},
                         {"Success_Newsletter_SignOut", "abgemeldet"}};
        Tavlo::BL::AppStringTableManager::Instance().InitialStringTable(table);
        auto* n = Show<NewsletterControl>("<Newsletter/>");
        QVERIFY(n);
        Input(n, "txtEmail")->setText(typed); // what the skin's field does on every change
        QCOMPARE(n->email(), typed);
        signIn ? n->HandleButtonSignInClick() : n->HandleButtonSignOutClick();
        if (!message.isEmpty()) {
            QVERIFY(topBox());
            QCOMPARE(topBox()->message(), message);
            QVERIFY(handler.sent.isEmpty());
            return;
        }
        QVERIFY(!topBox());
        // This tap signs in even in the sign-out row, so it also shows that a running sign-out
        // blocks a sign-in; otherwise a second record would turn up in the next comparison.
        n->HandleButtonSignInClick(); // a second tap while the first is under way
        QCOMPARE(handler.sent, QList<QByteArray>{record});
        handler.Answer(true);
        QVERIFY(topBox());
        // The success text belongs to the first tap, the one that was sent, and not to the blocked
        // one.
        QCOMPARE(topBox()->message(), signIn ? QString("angemeldet") : QString("abgemeldet"));
        QCOMPARE(n->email(), typed); // the address stays in the field
    }

    void newsletterRefusalShowsNothingOfItsOwn()
    {
        auto* n = Show<NewsletterControl>("<Newsletter/>");
        QVERIFY(n);
        n->setEmail("gast@hotel.at");
        n->HandleButtonSignInClick();
        handler.Answer(false);
        QVERIFY(!topBox()); // the application tells the guest
        QVERIFY(!n->isSubmitting());
    }

    void couponUsedFromTheService_data()
    {
        QTest::addColumn<QString>("used");
        QTest::addColumn<bool>("isUsed");
        QTest::newRow("TRUE") << "used='TRUE'" << true;
        QTest::newRow("true") << "used='true'" << true;
        // Just the word "true" counts, in capitals or small letters; other ways of saying yes
        // leave the coupon open.
        QTest::newRow("yes") << "used='yes'" << false;
        QTest::newRow("1") << "used='1'" << false;
        QTest::newRow("missing") << "" << false;
    }
    void couponUsedFromTheService()
    {
        QFETCH(QString, used);
        QFETCH(bool, isUsed);
        auto* c =
            Show<CouponListButtonControl>("<CouponListButton contentId='53' label='Kuchen' " + used + "/>");
        QVERIFY(c);
        QCOMPARE(c->isUsed(), isUsed);
        QCOMPARE(qobject_cast<MessageBoxButton*>(c->skinPart("btnValidate"))->isEnabled(), !isUsed);
        // A used coupon cannot be redeemed again: a tap says so, with no question and nothing sent.
        QCOMPARE(c->skinPart("btnValidateUsed")->property("enabled").toBool(), isUsed);
        // Both kinds of coupon open a box on a tap. The buttons tell them apart: a used one offers
        // OK alone, an open one asks yes or no, and neither sends anything by then.
        c->ValidateButtonClick();
        QVERIFY(topBox());
        QCOMPARE(topBox()->message(), BuiltInText(isUsed ? CouponListButtonControl::USED_KEY
                                                         : CouponListButtonControl::QUESTION_KEY));
        QCOMPARE(topBox()->buttons(), isUsed ? MessageBox::BUTTON_OK : MessageBox::BUTTON_YESNO);
        QVERIFY(handler.sent.isEmpty());
    }

    void couponRedemption()
    {
        Table table;
        table.entries = {{"Label_Coupon_ValidateQuestion", "Einlösen?"}};
        Tavlo::BL::AppStringTableManager::Instance().InitialStringTable(table);
        // The leading zero matters: the id must come back in the record as "053", so it has to be
        // handled as text and not as a number.
        auto* c = Show<CouponListButtonControl>("<CouponListButton contentId='053' label='Kuchen'/>");
        QVERIFY(c);
        c->ValidateButtonClick();
        QVERIFY(topBox());
        QCOMPARE(topBox()->message(), QString("Einlösen?"));
        // Calls the box's handler directly in place of a tap on its button. A "no" sends nothing
        // and leaves the coupon open, so the next tap asks again.
        topBox()->onNo();
        QVERIFY(handler.sent.isEmpty());
        QVERIFY(!c->isUsed());

        c->ValidateButtonClick();
        topBox()->onYes();
        QCOMPARE(handler.sent, QList<QByteArray>{R"(<UsedCoupon ContentId="053"/>)"});
        c->ValidateButtonClick(); // under way: no second question
        // The answered box counts as closed here, so this check would find a new question and not
        // the old one.
        QVERIFY(!topBox());
        // A refused redemption leaves the coupon unused, and the tap that follows asks and sends
        // once more.
        handler.Answer(false);
        QVERIFY(!c->isUsed());

        c->ValidateButtonClick();
        topBox()->onYes();
        handler.Answer(true);
        QVERIFY(c->isUsed());
        c->ValidateButtonClick();
        QCOMPARE(topBox()->buttons(), MessageBox::BUTTON_OK); // only the word that it is used
        topBox()->onOk();
        // One record for the refused try and one for the accepted try; the taps while one was
        // under way and after the coupon was used added none.
        QCOMPARE(handler.sent.size(), 2);
    }

    // Neither a table nor a label is given, so the question has to come from the built-in English
    // text.
    void couponQuestionIsNeverBlank()
    {
        auto* c = Show<CouponListButtonControl>("<CouponListButton contentId='5'/>");
        QVERIFY(c);
        c->ValidateButtonClick();
        QVERIFY(topBox());
        QCOMPARE(topBox()->message(), Tavlo::Util::BuiltInTexts::Text(CouponListButtonControl::QUESTION_KEY,
                                                                      QStringLiteral("en")));
    }

    void couponInPreviewAsksNothing()
    {
        // Set before the control is made, so the control sees preview mode during its whole life.
        GlobalSettings::ViewerRunsInPreviewMode = true;
        auto* c = Show<CouponListButtonControl>("<CouponListButton contentId='5'/>");
        QVERIFY(c);
        c->ValidateButtonClick();
        QVERIFY(!topBox());
        QVERIFY(handler.sent.isEmpty());
        GlobalSettings::ViewerRunsInPreviewMode = false;
    }

    void couponValidity_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("text");
        QTest::newRow("from and to") << "from='2012-05-01' to='2012-05-31'"
                                     << "vom 01.05.2012 bis 31.05.2012";
        QTest::newRow("timestamps") << "from='2012-05-01T08:00:00' to='2012-05-31T23:59:59'"
                                    << "vom 01.05.2012 bis 31.05.2012";
        QTest::newRow("to only") << "to='2012-05-31'"
                                 << "bis 31.05.2012";
        // Each combination has a pattern of its own. With no end date the "ab {0}" pattern is
        // used, since "vom {0} bis {1}" would leave a gap after "bis".
        QTest::newRow("from only: no empty end") << "from='2012-05-01'"
                                                 << "ab 01.05.2012";
        QTest::newRow("neither") << ""
                                 << "";
    }
    void couponValidity()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, text);
        Table table;
        table.entries = {{"Format_Date", "DD.MM.YYYY"},
                         {"Label_Coupon_ValidFromTo", "vom {0} bis {1}"},
                         {"Label_Coupon_ValidUntil", "bis {0}"},
                         {"Label_Coupon_ValidFrom", "ab {0}"}};
        Tavlo::BL::AppStringTableManager::Instance().InitialStringTable(table);
        auto* d = Show<CouponDetailControl>("<CouponDetail " + attributes + "/>");
        QVERIFY(d);
        QCOMPARE(d->text(), text);
    }

    void inputReturnKeyMovesOn()
    {
        // The check below is for active focus, which needs the window to be on the screen.
        window->show();
        auto* s = Show<SweepstakeControl>(kSweepstake);
        QVERIFY(s);
        Input(s, "txtFirstName")->focusInput();
        Input(s, "txtFirstName")->accept();
        QTRY_VERIFY(Input(s, "txtLastName")->skinPart("textDisplay")->hasActiveFocus());
    }

    // The keyboard walks the form: Tab and Return go down it in reading order, Shift+Tab back up,
    // and Return on the last field sends it.
    void keysWalkAndSendTheForm()
    {
        window->show();
        auto* s = Show<SweepstakeControl>(kSweepstake);
        QVERIFY(s);
        // The name of the input whose text field has the keyboard, or an empty string when none
        // has. It expects all seven inputs to exist, so it suits the form with a question.
        auto focused = [s] {
            for (const QString& part : kInputs)
                if (Input(s, part)->skinPart("textDisplay")->hasActiveFocus()) return part;
            return QString();
        };
        Input(s, "txtFirstName")->focusInput();
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QCOMPARE(focused(), QString("txtLastName"));
        QTest::keyClick(window.get(), Qt::Key_Backtab);
        QCOMPARE(focused(), QString("txtFirstName"));
        // Each round checks the field reached by the Return of the round before, types into it and
        // presses Return again. For index 0 to 5 the key is "next"; at index 6, the answer, it is
        // "send", and that last Return leads to the terms.
        for (int i = 0; i < kInputs.size(); ++i) {
            QCOMPARE(focused(), kInputs[i]);
            QCOMPARE(Input(s, kInputs[i])->enterKeyType(),
                     i + 1 < kInputs.size() ? Qt::EnterKeyNext : Qt::EnterKeySend);
            // The entry must be valid at the end or the form would stay open. "Anna" will do for
            // the other fields, even the ZIP, but not for the address.
            TypeKeys(i == 5 ? "anna@alpen.travel" : "Anna");
            QTest::keyClick(window.get(), Qt::Key_Return);
        }
        QCOMPARE(s->skinState(), SweepstakeControl::STATE_CONFIRM);
    }

    // Sending a form with marks scrolls to the first one and focuses it; a mark goes as soon as
    // the field's value is right, and an address still wrong keeps its own mark while it is typed.
    void marksLeadToTheFirstAndGoOnceFixed()
    {
        window->show();
        auto* s = Show<SweepstakeControl>(kSweepstake);
        QVERIFY(s);
        s->setHeight(300); // a short screen: the form is scrolled down to its button
        QQuickItem* scroller = s->skinPart("scroller");
        QVERIFY(scroller);
        // Waits for the layout. The content must be taller than the screen, or there would be
        // nothing to scroll and the check on the field's position would prove nothing.
        QTRY_VERIFY(scroller->property("contentHeight").toDouble() > 300);
        // Leaves two marks: the empty last name, which comes first in reading order, and the
        // unfinished address.
        Fill(s, {"Anna", "", "Dorfstraße 1", "6456", "Sonnwies", "anna@", "Zirbe"});
        // Scrolls to the very bottom: with a content height of 900, for example, contentY becomes
        // 600 and the last 300 are in view.
        scroller->setProperty("contentY", scroller->property("contentHeight").toDouble() - 300);
        s->HandleButtonSendClick();
        MobileTextInput* last = Input(s, "txtLastName");
        QTRY_VERIFY(last->skinPart("textDisplay")->hasActiveFocus());
        // Mapped into the control's coordinates, which takes in the scroll position, so 0 to 300
        // is the part the guest can see.
        const QRectF field = last->mapRectToItem(s, QRectF(0, 0, last->width(), last->height()));
        QVERIFY2(field.top() >= 0 && field.bottom() <= 300, qPrintable(QString::number(field.top())));

        TypeKeys("B");
        QCOMPARE(last->errorString(), QString());
        MobileTextInput* email = Input(s, "txtEmail");
        const QString wrong = email->errorString();
        QVERIFY(!wrong.isEmpty());
        email->focusInput();
        // The field now reads "anna@alpen", which still lacks a dot after the at sign, so the mark
        // stays; ".at" completes the address and removes it.
        TypeKeys("alpen");
        QCOMPARE(email->errorString(), wrong);
        TypeKeys(".at");
        QCOMPARE(email->errorString(), QString());
        // A field without a mark gets none while it is typed, even when emptied.
        MobileTextInput* city = Input(s, "txtCity");
        city->focusInput();
        // Emptying the city makes the form incomplete, but a new mark waits for the next sending.
        city->setText(QString());
        QCOMPARE(city->errorString(), QString());
    }

    // The field with the focus stays in view when the window shrinks (the on-screen keyboard of a
    // phone takes its room from the bottom).
    void focusedFieldStaysAboveTheKeyboard()
    {
        window->show();
        auto* s = Show<SweepstakeControl>(kSweepstake);
        QVERIFY(s);
        MobileTextInput* answer = Input(s, "txtAnswer");
        answer->focusInput();
        QTRY_VERIFY(answer->inputFocus());
        window->resize(400, 260);
        // The control got a fixed size in Show and does not follow the window, so both are shrunk
        // to stand for the room left above the keyboard.
        s->setHeight(260);
        QTRY_VERIFY2(answer->mapRectToItem(s, QRectF(0, 0, answer->width(), answer->height())).bottom() <=
                         260,
                     "the focused field is under the keyboard");
        // The window is shared with the other tests, so it gets back the size set in initTestCase.
        window->resize(400, 700);
    }
};

QTEST_MAIN(FormsTest)
#include "tst_forms.moc"
