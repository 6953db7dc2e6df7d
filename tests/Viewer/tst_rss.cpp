// The news list: one menu button per item in order, a tap opening that item's screen of picture,
// text and link, items with parts missing, and no handler.
#include "ViewerTestSupport.h"

#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "Viewer/Component/MenuButton.h"
#include "Viewer/Component/MessageBoxButton.h"
#include "Viewer/Controls/Menu/MenuButtonControl.h"
#include "Viewer/Controls/RSS/RSSControl.h"

#include <QQuickWindow>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;

// Builds RSSControl instances from XML strings inside a window that is never shown and checks what
// they make of them. Show parses the XML, initializes the control and places it in the window; Tap
// then waits for a button's skin and clicks it, which should hand a sub-content element to the
// RecordingHandler. The static ItemContent is tested on its own, without a window or skin. The
// fixture and window are created once and shared, and cleanup empties the window after each test
// or data row.
class RSSTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlFixture> qml;
    // Declared after qml, so it is destroyed first and the fixture outlives the items in the
    // window.
    std::unique_ptr<QQuickWindow> window;

    // A null handler is allowed here. Callers check the returned pointer before using it.
    RSSControl* Show(const QString& xml, IContentEventHandler* handler)
    {
        auto* control = new RSSControl;
        control->InitializeContentControl(XmlElement::Parse(xml), handler);
        return ShowIn(window->contentItem(), control);
    }
    static void Tap(MenuButtonControl* button)
    {
        // QTRY_VERIFY runs the event loop until the skin is there. On a timeout it leaves Tap
        // alone, not the calling test, so the caller goes on with no click made.
        QTRY_VERIFY(button->isCreationComplete());
        // A click on the skin's inner button also covers the wiring from skin to control. Where
        // that part is missing or of another type, the control's own click method is called
        // instead.
        if (auto* b = qobject_cast<MenuButton*>(button->skinPart(QStringLiteral("button"))))
            b->click();
        else
            button->ButtonClick();
    }

private slots:
    void initTestCase()
    {
        // Has to be in place before the first list is shown, because the items carry picture
        // addresses that go through the platform's bitmap loader.
        Tavlo::Core::Platform::Services::Instance().SetBitmapLoader(
            std::make_shared<Tavlo::Core::Platform::FakeBitmapLoader>());
        qml = std::make_unique<QmlFixture>();
        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
    }
    void cleanup() { qDeleteAll(window->contentItem()->childItems()); }

    void listAndItemScreen()
    {
        RecordingHandler handler;
        // The three items cover title with picture, all four parts, and title alone.
        RSSControl* rss = Show(
            QStringLiteral("<RSS><RSSNews><Title>Eins</Title><Image>http://x.test/1.jpg</Image></RSSNews>"
                           "<RSSNews><Title>Zwei</Title><Image>http://x.test/2.jpg</Image>"
                           "<Description>&lt;p&gt;Text&lt;/p&gt;</Description><Link>http://x.test/2</Link>"
                           "</RSSNews><RSSNews><Title>Drei</Title></RSSNews></RSS>"),
            &handler);
        QVERIFY(rss);
        QCOMPARE(int(rss->Buttons().size()), 3);
        QCOMPARE(rss->Buttons()[0]->text(), QStringLiteral("Eins"));
        QCOMPARE(rss->Buttons()[1]->iconURL(), QStringLiteral("http://x.test/2.jpg"));
        QCOMPARE(rss->Buttons()[2]->text(), QStringLiteral("Drei"));
        // A missing Image must give an empty address, not the one of the item before.
        QCOMPARE(rss->Buttons()[2]->iconURL(), QString());
        // In the skin's list, full width.
        QCOMPARE(rss->Buttons()[1]->parentItem(), rss->skinPart(QStringLiteral("vGroup")));
        QCOMPARE(rss->Buttons()[1]->width(), rss->skinPart(QStringLiteral("vGroup"))->width());
        Tap(rss->Buttons()[1]);
        // Checked without waiting, so the handler has to be called within the click itself.
        QCOMPARE(handler.subContents.size(), 1);
        QCOMPARE(handler.selected.size(), 0); // never a content selection
        // The order is fixed: picture, then title and description joined in one Text, then the
        // link in a Text of its own. The description's markup stays text, so it is escaped again
        // when written out.
        QCOMPARE(
            handler.subContents.first().ToString(),
            QStringLiteral("<Content><Image>http://x.test/2.jpg</Image><Text header=\"Zwei\" isHTML=\"true\">"
                           "&lt;p&gt;Text&lt;/p&gt;</Text><Text link=\"http://x.test/2\"/></Content>"));
    }

    void itemContent_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("content");
        QTest::newRow("link only") << "<RSSNews><Link>http://x.test/a</Link></RSSNews>"
                                   << "<Content><Text link=\"http://x.test/a\"/></Content>";
        QTest::newRow("description without title: empty header")
            << "<RSSNews><Description>d</Description></RSSNews>"
            << "<Content><Text header=\"\" isHTML=\"true\">d</Text></Content>";
        // Empty children count as absent ones, so no empty Image or Text is produced.
        QTest::newRow("nothing but empty children")
            << "<RSSNews><Title/><Image/><Description/><Link/></RSSNews>"
            << "<Content/>";
    }
    void itemContent()
    {
        QFETCH(QString, item);
        QTEST(RSSControl::ItemContent(XmlElement::Parse(item)).ToString(), "content");
    }

    // A feed the service sent no items for says so and offers to ask again; a list without a feed
    // and one with items do not.
    void feedWithoutItems_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("feed, no items") << "<RSS feed='news.xml'/>" << true;
        QTest::newRow("feed with items") << "<RSS feed='news.xml'><RSSNews><Title>x</Title></RSSNews></RSS>"
                                         << false;
        QTest::newRow("no feed") << "<RSS/>" << false;
    }
    void feedWithoutItems()
    {
        QFETCH(QString, xml);
        QFETCH(bool, unavailable);
        // The expected flag goes into ShowFeed along with the built-in text to look for, so both
        // outcomes are checked there.
        RSSControl* rss =
            ShowFeed<RSSControl>(window->contentItem(), xml, unavailable, BuiltInText(RSSControl::UNAVAILABLE_KEY), 80);
        QVERIFY(rss);
        if (unavailable) QVERIFY(rss->height() > 100); // the word is seen, not squeezed into nothing
    }

    void withoutItemsOrHandler()
    {
        RSSControl* empty = Show(QStringLiteral("<RSS/>"), nullptr);
        QVERIFY(empty);
        QCOMPARE(int(empty->Buttons().size()), 0);
        // The empty list is still in the window at this point; cleanup removes both together.
        RSSControl* rss = Show(QStringLiteral("<RSS><RSSNews><Title>x</Title></RSSNews></RSS>"), nullptr);
        QVERIFY(rss);
        Tap(rss->Buttons()[0]);            // no handler: ignored, no crash
        rss->HandleMenuButtonPressed({5}); // no such item
    }
};

QTEST_MAIN(RSSTest)
#include "tst_rss.moc"
