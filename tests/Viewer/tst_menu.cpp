// Menu entries: what a tap asks of the content event handler (keys split without trimming,
// "nonav" in any case, a missing id), which icon is shown, the event of a button without
// handler, and taps through the real skin.
#include "ViewerTestSupport.h"

#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Viewer/Component/MenuButton.h"
#include "Viewer/Component/TextMenuButton.h"
#include "Viewer/Controls/Image/ImageControl.h"
#include "Viewer/Controls/Menu/MenuButtonControl.h"
#include "Viewer/Controls/Menu/TextMenuButtonControl.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;

// Makes the list of key lists known to Qt's meta-type system, so that tap_data() can put it in a
// column and QFETCH can read it back. It has to stand at file scope, ahead of its first use.
Q_DECLARE_METATYPE(QList<QStringList>)

class MenuTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Declared after qml and so destroyed before it: members go in reverse order, and the items
    // left in the window are deleted while the fixture still exists.
    std::unique_ptr<QQuickWindow> window;

    // Builds a control from its XML, without a parent or a skin. The handler is passed as a plain
    // pointer and may be null. In tap() it is a local that is gone before cleanup() deletes the
    // control, so a control must not use it while being destroyed.
    template <typename T> T* Make(const QString& xml, IContentEventHandler* handler)
    {
        auto* control = new T;
        control->InitializeContentControl(XmlElement::Parse(xml), handler);
        return control;
    }
    // Into the window with its real skin; the tap goes through the skin's button.
    MenuButton* Show(MenuButtonControl* control)
    {
        control->setWidth(480);
        // The two parents do different jobs: the parent item puts the control into the window's
        // scene, the QObject parent owns it.
        control->setParentItem(window->contentItem());
        control->setParent(window->contentItem());
        // The wait runs the event loop until the skin is complete, for at most two seconds. On a
        // timeout, or if the part is not a MenuButton, the caller gets null, hence the QVERIFY
        // after each call whose button is used.
        if (!QTest::qWaitFor([control] { return control->isCreationComplete(); }, 2000)) return nullptr;
        return qobject_cast<MenuButton*>(control->skinPart(QStringLiteral("button")));
    }

