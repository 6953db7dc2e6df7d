// The title bar: its state for every kind of content, the back button only above parent 0, what
// the real skin shows in each state, and its height.
#include "ViewerTestSupport.h"

#include "BL/AppSettingManager.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Viewer/Component/TitleBarButton.h"
#include "Viewer/Controls/TitleBar/TitleBarControl.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::BL::AppSettingManager;

// Each data row applies fresh settings through SetAnimation, builds a bar from a content element
// through Show, and then compares the bar's skin state and skin parts with the expected row. The
// bars live under one shared window, and cleanup empties it after each row. SetAnimation has to
// come before Show, because the bar picks its state from the settings in force while it is built.
// The real skin is loaded, so a renamed skin part makes these tests fail.
class TitleBarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Declared after the fixture, so it is destroyed first, together with the items that may still
    // hang under it.
    std::unique_ptr<QQuickWindow> window;

    // Starts from reset settings so that no value from an earlier row survives, then feeds the
    // switch in as a settings answer. The library is initialised last, when the answer is already
    // in place.
    void SetAnimation(bool on)
    {
        AppSettingManager::Reset();
        auto settings = std::make_shared<Tavlo::ServiceAccess::SettingsResponse>();
        settings->AddSetting(QStringLiteral("IsMenuImageAnimationEnabled"), on ? "true" : "false");
        AppSettingManager::Instance().HandleResponse(settings);
        Tavlo::Viewer::InitializeViewerLibrary(); // skins see the fresh settings
    }
    // Returns a bar that the window's content item owns. The caller must not delete it, and the
    // pointer is dead once cleanup has run.
    TitleBarControl* Show(const QString& xml)
    {
        auto* bar = new TitleBarControl;
        bar->InitializeContentControl(XmlElement::Parse(xml), nullptr);
        bar->setWidth(480);
        // The visual parent puts the bar into the scene, while the object parent set next takes
        // over ownership. Setting one does not set the other.
        bar->setParentItem(window->contentItem());
        bar->setParent(window->contentItem());
        // Each test checks the parts it expects; this only gives the skin time to load.
        (void)QTest::qWaitFor([bar] { return bar->isCreationComplete(); }, 2000);
        return bar;
    }
    // A part missing from the skin counts as not shown. isVisible is the effective visibility, so
    // a part inside a hidden group is not shown either.
    static bool Shown(TitleBarControl* bar, const char* part)
    {
        QQuickItem* item = bar->skinPart(QString::fromLatin1(part));
        return item && item->isVisible();
    }

