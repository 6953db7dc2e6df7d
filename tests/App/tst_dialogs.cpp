// The message box (size, scale, button sets, one event before the close), the loading box and
// the debug channel's wiring to message boxes.
#include "App/Main_Android.h"
#include "AppTestSupport.h"
#include "Core/InputSink.h"
#include "Viewer/Component/Debug.h"
#include "Viewer/Component/LoadingBox.h"
#include "Viewer/Component/MessageBox.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Tavlo;
using namespace AppTest;
using Viewer::MessageBox;

namespace {
// Stands in for the application: 1000 wide, drawn at 1.2.
class WideApp : public QQuickItem, public Util::IScalingViewerApplication
{
public:
    double viewerScaleFactor() const override { return 1.2; }
    double scaleFactor() const override { return 1.2; }
    double applicationWidth() const override { return width(); }
    double applicationHeight() const override { return height(); }
};

// A part that the skin lacks counts as not shown. isVisible() is also false when a parent is
// hidden, so this tells what the user would see, not just the part's own flag.
bool shown(Core::SkinnableComponent* c, const char* part)
{
    QQuickItem* item = c->skinPart(QString::fromLatin1(part));
    return item && item->isVisible();
}
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<QQuickWindow> _Window;
    // Owned by this class: setParentItem() makes the item a visual child of the window's content
    // but hands over no ownership, so cleanup() deletes it.
    WideApp* _App = nullptr;

private slots:
    void init()
    {
        ResetWorld();
        _Window = std::make_unique<QQuickWindow>();
        _Window->resize(1000, 700);
        // Sized by hand as well, so the geometry doesn't depend on a resize event that arrives
        // only after show().
        _Window->contentItem()->setSize({1000, 700});
        _App = new WideApp;
        _App->setSize({1000, 700});
        _App->setParentItem(_Window->contentItem());
        Util::GlobalSettings::SetApplication(_App);
        Core::PopUpManager::Instance().SetRoot(_App);
        _Window->show();
    }
    void cleanup()
    {
        Core::PopUpManager::Instance().SetRoot(nullptr);
        Util::GlobalSettings::SetApplication(nullptr);
        delete _App;
        _Window.reset();
        // Objects released with deleteLater() go only when an event loop handles the request;
        // sending those events here destroys them before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void messageBoxSizeAndScale()
    {
        auto* box = new MessageBox;
        QCOMPARE(box->width(), 800.0); // 80 % of the application, not scaled
        box->Show(QStringLiteral("Zeile 1\nZeile 2"), MessageBox::BUTTON_OK);
        // Show() builds the skin before it returns, which is why the parts can be read right below
        // without waiting.
        QVERIFY(box->isCreationComplete());
        QCOMPARE(box->width(), 800.0);
        QQuickItem* content = box->skinPart(QStringLiteral("groupContent"));
        QCOMPARE(content->scale(), 1.2);
        // The content is laid out narrower and then scaled up: 800 / 1.2 is about 666.7 units
        // wide, which at 1.2 fills the 800 of the box. The box's height goes the other way and
        // follows from the scaled content.
        QCOMPARE(content->width() * content->scale(), 800.0);
        QCOMPARE(box->height(), content->height() * 1.2);
        // Centred over the application.
        QCOMPARE(box->x(), 100.0);
        QCOMPARE(box->y(), (700 - box->height()) / 2);
        QCOMPARE(box->skinPart(QStringLiteral("labelMessage"))->property("text").toString(),
                 QStringLiteral("Zeile 1\nZeile 2"));
    }

    // Each row names a button set, the skin part to tap and the event expected from it; the yes/no
    // set appears twice so that both of its buttons get pressed.
    void buttonSets_data()
    {
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("event");
        QTest::newRow("ok") << MessageBox::BUTTON_OK << "btnOk"
                            << "okClick";
        QTest::newRow("yes") << MessageBox::BUTTON_YESNO << "btnYes"
                             << "yesClick";
        QTest::newRow("no") << MessageBox::BUTTON_YESNO << "btnNo"
                            << "noClick";
    }
    void buttonSets()
    {
        QFETCH(QString, buttons);
        QFETCH(QString, press);
        QFETCH(QString, event);
        // The box deletes itself some time after it closes; the QPointer then turns null, which
        // the end of the test waits for.
        QPointer<MessageBox> box = new MessageBox;
        QStringList events;
        bool openDuringEvent = false;
        // Notes whether the box was still open while its event ran. Handlers can rely on this
        // order: event first, close second.
        auto record = [&](const QString& type) {
            events << type;
            openDuringEvent = Core::PopUpManager::Instance().IsOpen(box);
        };
        connect(box, &MessageBox::okClick, this, [&] { record(MessageBox::OK_CLICK); });
        connect(box, &MessageBox::yesClick, this, [&] { record(MessageBox::YES_CLICK); });
        connect(box, &MessageBox::noClick, this, [&] { record(MessageBox::NO_CLICK); });
        box->Show(QStringLiteral("Frage?"), buttons);
        // The button set's text doubles as the name of the skin state that shows these buttons.
        QCOMPARE(box->skinState(), buttons);
        const bool ok = buttons == MessageBox::BUTTON_OK;
        QCOMPARE(shown(box, "btnOk"), ok);
        QCOMPARE(shown(box, "btnYes"), !ok);
        QCOMPARE(shown(box, "btnNo"), !ok);
        if (!ok) // Yes first (the row lays out on the next polish)
            QTRY_VERIFY(box->skinPart(QStringLiteral("btnYes"))->x() <
                        box->skinPart(QStringLiteral("btnNo"))->x());
        QCOMPARE(box->skinPart(ok ? QStringLiteral("btnOk") : QStringLiteral("btnYes"))
                     ->property("label")
                     .toString(),
                 ok ? QStringLiteral("OK") : QStringLiteral("Ja"));

        // A real tap on the button, through the pop-up layer.
        QQuickItem* button = box->skinPart(press);
        // The platform delivers no mouse input to a window that isn't exposed yet.
        QTRY_VERIFY(_Window->isExposed());
        // mapToScene() takes the content's 1.2 scale and the box's position into account; the
        // button's own coordinates would miss it.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(_Window.get(), Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(events, QStringList{event});
        QVERIFY(openDuringEvent);
        QVERIFY(!Core::PopUpManager::Instance().IsOpen(box));
        if (box) {
            box->onOk(); // a closed box raises nothing more
            QCOMPARE(events.size(), 1);
        }
        QTRY_VERIFY(box.isNull()); // released once it has faded out
    }

    // A closed box leaves the layer's list and gives input back at once, but stays drawn while it
    // fades out before it goes. (The fades are animators: the item's own opacity is written only
    // at their end.)
    void boxesFadeOut_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::newRow("message box") << false;
        QTest::newRow("loading box") << true;
    }
    // Both kinds of box go through the same checks, held by their common base class; only opening
    // and closing differ.
    void boxesFadeOut()
    {
        QFETCH(bool, loading);
        QPointer<Core::SkinnableComponent> box;
        if (loading) {
            auto* l = new Viewer::LoadingBox;
            l->Open();
            QTRY_VERIFY(l->IsShown()); // after its delay
            box = l;
        } else {
            auto* m = new MessageBox;
            m->Show(QStringLiteral("Fade"), MessageBox::BUTTON_OK);
            box = m;
        }
        QQuickItem* content = box->skinPart(QStringLiteral("groupContent"));
        // One of the two opacities may carry the opening fade; their product reaches 1 only when
        // both have, whichever the box uses.
        QTRY_COMPARE(box->opacity() * content->opacity(), 1.0); // opened
        // Started before the close, so the time measured covers the whole fade.
        QElapsedTimer timer;
        timer.start();
        if (auto* l = qobject_cast<Viewer::LoadingBox*>(box.data()))
            l->Close();
        else
            qobject_cast<MessageBox*>(box.data())->onOk();
        // Closing takes effect in the manager at once: checked without an event loop in between,
        // the box is neither open nor modal, yet it still has its parent, is visible and counts as
        // lingering.
        QVERIFY(!Core::PopUpManager::Instance().IsOpen(box));
        QVERIFY(!Core::PopUpManager::Instance().HasModal());
        QVERIFY(box->parentItem() && box->isVisible() && content->isVisible());
        QCOMPARE(Core::PopUpManager::Instance().LingeringCount(), 1);
        QTRY_VERIFY(box.isNull());
        // The 20 ms of slack allows for timers that fire slightly early.
        QVERIFY(timer.elapsed() >= Core::PopUpManager::CloseFadeMs - 20);
    }