private slots:
    void initTestCase()
    {
        // Set before the first control is made, so that the icon rows work with the fake loader.
        Tavlo::Core::Platform::Services::Instance().SetBitmapLoader(
            std::make_shared<Tavlo::Core::Platform::FakeBitmapLoader>());
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
    }
    // Runs after every data row, so each row starts with an empty window. childItems() returns its
    // own list, which stays valid while the deletions change the children.
    void cleanup() { qDeleteAll(window->contentItem()->childItems()); }

    void tap_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QList<double>>("selected");
        // One inner list per request to the handler: Keys{{}} is one request without keys, Keys{}
        // is no request at all.
        QTest::addColumn<QList<QStringList>>("keys");
        using Keys = QList<QStringList>;
        QTest::newRow("no keys") << "<MenuButton contentId='12'/>" << QList<double>{12} << Keys{{}};
        QTest::newRow("gps") << "<MenuButton contentId='12' paramKeys='gps'/>" << QList<double>{12}
                             << Keys{{"gps"}};
        // The split is at the comma alone, so 'gps, lang' gives "gps" and " lang" with its leading
        // blank.
        QTest::newRow("two keys, blank kept") << "<MenuButton contentId='3' paramKeys='gps, lang'/>"
                                              << QList<double>{3} << Keys{{"gps", " lang"}};
        // An attribute that is present but empty differs from a missing one: it gives a list
        // holding one empty string, where the row "no keys" expects an empty list.
        QTest::newRow("empty attribute: one empty key")
            << "<MenuButton contentId='3' paramKeys=''/>" << QList<double>{3} << Keys{{""}};
        QTest::newRow("missing id opens 0") << "<MenuButton label='x'/>" << QList<double>{0} << Keys{{}};
        QTest::newRow("nonav TRUE") << "<MenuButton contentId='3' nonav='TRUE'/>" << QList<double>{}
                                    << Keys{};
        // The value of nonav decides, not its presence: 'no' still navigates.
        QTest::newRow("nonav no") << "<MenuButton contentId='3' nonav='no'/>" << QList<double>{3} << Keys{{}};
        QTest::newRow("text menu button too")
            << "<TextMenuButton contentId='8' paramKeys='a,b'/>" << QList<double>{8} << Keys{{"a", "b"}};
    }
    void tap()
    {
        QFETCH(QString, xml);
        QFETCH(QList<double>, selected);
        QFETCH(QList<QStringList>, keys);
        RecordingHandler handler;
        MenuButtonControl* control = xml.startsWith(u"<Text") ? Make<TextMenuButtonControl>(xml, &handler)
                                                              : Make<MenuButtonControl>(xml, &handler);
        MenuButton* button = Show(control);
        QVERIFY(button);
        // No wait follows, so the request has to reach the handler within click() itself.
        button->click();
        // Whole lists are compared, so a second request from the same tap would fail as well.
        QCOMPARE(handler.selected, selected);
        QCOMPARE(handler.selectedKeys, keys);
        // "None" and "one empty key" must stay apart.
        if (!keys.isEmpty()) QCOMPARE(handler.selectedKeys.first().size(), keys.first().size());
    }

    void icon_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("iconData");
        QTest::addColumn<QString>("iconURL");
        QTest::addColumn<bool>("shown");
        QTest::newRow("reference") << "<MenuButton icon='5,0,0,40,40'/>"
                                   << "5,0,0,40,40"
                                   << "" << true;
        // The address does not erase the reference: "5" is still reported next to it.
        QTest::newRow("address wins") << "<MenuButton icon='5' iconURL='http://x.test/i.png'/>"
                                      << "5"
                                      << "http://x.test/i.png" << true;
        QTest::newRow("invalid reference") << "<MenuButton icon='abc'/>"
                                           << ""
                                           << "" << false;
        QTest::newRow("none") << "<MenuButton/>"
                              << ""
                              << "" << false;
    }
    void icon()
    {
        QFETCH(QString, xml);
        QFETCH(QString, iconData);
        QFETCH(QString, iconURL);
        QFETCH(bool, shown);
        auto* control = Make<MenuButtonControl>(xml, nullptr);
        // Both values come from the XML alone, so they can be checked before the skin exists.
        QCOMPARE(control->iconDataText(), iconData);
        QCOMPARE(control->iconURL(), iconURL);
        MenuButton* button = Show(control);
        QVERIFY(button);
        QCOMPARE(button->hasIcon(), shown);
        // Only a button with an icon makes the picture.
        auto* image = qobject_cast<ImageControl*>(button->skinPart(QStringLiteral("imageIcon")));
        QCOMPARE(image != nullptr, shown);
        if (!image) return;
        QVERIFY(image->isVisible());
        // The image control gets both; a non-empty address is what it loads.
        if (!iconURL.isEmpty()) QTRY_COMPARE(image->ImageURL(), iconURL);
    }

    void withoutHandler()
    {
        auto* control = Make<MenuButtonControl>("<MenuButton contentId='44' paramKeys='gps'/>", nullptr);
        QSignalSpy pressed(control, &MenuButtonControl::menuButtonPressedEvent);
        // Called on the control directly, so no skin or window is needed. The spy must be
        // connected before this call, and the signal has to be emitted during it.
        control->ButtonClick();
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().value<MenuButtonPressedEvent>().ContentId, 44.0);
    }

    // A label that does not fit takes a second line at its own size, and only a third line's
    // worth is cut: no entry of a list shrinks its font, and the button grows with its lines.
    void longLabelsWrapBeforeTheyAreCut_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one line") << "Willkommen" << 1 << false;
        QTest::newRow("two lines") << "Neue Panorama-Sauna eröffnet mit Blick auf den Gletscher" << 2
                                   << false;
        // The line count stays at 2 here as in the row before; only the cut flag tells the two
        // apart. The labels hold non-ASCII letters that Qt decodes as UTF-8, so the file must stay
        // in that encoding.
        QTest::newRow("past two lines")
            << "Neue Panorama-Sauna eröffnet mit Blick auf den Gletscher, dazu ein Ruheraum, ein Tauchbecken "
               "und ein Garten mit Liegen"
            << 2 << true;
    }
    void longLabelsWrapBeforeTheyAreCut()
    {
        QFETCH(QString, label);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        auto* control = Make<MenuButtonControl>("<MenuButton contentId='1'/>", nullptr);
        MenuButton* button = Show(control);
        QVERIFY(button);
        // Narrower than the 480 set by Show(), and the expected line counts depend on this width.
        // A different width or font size in the skin can move a label to another row's result.
        button->setWidth(320);
        button->setText(label);
        QQuickItem* text = button->skinPart(QStringLiteral("labelText"));
        QVERIFY(text);
        // The new width and text may take effect only at a later layout pass, so the count is
        // polled; once it has settled, the flag and the heights can be read directly.
        QTRY_COMPARE(text->property("lineCount").toInt(), lines);
        QCOMPARE(text->property("truncated").toBool(), cut);
        // At least as high, not equal, which leaves the skin free to add space around the text.
        QVERIFY(button->implicitHeight() >= text->height());
    }

    void textMenuButton()
    {
        auto* full =
            Make<TextMenuButtonControl>("<TextMenuButton label='L' text='Second' info='3 km'/>", nullptr);
        auto* bare = Make<TextMenuButtonControl>("<TextMenuButton label='L'/>", nullptr);
        auto* button = qobject_cast<TextMenuButton*>(Show(full));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("L"));
        QCOMPARE(button->text2(), QStringLiteral("Second"));
        QCOMPARE(button->info(), QStringLiteral("3 km"));
        // A missing attribute gives an empty text. QString() equals any empty string, so null and
        // empty both pass.
        QCOMPARE(bare->text2(), QString());
        QCOMPARE(bare->info(), QString());
    }

    void pressedLook()
    {
        auto* control = Make<MenuButtonControl>("<MenuButton nonav='true'/>", nullptr);
        MenuButton* button = Show(control);
        QVERIFY(button);
        QCOMPARE(button->skinState(), QStringLiteral("up"));
        // Real mouse events need an exposed window, unlike the click() calls of the other tests.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The mouse functions take window coordinates, so the button's middle is mapped from its
        // own coordinates to the scene.
        const QPoint centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QQuickItem* face = button->skinPart(QStringLiteral("face"));
        QVERIFY(face);
        QCOMPARE(face->opacity(), 1.0);
        QTest::mousePress(window.get(), Qt::LeftButton, {}, centre);
        // The state has to change with the press itself, while the opacity may take time to reach
        // 0.7 and is polled.
        QCOMPARE(button->skinState(), QStringLiteral("down")); // pressed look even without navigation
        QTRY_COMPARE(face->opacity(), 0.7);                    // the face dims
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centre);
        // The pointer still rests on the button after the release, so only "down" is ruled out
        // here. "up" is expected once the pointer has moved to the far corner, 479,799 in a window
        // of 480 by 800.
        QVERIFY(button->skinState() != QStringLiteral("down"));
        QTest::mouseMove(window.get(), QPoint(window->width() - 1, window->height() - 1));
        QTRY_COMPARE(button->skinState(), QStringLiteral("up"));
        QTRY_COMPARE(face->opacity(), 1.0);
    }
};

// The generated main() creates the application before the test object, which the window made in
// initTestCase() relies on. As the class is declared in a .cpp file, its moc output has to be
// included after it.
QTEST_MAIN(MenuTest)
#include "tst_menu.moc"
