// Shows content with the real skins in an offscreen window at phone size and writes a picture of
// each screen (viewer-*.png beside the test) for looking at; checks what must hold for any look.
#include "ViewerTestSupport.h"

#include "BL/AppSettingManager.h"
#include "Core/Platform/Fakes.h"
#include "Core/Platform/Services.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/GlobalSettings.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/VerticalGroup.h"
#include "Viewer/Controls/Text/TextControl.h"
#include "Viewer/ViewContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
using Tavlo::BL::AppSettingManager;

namespace {
// The five Text elements each bring a different mix of content: header with body, escaped layout
// markup, header alone, escaped HTML, link alone. Their order is fixed by the visibility table in
// mainMenu, and the link must stay last because tappedLinkOpensWebScreen takes the last control.
// The inner markup is entity-escaped so that the XML parser hands it over as text, not as child
// elements.
const char* const MainMenu =
    "<Content contentId='1' title='Stadtcafé Linde'>"
    "<Text header='Willkommen'>Frisch gerösteter Kaffee, hausgemachte Kuchen und ein Mittagstisch, der jeden "
    "Tag "
    "wechselt. Wir freuen uns auf Ihren Besuch.</Text>"
    "<Text isTLF='true'>&lt;TextFlow&gt;&lt;p&gt;&lt;span "
    "fontWeight='bold'&gt;Öffnungszeiten&lt;/span&gt;&lt;/p&gt;"
    "&lt;p&gt;Mo–Fr 8–18 Uhr&lt;/p&gt;&lt;p&gt;Sa 9–14 Uhr&lt;/p&gt;&lt;/TextFlow&gt;</Text>"
    "<Text header='Neu bei uns'/>"
    "<Text isHTML='true'>&lt;p&gt;Jeden &lt;b&gt;Donnerstag&lt;/b&gt; Live-Musik ab 19 Uhr.&lt;/p&gt;</Text>"
    "<Text link='www.stadtcafe-linde.de'/>"
    "</Content>";
// The parentId is what subScreen relies on to see a back button. The id differs from the one in
// cachedScreenComesBackAsLeft, which uses this screen to cover another.
const char* const SubScreen = "<Content contentId='12' parentId='1' title='Mittagstisch'>"
                              "<Text header='Heute'>Linsensuppe mit Brot, danach Apfelstrudel.</Text>"
                              "</Content>";

// A screen of twelve texts, longer than the device.
XmlElement LongScreen(int contentId)
{
    QString xml = QStringLiteral("<Content contentId='%1' title='Lang'>").arg(contentId);
    for (int i = 0; i < 12; ++i)
        xml += QStringLiteral("<Text header='Abschnitt %1'>Ein Absatz, der über zwei Zeilen "
                              "läuft, damit die Seite länger als der Bildschirm wird.</Text>")
                   .arg(i);
    return XmlElement::Parse(xml + QStringLiteral("</Content>"));
}

// True when no sampled pixel differs from the top left one. Every seventh pixel in both directions
// is read, so a 480x800 picture costs at most 69 x 115 = 7935 reads, and a detail smaller than the
// grid can be missed. The image must not be empty, since pixel (0, 0) is read first.
bool isFlat(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first) return false;
    return true;
}
} // namespace

class ViewerRenderTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<QmlFixture> qml;
    std::unique_ptr<QQuickWindow> window;
    ViewContainer* container = nullptr;

    // Returns the picture in device pixels, so callers multiply layout units by the container
    // scale and the device pixel ratio. A later grab with the same name replaces the earlier file.
    QImage grab(const QString& name)
    {
        // Let the layout settle: polish, then two frames.
        for (int i = 0; i < 3; ++i) {
            // update() only schedules a frame; qWait runs the event loop in which polish and
            // rendering take place. A single round could catch a layout that is still moving.
            window->update();
            QTest::qWait(30);
        }
        QImage image = window->grabWindow();
        image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        return image;
    }

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        // A settings answer without keys: every default.
        AppSettingManager::Instance().HandleResponse(
            std::make_shared<Tavlo::ServiceAccess::SettingsResponse>());

        window = std::make_unique<QQuickWindow>();
        window->resize(480, 800);
        container = new ViewContainer(window->contentItem());
        // 480x800 at scale 1.2: 400 layout units wide.
        const double scale = 1.2;
        // Items scale about their centre by default. The 400 unit wide container would then start
        // at 200 - 240 = -40 and be cut off at the left; from the top left corner it covers the
        // window exactly.
        container->setTransformOrigin(QQuickItem::TopLeft);
        container->setScale(scale);
        container->setSize({480 / scale, 800 / scale});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Completion may come only after some event loop turns, so this polls instead of checking
        // once.
        QTRY_VERIFY(container->isCreationComplete());
    }

    void mainMenu()
    {
        container->ShowContent(Xml(MainMenu));
        const QImage image = grab(QStringLiteral("viewer-main.png"));
        QCOMPARE(image.size(), QSize(480, 800) * window->devicePixelRatio());
        QVERIFY(!isFlat(image));
        // The title bar covers the top 60 layout units; below it the view background shows.
        const QColor background = AppSettingManager::Instance().viewBGQColor();
        const double scale = container->scale() * window->devicePixelRatio();
        QVERIFY(QColor(image.pixel(3, 3)) != background);
        QCOMPARE(QColor(image.pixel(3, int(60 * scale) + 2)), background);
        QCOMPARE(QColor(image.pixel(3, image.height() - 3)), background);

        // Each text shows only the parts of its state; a header-only text has no body below it.
        const auto controls = container->CurrentView()->ContentControls();
        QCOMPARE(controls.size(), 5);
        const char* parts[] = {"labelHeader", "textBody", "webLink"};
        const QList<QList<bool>> visible = {{true, true, false},
                                            {false, true, false},
                                            {true, false, false},
                                            {false, true, false},
                                            {false, false, true}};
        for (int i = 0; i < controls.size(); ++i)
            for (int p = 0; p < 3; ++p)
                QVERIFY2(controls[i]->skinPart(QString::fromLatin1(parts[p]))->isVisible() == visible[i][p],
                         qPrintable(QStringLiteral("control %1 part %2").arg(i).arg(parts[p])));
        // Hidden, a label still lays out its text: a rich text leaves its plain label empty.
        for (int i : {1, 3})
            QCOMPARE(
                controls[i]->findChild<QQuickItem*>(QStringLiteral("lblText"))->property("text").toString(),
                QString());
        QCOMPARE(controls[0]->findChild<QQuickItem*>(QStringLiteral("lblText"))->property("text").toString(),
                 controls[0]->property("text").toString());
        // Stacked top to bottom without overlap.
        for (int i = 1; i < controls.size(); ++i)
            QCOMPARE(controls[i]->y(), controls[i - 1]->y() + controls[i - 1]->height());
        QVERIFY(controls[0]->height() > 40);
    }

    void tappedLinkOpensWebScreen()
    {
        // The skin hands the control's handler to its link; a tap opens the in-app web screen.
        container->ShowContent(Xml(MainMenu));
        // Gives the skin time to lay out; the label has no reliable position to tap before that.
        grab(QStringLiteral("viewer-main.png"));
        QQuickItem* label =
            container->CurrentView()->ContentControls().last()->skinPart(QStringLiteral("webLink"));
        QVERIFY(label && label->isVisible());
        // mapToScene includes the container scale, so 20 units into the label become 24 window
        // units from its left edge.
        const QPointF centre = label->mapToScene(QPointF(20, label->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        const XmlElement content = container->CurrentView()->ContentXML();
        QCOMPARE(content.Attribute("parentId"), QStringLiteral("1"));
        QCOMPARE(content.FirstChild("Web").FirstChild("URL").Text(),
                 QStringLiteral("http://www.stadtcafe-linde.de"));
    }

    // Links inside formatted text look like the other links (the text colour, underlined, never
    // the rich-text default blue) and open like them: a web address in the app, mail outside.
    void linksInFormattedText_data()
    {
        // Both rows carry the same two links, once as HTML and once as layout markup, so a single
        // test body can hold both formats to the same result.
        QTest::addColumn<QString>("body");
        QTest::newRow("HTML") << QStringLiteral(
            "<Text isHTML='true'>&lt;p&gt;Die &lt;a href='http://127.0.0.1:9/karte'&gt;"
            "Speisekarte des Hauses&lt;/a&gt; oder &lt;a href='mailto:tisch@example.org'&gt;"
            "Tisch bestellen per Mail&lt;/a&gt;&lt;/p&gt;</Text>");
        QTest::newRow("markup") << QStringLiteral(
            "<Text isTLF='true'>&lt;TextFlow&gt;&lt;p&gt;Die &lt;a "
            "href='http://127.0.0.1:9/karte'&gt;Speisekarte des "
            "Hauses&lt;/a&gt; oder &lt;a href='mailto:tisch@example.org'&gt;Tisch bestellen per "
            "Mail&lt;/a&gt;&lt;/p&gt;&lt;/TextFlow&gt;</Text>");
    }
    void linksInFormattedText()
    {
        QFETCH(QString, body);
        // The test keeps its own reference to the fake, so it can read the recorded addresses
        // after handing it to the services.
        auto opener = std::make_shared<Tavlo::Core::Platform::FakeUrlOpener>();
        Tavlo::Core::Platform::Services::Instance().SetUrlOpener(opener);
        container->ShowContent(
            XmlElement::Parse(QStringLiteral("<Content contentId='3' parentId='1'>%1</Content>").arg(body)));
        const QImage image = grab(QStringLiteral("viewer-links.png"));
        // Both formats are expected to appear in the same named item; findChild searches the whole
        // tree below the control.
        QQuickItem* text = container->CurrentView()->ContentControls().first()->findChild<QQuickItem*>(
            QStringLiteral("tlfText"));
        QVERIFY(text && text->isVisible());
        const QRectF area = text->mapRectToScene(text->boundingRect());
        int blue = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Pure blue (0, 0, 255) counts, while white fails on red and green and black fails
                // on blue. Pixels blended half with white, about (127, 127, 255), do not count
                // either, so the solid part of the strokes decides.
                if (c.blue() > 180 && c.red() < 90 && c.green() < 90) ++blue;
            }
        QCOMPARE(blue, 0);

        // Where each link lies, as the text reports it.
        auto pointOf = [&](const QString& href) -> QPointF {
            // Probes a grid of points 4 units apart and returns the first one on the link in scene
            // coordinates. The result (-1, -1) means not found, which callers detect by a negative
            // x.
            for (int y = 2; y < int(text->height()); y += 4)
                for (int x = 2; x < int(text->width()); x += 4) {
                    QString link;
                    // linkAt belongs to the QML text item and is called by name, as there is no
                    // C++ type for it here.
                    QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                              Q_ARG(qreal, y));
                    if (link == href) return text->mapToScene(QPointF(x, y));
                }
            return {-1, -1};
        };
        // Mail comes first because it leaves the screen in place. The web link replaces the
        // current view, and text belongs to the view shown before.
        const QPointF mail = pointOf(QStringLiteral("mailto:tisch@example.org"));
        QVERIFY(mail.x() >= 0);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, mail.toPoint());
        QCOMPARE(opener->opened, QList<QUrl>{QUrl(QStringLiteral("mailto:tisch@example.org"))});

        const QPointF web = pointOf(QStringLiteral("http://127.0.0.1:9/karte"));
        QVERIFY(web.x() >= 0);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, web.toPoint());
        const XmlElement content = container->CurrentView()->ContentXML();
        QCOMPARE(content.FirstChild("Web").FirstChild("URL").Text(),
                 QStringLiteral("http://127.0.0.1:9/karte"));
        // Still just the mail address: the web link did not go through the opener as well.
        QCOMPARE(opener->opened.size(), 1);
        // Services is one shared instance, so what is installed here would otherwise carry over
        // into later tests.
        Tavlo::Core::Platform::Services::Instance().Reset();
    }

    void subScreen()
    {
        container->ShowContent(Xml(SubScreen));
        const QImage image = grab(QStringLiteral("viewer-sub.png"));
        QVERIFY(!isFlat(image));
        QQuickItem* titleBar = container->CurrentView()->TitlebarControl();
        // Layout units, not pixels: the same 60 that mainMenu scales to find the edge.
        QCOMPARE(titleBar->height(), 60.0);
        auto* back = qobject_cast<Tavlo::Core::SkinnableComponent*>(titleBar)->skinPart("buttonBack");
        QVERIFY(back && back->isVisible());
    }

    void scrollAreaLayout()
    {
        // A control that fits the scroll area takes its full height; the column scrolls past
        // the screen and stops scrolling when the last merged control forbids it.
        qml->UseEmptySkin(QStringLiteral("RecordingControlSkin"));
        // The element Fill finds its control under its own name with "Control" appended; Still
        // works the same way.
        container->RegisterControl(QStringLiteral("FillControl"),
                                   Recording([](RecordingControl* c) { c->SetFitHeightToContainer(true); }));
        container->RegisterControl(QStringLiteral("StillControl"),
                                   Recording([](RecordingControl* c) { c->SetAllowVerticalScroll(false); }));
        container->ShowContent(
            Xml("<Content parentId='1'><Text header='Oben'/><Fill/><Text header='Unten'/></Content>"));
        grab(QStringLiteral("viewer-fill.png"));
        ContentView* view = container->CurrentView();
        QQuickItem* scroller = view->ContentScroller();
        const auto controls = view->ContentControls();
        // The container is 800 / 1.2 = 666.67 units high, which leaves about 606.67 below the
        // title bar.
        QCOMPARE(scroller->height(), container->height() - 60);
        QCOMPARE(controls[1]->height(), scroller->height());
        // The middle control alone fills the area, so the two texts around it make the column
        // longer than the screen, and scrolling must be on.
        QCOMPARE(scroller->property("contentHeight").toDouble(),
                 controls[0]->height() + controls[1]->height() + controls[2]->height());
        QCOMPARE(scroller->property("interactive").toBool(), true);

        container->ShowContent(Xml("<Content><Text header='x'/><Still/></Content>"));
        QCOMPARE(container->CurrentView()->ContentScroller()->property("interactive").toBool(), false);
    }

    // A long screen makes what fills its first viewport before its first frame and the rest right
    // after it; once all are in, the column is the same as if all had been made at once.
    void longScreenFirstViewportFirst()
    {
        QString xml = QStringLiteral("<Content contentId='41' title='Sehr lang'>");
        for (int i = 0; i < 200; ++i)
            xml += QStringLiteral("<Text header='Abschnitt %1'>Ein Absatz.</Text>").arg(i);
        xml += QStringLiteral("</Content>");
        container->ShowContent(XmlElement::Parse(xml));
        ContentView* view = container->CurrentView();
        QQuickItem* scroller = view->ContentScroller();
        VerticalGroup* column = view->ContentContainer();
        const auto controls = view->ContentControls();
        QCOMPARE(controls.size(), 200);
        const qsizetype first = column->childItems().size();
        QVERIFY(view->HasUnplacedControls());
        QVERIFY2(first > 1 && first < 50, qPrintable(QString::number(first)));
        QVERIFY(column->height() >= scroller->height()); // the first viewport is full
        QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
        QTRY_VERIFY(!view->HasUnplacedControls());
        QVERIFY(frames.count() >= 1); // the rest came after the first frame
        QCOMPARE(column->childItems().size(), 200);
        grab(QStringLiteral("viewer-very-long.png"));
        double y = 0;
        for (ContentControl* control : controls) {
            QCOMPARE(control->parentItem(), column);
            QCOMPARE(control->y(), y);
            y += control->height();
        }
        QCOMPARE(column->height(), y);
        QCOMPARE(scroller->property("contentHeight").toDouble(), y);
    }

    // A new screen slides in over the one left: a picture taken while it moves is neither screen
    // whole; at its end the new screen stands where it would without the slide.
    void screenChangeSlides()
    {
        container->ShowContent(Xml(MainMenu));
        const QImage before = grab(QStringLiteral("viewer-slide-from.png"));
        container->SetTransitionsEnabled(true);
        auto off = qScopeGuard([this] { container->SetTransitionsEnabled(false); });
        container->ShowContent(Xml(SubScreen));
        QVERIFY(container->IsTransitionRunning());
        QTest::qWait(60);
        const QImage moving = window->grabWindow();
        moving.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("viewer-slide.png")));
        QTRY_VERIFY(!container->IsTransitionRunning());
        const QImage after = grab(QStringLiteral("viewer-slide-to.png"));
        container->SetTransitionsEnabled(false);
        container->ShowContent(Xml(SubScreen));
        const QImage still = grab(QStringLiteral("viewer-slide-still.png"));
        QVERIFY(moving != before);
        QVERIFY(moving != after);
        QCOMPARE(after, still);
    }

    // The ends of a screen's list behave as the device's own: pulled past its top, the iPhone's
    // content follows the finger and springs back; Android's stays and a glow grows at the edge,
    // then fades.
    void listEndsLikeTheDevice_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<bool>("springs");
        QTest::newRow("iPhone") << "iPhone OS" << true;
        QTest::newRow("Android") << "Android" << false;
    }
    void listEndsLikeTheDevice()
    {
        QFETCH(QString, os);
        QFETCH(bool, springs);
        const QString before = Tavlo::Util::GlobalSettings::DeviceOS();
        Tavlo::Util::GlobalSettings::SetDeviceOS(os);
        auto restore = qScopeGuard([before] { Tavlo::Util::GlobalSettings::SetDeviceOS(before); });
        container->ShowContent(LongScreen(41));
        grab(QStringLiteral("viewer-edge.png"));
        QQuickItem* scroller = container->CurrentView()->ContentScroller();
        auto glow = [scroller] { return scroller->findChild<QQuickItem*>(QStringLiteral("glowTop")); };
        QVERIFY(!glow()); // none until the list is pulled

        QPoint at(240, 300);
        QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
        for (int step = 0; step < 12; ++step) {
            at.ry() += 25;
            QTest::mouseMove(window.get(), at, 16);
        }
        const double pulled = scroller->property("contentY").toDouble();
        const double overshoot = scroller->property("verticalOvershoot").toDouble();
        QVERIFY2(overshoot < -50, qPrintable(QString::number(overshoot)));
        if (springs) {
            QVERIFY2(pulled < -50, qPrintable(QString::number(pulled))); // the content follows
            QVERIFY(!glow());
        } else {
            QCOMPARE(pulled, 0.0); // the content stays at its end
            QVERIFY(glow() && glow()->isVisible());
            QVERIFY(glow()->opacity() > 0.2);
            grab(QStringLiteral("viewer-edge-glow.png"));
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at, 16);
        QTRY_COMPARE(scroller->property("contentY").toDouble(), 0.0);
        QTRY_COMPARE(scroller->property("verticalOvershoot").toDouble(), 0.0);
        QTRY_VERIFY(!glow());
    }

    void cachedScreenComesBackAsLeft()
    {
        // A long screen, scrolled down, then another screen, then the first from the cache: it
        // waits hidden in between and comes back with its layout and scroll position.
        container->ShowContent(LongScreen(40));
        grab(QStringLiteral("viewer-long.png"));
        ContentView* first = container->CurrentView();
        QQuickItem* scroller = first->ContentScroller();
        const double columnHeight = first->ContentContainer()->height();
        const auto controls = first->ContentControls();
        QVERIFY(columnHeight > scroller->height());
        scroller->setProperty("contentY", 300);

        container->ShowContent(Xml(SubScreen));
        grab(QStringLiteral("viewer-long-covered.png"));
        QPointer<ContentView> second = container->CurrentView();
        QVERIFY(second != first);
        QCOMPARE(first->parentItem(), second->parentItem());
        QVERIFY(!first->isVisible());
        QCOMPARE(first->ContentContainer()->height(), columnHeight);

        container->ContentSelected(40);
        grab(QStringLiteral("viewer-long-again.png"));
        QCOMPARE(container->CurrentView(), first);
        QVERIFY(first->isVisible());
        QVERIFY(second.isNull() || !second->parentItem()); // not cached: released
        QCOMPARE(first->ContentContainer()->height(), columnHeight);
        QCOMPARE(scroller->property("contentY").toDouble(), 300.0);
        for (int i = 1; i < controls.size(); ++i)
            QCOMPARE(controls[i]->y(), controls[i - 1]->y() + controls[i - 1]->height());
    }
};

// The moc include has to follow the class, since a Q_OBJECT class defined in a .cpp file gets its
// meta-object code only that way.
QTEST_MAIN(ViewerRenderTest)
#include "tst_viewerrender.moc"