    // The loading box takes taps at once, but it and its dimmer are drawn only once its delay has
    // passed, fading in; a box closed before then goes at once, without a fade.
    void loadingBoxWaitsBeforeItShows()
    {
        int taps = 0;
        // A button as large as the application lies beneath the pop-ups and counts each tap that
        // gets through.
        auto* below = new Viewer::MessageBoxButton(_App);
        below->setSize({1000, 700});
        connect(below, &Viewer::MessageBoxButton::clicked, this, [&] { ++taps; });
        QTRY_VERIFY(_Window->isExposed());
        QElapsedTimer timer;
        timer.start();
        auto* box = new Viewer::LoadingBox;
        box->Open();
        // The scrim is the dimmer that belongs to this box. It is there from the start with
        // opacity 0, so it can take taps before anything is drawn.
        QQuickItem* scrim = Core::PopUpManager::Instance().Scrim(box);
        QVERIFY(scrim);
        QCOMPARE(box->opacity(), 0.0);
        QCOMPARE(scrim->opacity(), 0.0);
        // Sent while the box is still invisible; the button beneath must not get it.
        QTest::mouseClick(_Window.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(taps, 0);
        QTRY_VERIFY(box->IsShown());
        QVERIFY(timer.elapsed() >= Viewer::LoadingBox::ShowDelayMs - 20);
        QTRY_COMPARE(box->opacity(), 1.0);
        QTRY_COMPARE(scrim->opacity(), 1.0);
        box->Close();

        QPointer<Viewer::LoadingBox> quick = new Viewer::LoadingBox;
        quick->Open();
        quick->Close();
        // No events have run since the first box was closed, so its fade can't have ended yet. The
        // quick one was never shown and doesn't add to the count.
        QCOMPARE(Core::PopUpManager::Instance().LingeringCount(), 1); // only the first one fades
        // Without this the quick box would still exist here, as its deletion waits for an event
        // loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(quick.isNull());
    }

    // Keys answer a message box that has the focus: the back key presses its cancelling button
    // (No, or the only one), Return its default (Yes, or the only one); other keys do nothing.
    void keysAnswerTheBox_data()
    {
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("event"); // empty: the box stays open
        QTest::newRow("ok, escape") << MessageBox::BUTTON_OK << int(Qt::Key_Escape) << "okClick";
        QTest::newRow("ok, back") << MessageBox::BUTTON_OK << int(Qt::Key_Back) << "okClick";
        QTest::newRow("ok, return") << MessageBox::BUTTON_OK << int(Qt::Key_Return) << "okClick";
        QTest::newRow("yes/no, escape") << MessageBox::BUTTON_YESNO << int(Qt::Key_Escape) << "noClick";
        QTest::newRow("yes/no, back") << MessageBox::BUTTON_YESNO << int(Qt::Key_Back) << "noClick";
        QTest::newRow("yes/no, return") << MessageBox::BUTTON_YESNO << int(Qt::Key_Return) << "yesClick";
        QTest::newRow("yes/no, enter") << MessageBox::BUTTON_YESNO << int(Qt::Key_Enter) << "yesClick";
        // An empty event stands for no answer; space must not press the focused box's default
        // button.
        QTest::newRow("yes/no, space") << MessageBox::BUTTON_YESNO << int(Qt::Key_Space) << "";
    }
    void keysAnswerTheBox()
    {
        QFETCH(QString, buttons);
        QFETCH(int, key);
        QFETCH(QString, event);
        auto* box = new MessageBox;
        QStringList events;
        connect(box, &MessageBox::okClick, this, [&] { events << MessageBox::OK_CLICK; });
        connect(box, &MessageBox::yesClick, this, [&] { events << MessageBox::YES_CLICK; });
        connect(box, &MessageBox::noClick, this, [&] { events << MessageBox::NO_CLICK; });
        box->Show(QStringLiteral("Frage?"), buttons);
        QVERIFY(QTest::qWaitForWindowExposed(_Window.get()));
        // Keys go to the item with the active focus, which the box gets only once the window is
        // active; a key sent earlier would be lost.
        QTRY_VERIFY(box->hasActiveFocus());
        QTest::keyClick(_Window.get(), Qt::Key(key));
        QCOMPARE(events, event.isEmpty() ? QStringList() : QStringList{event});
        QCOMPARE(Core::PopUpManager::Instance().IsOpen(box), event.isEmpty());
        QTest::keyClick(_Window.get(), Qt::Key_Escape); // a closed box answers once
        // One event in every row, for two reasons: where the first key answered, the closed box
        // ignores this Escape; in the space row the box was still open, and Escape gives its
        // single noClick.
        QCOMPARE(events.size(), 1);
    }

    // The counterpart to the loading box test: the same tap is tried with the box open and again
    // after it has closed.
    void modalBoxBlocksWhatIsBeneath()
    {
        int taps = 0;
        auto* below = new Viewer::MessageBoxButton(_App);
        below->setSize({1000, 700});
        connect(below, &Viewer::MessageBoxButton::clicked, this, [&] { ++taps; });
        auto* box = new MessageBox;
        box->Show(QStringLiteral("modal"), MessageBox::BUTTON_OK);
        QTRY_VERIFY(_Window->isExposed());
        // The box is 800 wide and centred, so it starts at x = 100; a tap at 20 lands beside it,
        // and what stops it is the modal layer, not the box.
        QTest::mouseClick(_Window.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(taps, 0);
        box->onOk();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(_Window.get(), Qt::LeftButton, {}, QPoint(20, 20));
        // The second tap gets through although the box may still be fading, since a closing box
        // gives input back at once.
        QCOMPARE(taps, 1);
    }

    // The skin state combines two conditions, enabled and open: "disabled" while open,
    // "disabledAndClosed" after Close(). Changing the enabled flag is followed by
    // invalidateSkinState() here before the state is read.
    void loadingBoxStates()
    {
        auto* box = new Viewer::LoadingBox;
        box->Open();
        QVERIFY(box->IsOpen());
        QCOMPARE(box->skinState(), QStringLiteral("normal"));
        QCOMPARE(box->skinPart(QStringLiteral("groupContent"))->scale(), 1.2);
        QVERIFY(box->skinPart(QStringLiteral("loadingMovie")));
        box->setEnabled(false);
        box->invalidateSkinState();
        QCOMPARE(box->skinState(), QStringLiteral("disabled"));
        box->Close();
        // Reading the box after Close() works because its deletion is deferred and no event loop
        // has run since.
        QCOMPARE(box->skinState(), QStringLiteral("disabledAndClosed"));
        QCOMPARE(Core::PopUpManager::Instance().Count(), 0);
    }

    void debugMessagesShowInBoxes()
    {
        Viewer::Debug::ShowDebugMessageBox(QStringLiteral("direct"));
        auto* top = qobject_cast<MessageBox*>(Core::PopUpManager::Instance().Top());
        QVERIFY(top);
        QCOMPARE(top->buttons(), MessageBox::BUTTON_OK);
        QCOMPARE(top->message(), QStringLiteral("direct"));
        top->onOk();
    }

    // With debug mode the application hands stored and later debug messages to message boxes.
    void debugChannelWiring()
    {
        Fakes fakes;
        fakes.Install();
        Util::GlobalSettings::ServiceWSDL = QStringLiteral("http://127.0.0.1:9/Service.asmx?WSDL");
        // Sent before debug mode is on and before an application exists, so both messages are
        // stored. They later arrive together in one box, joined by a line break.
        Util::Debug::DebugMessage(QStringLiteral("one"));
        Util::Debug::DebugMessage(QStringLiteral("two"));
        // Has to be set before Main_Android is constructed, because the box with the stored
        // messages is already open when the constructor returns.
        Util::GlobalSettings::DebugEnabled = true;
        Util::GlobalSettings::SetApplication(_App); // boxes measure against the wide stand-in
        {
            // The inner block ends the application's life before the global settings are put back.
            App::Main_Android app;
            Util::GlobalSettings::SetApplication(_App);
            auto* top = qobject_cast<MessageBox*>(Core::PopUpManager::Instance().Top());
            QVERIFY(top);
            QCOMPARE(top->message(), QStringLiteral("one\ntwo"));
            QCOMPARE(top->width(), 480 * 0.8); // 80 % of the screen the app starts on
            QCOMPARE(Core::PopUpManager::Instance().Count(), 1);
            Util::Debug::DebugMessage(QStringLiteral("three"));
            // A message that arrives while a box is open gets its own box on top instead of being
            // added to the first.
            QCOMPARE(Core::PopUpManager::Instance().Count(), 2);
            QCOMPARE(qobject_cast<MessageBox*>(Core::PopUpManager::Instance().Top())->message(),
                     QStringLiteral("three"));
            // Removed while the application still exists, so no later debug message is handed to
            // one that is gone.
            Util::Debug::RemoveDebugHandler();
        }
        Util::GlobalSettings::DebugEnabled = false;
        Services::Instance().Reset();
    }
};

// Windows, focus and mouse input need a full GUI application, unlike the tests that run without
// one.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