private slots:
    void initTestCase()
    {
        // Images come from a fake loader, which must be in place before a bar can ask for one.
        Tavlo::Core::Platform::Services::Instance().SetBitmapLoader(
            std::make_shared<Tavlo::Core::Platform::FakeBitmapLoader>());
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
    }
    // childItems returns a copy of the list, so deleting items, which removes them from the
    // parent, does not disturb the loop.
    void cleanup() { qDeleteAll(window->contentItem()->childItems()); }
    void cleanupTestCase() { AppSettingManager::Reset(); }

    void states_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("animation");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("titleImage");
        QTest::addColumn<bool>("animated");

        QTest::newRow("main menu") << "<Content title='T'/>" << false << "mainmenuNoImage" << false << false
                                   << false;
        QTest::newRow("main menu, one image")
            << "<Content title='T' image='4'/>" << false << "mainmenuSingleImage" << false << true << false;
        QTest::newRow("main menu, two images, animation on")
            << "<Content title='T' image='4;5' animationInterval='3000'/>" << true << "mainmenuAnimatedImage"
            << false << false << true;
        // With animation off, two images do not fall back to the first one: the bar shows no image
        // at all.
        QTest::newRow("main menu, two images, animation off")
            << "<Content title='T' image='4;5'/>" << false << "mainmenuNoImage" << false << false << false;
        QTest::newRow("sub screen") << "<Content parentId='3' title='T'/>" << false << "normal" << true
                                    << false << false;
        QTest::newRow("sub screen, one image")
            << "<Content parentId='3' image='4'/>" << false << "titleImage" << true << true << false;
        // A sub screen ignores a list of images even with animation on. Its state is "normal", not
        // a counterpart of the animated main menu.
        QTest::newRow("sub screen, two images, animation on")
            << "<Content parentId='3' image='4;5'/>" << true << "normal" << true << false << false;
        // The presence of parentId makes a sub screen, not its value. The back button is therefore
        // visible here, although backButton shows that tapping it signals nothing.
        QTest::newRow("parent 0 still a sub screen")
            << "<Content parentId='0'/>" << false << "normal" << true << false << false;
        QTest::newRow("unreadable image")
            << "<Content image='x'/>" << false << "mainmenuNoImage" << false << false << false;
    }
    void states()
    {
        QFETCH(QString, xml);
        QFETCH(bool, animation);
        QFETCH(QString, state);
        QFETCH(bool, back);
        QFETCH(bool, titleImage);
        QFETCH(bool, animated);
        SetAnimation(animation);
        TitleBarControl* bar = Show(xml);
        QVERIFY(bar->isCreationComplete());
        QCOMPARE(bar->skinState(), state);
        QCOMPARE(Shown(bar, "buttonBack"), back);
        QCOMPARE(Shown(bar, "imageTitle"), titleImage);
        // The animated part is checked for existence rather than visibility: in the other states
        // the skin must not create it.
        QCOMPARE(bar->skinPart(QStringLiteral("animImageTitle")) != nullptr, animated);
        QVERIFY(Shown(bar, "labelTitle"));
        // Exactly the client's title bar height, whatever it shows.
        QCOMPARE(bar->implicitHeight(), AppSettingManager::TitleBarControlHeight);
        if (animated) QCOMPARE(bar->animationInterval(), 3000.0);
    }

    // A bar that was never given an element must still report a valid state.
    void withoutElement()
    {
        TitleBarControl bar;
        QCOMPARE(bar.skinState(), QStringLiteral("normal"));
    }

    void backButton_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("clicks");
        QTest::newRow("parent above 0") << "<Content parentId='7'/>" << 2;
        QTest::newRow("parent 0") << "<Content parentId='0'/>" << 0;
        // The main menu hides the button, but the part exists and can be clicked, so the control
        // itself must hold the signal back.
        QTest::newRow("main menu") << "<Content/>" << 0;
    }
    void backButton()
    {
        QFETCH(QString, xml);
        QFETCH(int, clicks);
        SetAnimation(false);
        TitleBarControl* bar = Show(xml);
        QSignalSpy back(bar, &TitleBarControl::backButtonClick);
        auto* button = qobject_cast<TitleBarButton*>(bar->skinPart(QStringLiteral("buttonBack")));
        QVERIFY(button);
        // Two clicks tell one signal per tap from a signal sent twice or just once: parent 7 must
        // give exactly 2.
        button->click();
        button->click();
        QCOMPARE(back.count(), clicks); // once per tap
    }

    void iconAndTitle()
    {
        SetAnimation(false);
        TitleBarControl* bar = Show("<Content parentId='2' title='Karte' icon='12'/>");
        QCOMPARE(bar->title(), QStringLiteral("Karte"));
        QVERIFY(Shown(bar, "imageIcon"));
        // An icon id that is not a number hides the icon and leaves the title untouched.
        TitleBarControl* invalid = Show("<Content parentId='2' title='Karte' icon='zwölf'/>");
        QVERIFY(!Shown(invalid, "imageIcon"));
        QVERIFY(Shown(invalid, "labelTitle"));
    }

    // The title uses the room right of the back button: a long title on the iPhone build's
    // 320 units shrinks a little but is not cut, and never runs under the button.
    void titleUsesTheRoomItHas()
    {
        SetAnimation(false);
        TitleBarControl* bar = Show("<Content parentId='2' title='Familiensuite Murmeltier' icon='12'/>");
        // The bar was built 480 wide, so this also checks that the label follows a later change of
        // width.
        bar->setWidth(320);
        QQuickItem* label = bar->skinPart(QStringLiteral("labelTitle"));
        QQuickItem* back = bar->skinPart(QStringLiteral("buttonBack"));
        QQuickItem* icon = bar->skinPart(QStringLiteral("imageIcon"));
        // The layout may settle after the resize, so the width is polled. The geometry below is
        // read once this holds.
        QTRY_VERIFY(label->width() > 200);
        QVERIFY(!label->property("truncated").toBool());
        const QRectF labelRect = label->mapRectToItem(bar, label->boundingRect());
        QVERIFY(labelRect.left() >= back->mapRectToItem(bar, back->boundingRect()).right());
        QVERIFY(icon->mapRectToItem(bar, icon->boundingRect()).right() <= bar->width());
    }

    // On a sub-screen the title image is drawn in front of the title group, the back button in
    // front of it; on the main menu the title stays in front of its picture.
    void titleImageInFront_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("imageInFront");
        QTest::newRow("sub-screen") << "<Content parentId='2' title='Zirbenstube' image='14'/>" << true;
        QTest::newRow("main menu") << "<Content title='Hotel' image='14'/>" << false;
    }
    void titleImageInFront()
    {
        QFETCH(QString, xml);
        QFETCH(bool, imageInFront);
        SetAnimation(false);
        TitleBarControl* bar = Show(xml);
        // Items in the order they are painted, back to front.
        QList<QQuickItem*> order;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            QList<QQuickItem*> children = item->childItems();
            // Siblings with equal z are painted in child order, so the sort has to be stable.
            std::stable_sort(children.begin(), children.end(),
                             [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
            order << item;
            for (QQuickItem* child : children)
                visit(child);
        };
        visit(bar);
        const qsizetype image = order.indexOf(bar->skinPart(QStringLiteral("imageTitle")));
        const qsizetype title = order.indexOf(bar->skinPart(QStringLiteral("labelTitle")));
        const qsizetype back = order.indexOf(bar->skinPart(QStringLiteral("buttonBack")));
        // indexOf gives -1 for a missing part. Without this check a missing image would pass the
        // main menu row, because -1 > title is false, just as expected there.
        QVERIFY(image >= 0 && title >= 0 && back >= 0);
        QCOMPARE(image > title, imageInFront);
        QVERIFY(back > image);
    }
};

QTEST_MAIN(TitleBarTest)
#include "tst_titlebar.moc"
