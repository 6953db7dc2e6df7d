// The builder and the screen it makes: which children become controls, ids, share text, flag
// merging, the back button and the lifecycle calls.
#include "ViewerTestSupport.h"

#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/VerticalGroup.h"
#include "Viewer/ContentViewBuilder.h"
#include "Viewer/Interface/IShareBar.h"

#include <QQuickWindow>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;

namespace {
// Builds screens from small content elements and checks the view that comes out. Recording
// controls are registered under class names, the builder finds them by element name, and the tests
// then read the view's list of controls, its merged settings, or the shared log that lifecycle and
// back calls write to. A new builder with the default classes is made before each row, and handler
// and log are emptied; a test that needs other classes adds them or starts with a bare builder,
// always before it creates the view. The controls get the address of the one handler, so what they
// select can be read from it afterwards.
struct ShareBar : RecordingControl, IShareBar
{
    // What the builder handed over, kept as a copy so that it can be read once the view is built;
    // it stays at its defaults when nothing came.
    ShareContent received;
    void SetShareContent(const ShareContent& content) override { received = content; }
};

// A gallery, a map or a web page: content that takes the whole width.
struct WideControl : RecordingControl
{
    // One such control among the children is enough to give the whole screen its full width.
    bool UsesFullWidth() const override { return true; }
};

QStringList tags(ContentView* view)
{
    QStringList list;
    // The cast is unchecked: it holds because the classes registered in these tests are
    // RecordingControl or derive from it. A control of another kind must not be registered in a
    // test that calls this.
    for (ContentControl* control : view->ContentControls())
        list << static_cast<RecordingControl*>(control)->Tag();
    return list;
}
} // namespace

class ContentViewBuilderTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the builder, which is given its address, so it is destroyed after it.
    RecordingHandler handler;
    std::unique_ptr<ContentViewBuilder> builder;

    // Elements A, B, Text and TitleBar are registered; "Unknown" is not.
    void registerDefaults()
    {
        builder = std::make_unique<ContentViewBuilder>(&handler);
        // These are class names: element A is looked up as AControl. TitleBarControl serves both
        // the screen's own title bar and a child element called TitleBar.
        for (const char* name : {"AControl", "BControl", "TextControl", "TitleBarControl"})
            builder->RegisterContentControl(QString::fromLatin1(name), Recording());
        // The builder takes its share bar from this name, not from an element in the content. It
        // needs a class of its own because the bar must also be an IShareBar to receive the share
        // text.
        builder->RegisterContentControl(QStringLiteral("CommunFeatControl"), [] { return new ShareBar; });
    }

private slots:
    void init()
    {
        registerDefaults();
        // Emptied in place, so the address that the new builder already has stays good.
        handler = {};
        // The log is shared by all recording controls, so entries of the row before would turn up
        // in this row's comparison.
        RecordingControl::Log.clear();
    }

    void childrenBecomeControls_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("skipped"); // "element:reason", what the screen reports
        QTest::newRow("document order")
            << "<Content><B/><A/><B/></Content>" << QStringList{"B", "A", "B"} << QStringList{};
        QTest::newRow("active exactly false skips")
            << "<Content><A active='false'/><B/></Content>" << QStringList{"B"} << QStringList{"A:inactive"};
        // The test is for the exact text false. Capitals, 0, no and an empty value all leave the
        // element on, unlike the share flags, which ignore case.
        QTest::newRow("other active texts keep")
            << "<Content><A active='False'/><A active='0'/><A active='no'/><A active=''/></Content>"
            << QStringList{"A", "A", "A", "A"} << QStringList{};
        // Map is not registered either, yet it is reported as inactive: the active flag is looked
        // at before the class.
        QTest::newRow("unregistered skipped, rest in order")
            << "<Content><A/><Unknown/><B/><Map active='false'/></Content>" << QStringList{"A", "B"}
            << QStringList{"Unknown:unknown", "Map:inactive"};
        QTest::newRow("text nodes and comments ignored")
            << "<Content>\n  <A/> words <!-- c --><B/>\n</Content>" << QStringList{"A", "B"} << QStringList{};
        // Such a child neither replaces nor feeds the screen's own title bar, which still carries
        // the root's tag.
        QTest::newRow("TitleBar child is an ordinary control")
            << "<Content><TitleBar/></Content>" << QStringList{"TitleBar"} << QStringList{};
        // A content nests 64 elements deep at most, its root counting as one; a child that goes
        // deeper, or a text whose rich text does, is skipped before any control walks it.
        const auto nested = [](int depth) { // a child A with elements inside, depth levels with the root
            // Content and A are two of the levels, hence depth - 2: nested(64) puts 62 elements
            // inside A and just passes, nested(65) puts 63 and is skipped. B follows to show that
            // the rest of the screen is still built.
            return "<Content><A>" + QString("<x>").repeated(depth - 2) + QString("</x>").repeated(depth - 2) +
                   "</A><B/></Content>";
        };
        QTest::newRow("elements 64 deep") << nested(64) << QStringList{"A", "B"} << QStringList{};
        QTest::newRow("elements 65 deep") << nested(65) << QStringList{"B"} << QStringList{"A:tooDeep"};
        // Far past the limit, where a walk that calls itself for each level could run out of
        // stack; the depth has to be found out before a control starts one.
        QTest::newRow("elements 20,000 deep")
            << nested(20000) << QStringList{"B"} << QStringList{"A:tooDeep"};
        const auto text = [](const QString& flags, const QString& open, int depth) {
            // Putting a slash at position 1 turns the opening tag into its closing one.
            const QString close = QString(open).insert(1, u'/');
            // Escaping makes the tags the text of the Text element, so the XML itself stays
            // shallow and only the rich text is deep. Its levels are counted on their own: 64 of
            // them pass although they sit inside two elements.
            return "<Content><Text " + flags + ">" +
                   (open.repeated(depth) + "x" + close.repeated(depth)).toHtmlEscaped() +
                   "</Text><B/></Content>";
        };
        QTest::newRow("layout markup 64 deep")
            << text("isTLF='true'", "<span>", 64) << QStringList{"Text", "B"} << QStringList{};
        QTest::newRow("layout markup 65 deep")
            << text("isTLF='true'", "<span>", 65) << QStringList{"B"} << QStringList{"Text:tooDeep"};
        QTest::newRow("HTML 65 deep")
            << text("isHTML='true'", "<b>", 65) << QStringList{"B"} << QStringList{"Text:tooDeep"};
        QTest::newRow("HTML 200,000 deep")
            << text("isHTML='true'", "<b>", 200000) << QStringList{"B"} << QStringList{"Text:tooDeep"};
        // An isTLF of false overrides the isHTML of true, so the text is plain, its tags are mere
        // characters and no depth is counted.
        QTest::newRow("plain text of deep tags is no markup")
            << text("isTLF='false' isHTML='true'", "<b>", 65) << QStringList{"Text", "B"} << QStringList{};
    }
    void childrenBecomeControls()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, skipped);
        // The caller owns the view that the builder returns.
        std::unique_ptr<ContentView> view(builder->CreateContentView(XmlElement::Parse(xml)));
        QCOMPARE(tags(view.get()), expected);
        QStringList reported;
        for (const ContentView::SkippedElement& s : view->SkippedElements())
            reported << s.element + u':' + s.reason;
        // The order counts too: skipped elements are reported in document order, with one entry
        // for each.
        QCOMPARE(reported, skipped);
        // The screen's own title bar is built from the root.
        auto* titleBar = static_cast<RecordingControl*>(view->TitlebarControl());
        QVERIFY(titleBar);
        QCOMPARE(titleBar->Tag(), QStringLiteral("Content"));
    }

    // Wider than a phone, a screen keeps its content in a readable column in the middle while its
    // title bar fills the width; a screen with wide content uses all of it.
    void readableColumnOnATablet_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("columnX");
        QTest::addColumn<double>("columnWidth");
        QTest::newRow("phone") << "<Content><A/></Content>" << 400.0 << 0.0 << 400.0;
        QTest::newRow("at the limit") << "<Content><A/></Content>" << 600.0 << 0.0 << 600.0;
        // What is left over is split evenly: (602 - 600) / 2 gives 1 on each side, and (1000 -
        // 600) / 2 gives 200 in the tablet row. At exactly 600 the column still fills the screen.
        QTest::newRow("past it") << "<Content><A/></Content>" << 602.0 << 1.0 << 600.0;
        QTest::newRow("tablet") << "<Content><A/><B/></Content>" << 1000.0 << 200.0 << 600.0;
        QTest::newRow("tablet, wide content") << "<Content><A/><Wide/></Content>" << 1000.0 << 0.0 << 1000.0;
    }
    void readableColumnOnATablet()
    {
        QFETCH(QString, xml);
        QFETCH(double, width);
        QFETCH(double, columnX);
        QFETCH(double, columnWidth);
        // Added on top of the default classes, before the view is built, since the classes are
        // looked up during the build.
        builder->RegisterContentControl(QStringLiteral("WideControl"), [] { return new WideControl; });
        std::unique_ptr<ContentView> view(builder->CreateContentView(XmlElement::Parse(xml)));
        view->setSize({width, 800});
        auto* column = view->findChild<QQuickItem*>(QStringLiteral("contentContainer"));
        QVERIFY(column);
        QCOMPARE(column->x(), columnX);
        QCOMPARE(column->width(), columnWidth);
        // The title bar is outside the column and takes the screen's width in every row, also
        // where the column is narrower.
        QCOMPARE(view->TitlebarControl()->width(), width);
    }

    void laterRegistrationReplaces()
    {
        // The namespace in front does not count, so this name meets the AControl from
        // registerDefaults() and takes its place. The object name set here tells the two apart.
        builder->RegisterContentControl(QStringLiteral("Tavlo::App::AControl"),
                                        Recording([](RecordingControl* c) { c->setObjectName("app"); }));
        std::unique_ptr<ContentView> view(builder->CreateContentView(Xml("<Content><A/></Content>")));
        QCOMPARE(view->ContentControls().value(0)->objectName(), QStringLiteral("app"));
    }

    void ids_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<double>("viewId");
        QTest::addColumn<double>("viewParent");
        QTest::addColumn<double>("controlParent");
        // Without a parentId the view reports 0 but its controls get -1, so the two values must
        // not be taken for each other.
        QTest::newRow("no parentId") << "<Content contentId='7'><A/></Content>" << 7.0 << 0.0 << -1.0;
        QTest::newRow("parentId") << "<Content contentId='7' parentId='12'><A/></Content>" << 7.0 << 12.0
                                  << 12.0;
        // The number may be hexadecimal: 0x10 is read as 16. A missing contentId becomes 0 for the
        // view and the control alike.
        QTest::newRow("no contentId") << "<Content parentId='0x10'><A/></Content>" << 0.0 << 16.0 << 16.0;
    }
    void ids()
    {
        QFETCH(QString, xml);
        std::unique_ptr<ContentView> view(builder->CreateContentView(XmlElement::Parse(xml)));
        QTEST(view->ContentId(), "viewId");
        QTEST(view->ParentContentId(), "viewParent");
        ContentControl* control = view->ContentControls().value(0);
        QTEST(control->CurrentContentId(), "viewId");
        QTEST(control->ParentContentId(), "controlParent");
        QCOMPARE(control->ContentEventHandler(), &handler);
        // The title bar gets neither id.
        auto* titleBar = static_cast<ContentControl*>(view->TitlebarControl());
        // NaN is the mark of an id that was not set. It equals nothing, itself included, so
        // QCOMPARE with a number would not do.
        QVERIFY(qIsNaN(titleBar->CurrentContentId()));
        QVERIFY(qIsNaN(titleBar->ParentContentId()));
    }

    void shareBar_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("barAdded");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("channels"); // F, T, E

        QTest::newRow("capital TRUE, no text") << "<Content showEmail='TRUE'><A/></Content>" << true << ""
                                               << ""
                                               << "E";
        // The word yes does not count as true, so no channel is on; the text alone does not bring
        // a bar.
        QTest::newRow("all off: no bar")
            << "<Content showFacebook='false' showEmail='yes'><Text header='h'>t</Text></Content>" << false
            << ""
            << ""
            << "";
        // The first Text in document order feeds the bar, even with another control before it, and
        // later ones are ignored.
        QTest::newRow("first text feeds")
            << "<Content showFacebook='true' showTwitter='True'><A/><Text header='Head'>Body</Text>"
               "<Text header='Later'>Other</Text></Content>"
            << true << "Head"
            << "Body"
            << "FT";
        // The search for the first text passes over elements that are switched off, so the second
        // one counts as first here.
        QTest::newRow("inactive text never feeds")
            << "<Content showEmail='true'><Text active='false' header='Off'>x</Text><Text "
               "header='On'>y</Text></Content>"
            << true << "On"
            << "y"
            << "E";
        // An empty first text ends the search all the same: title and description stay empty and
        // are not taken from the later one.
        QTest::newRow("first text without header or body still decides")
            << "<Content showEmail='true'><Text/><Text header='Later'>z</Text></Content>" << true << ""
            << ""
            << "E";
        // The ampersand is escaped twice. Reading the XML leaves one HTML entity, and making the
        // HTML plain turns that into the single character; the tags go and their text stays.
        QTest::newRow("html made plain")
            << "<Content showEmail='true'><Text isHTML='true'>&lt;p&gt;&lt;b&gt;Bold&lt;/b&gt; &amp;amp; "
               "more&lt;/p&gt;</Text></Content>"
            << true << ""
            << "Bold & more"
            << "E";
        // Each paragraph becomes a line of its own, with a line break between the two and none at
        // the end.
        QTest::newRow("markup made plain")
            << "<Content showEmail='true'><Text "
               "isTLF='True'>&lt;TextFlow&gt;&lt;p&gt;One&lt;/p&gt;&lt;p&gt;Two&lt;/p&gt;"
               "&lt;/TextFlow&gt;</Text></Content>"
            << true << ""
            << "One\nTwo"
            << "E";
    }
    void shareBar()
    {
        QFETCH(QString, xml);
        QFETCH(bool, barAdded);
        QFETCH(QString, channels);
        std::unique_ptr<ContentView> view(builder->CreateContentView(XmlElement::Parse(xml)));
        const auto controls = view->ContentControls();
        // The bar has to come after all other controls. The cast is a dynamic one because without
        // a bar the last control is an ordinary recording one, and a screen may have no controls
        // at all.
        auto* bar = controls.isEmpty() ? nullptr : dynamic_cast<ShareBar*>(controls.last());
        QCOMPARE(bar != nullptr, barAdded);
        if (!bar) return;
        QCOMPARE(bar->Tag(), QStringLiteral("-")); // built without an element
        QCOMPARE(bar->ContentEventHandler(), &handler);
        QTEST(bar->received.Title, "title");
        QTEST(bar->received.Description, "description");
        QCOMPARE(bar->received.FacebookEnabled, channels.contains('F'));
        QCOMPARE(bar->received.TwitterEnabled, channels.contains('T'));
        QCOMPARE(bar->received.EmailEnabled, channels.contains('E'));
    }

    void noShareBarWithoutItsClass()
    {
        // The new builder drops the classes from init(), the share bar among them. The flag then
        // asks for something that cannot be made, and the screen is built without it instead of
        // failing.
        builder = std::make_unique<ContentViewBuilder>(&handler);
        builder->RegisterContentControl(QStringLiteral("TextControl"), Recording());
        std::unique_ptr<ContentView> view(
            builder->CreateContentView(Xml("<Content showEmail='true'><Text>t</Text></Content>")));
        QCOMPARE(tags(view.get()), QStringList{"Text"});
    }

    void flagMerging_data()
    {
        // Each control is a letter: s = forbids scrolling, S = allows it, c = forbids caching,
        // b = hides the background image, o = auto orientation, k = custom back handling.
        QTest::addColumn<QString>("controls");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<bool>("caching");
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("autoOrientation");
        QTest::addColumn<bool>("customBack");
        QTest::newRow("none") << "" << true << true << true << false << false;
        // The last control decides on scrolling: this row ends with s and does not scroll, the
        // next has the same two the other way round and does.
        QTest::newRow("text then gallery") << "Ss" << false << true << true << false << false;
        QTest::newRow("gallery then text") << "sS" << true << true << true << false << false;
        // Caching is lost as soon as one control forbids it, even when the control after it has no
        // objection.
        QTest::newRow("one forbids caching") << "ScS" << true << false << true << false << false;
        // The settings of b, o and k hold although S comes last with its defaults; unlike
        // scrolling, a later control does not set them back.
        QTest::newRow("sticky settings") << "bokS" << true << true << false << true << true;
    }
    void flagMerging()
    {
        QFETCH(QString, controls);
        // Starts bare, so that this row's letters are the only classes registered.
        builder = std::make_unique<ContentViewBuilder>(&handler);
        QString xml = QStringLiteral("<Content>");
        for (QChar letter : controls) {
            // The character code gives s and S names that differ in more than case: F115 and F83.
            const QString name = QStringLiteral("F") + QString::number(letter.unicode());
            // A letter that occurs twice registers the same name twice; the second registration
            // replaces the first with the same settings. The letter is captured by value because
            // the function runs only when the view is built, after this loop.
            builder->RegisterContentControl(name + QStringLiteral("Control"),
                                            Recording([letter](RecordingControl* c) {
                                                switch (letter.toLatin1()) {
                                                case 's':
                                                    c->SetAllowVerticalScroll(false);
                                                    break;
                                                case 'S':
                                                    c->SetAllowVerticalScroll(true);
                                                    break;
                                                case 'c':
                                                    c->SetAllowViewChaching(false);
                                                    break;
                                                case 'b':
                                                    c->SetAllowBackgroundImage(false);
                                                    break;
                                                case 'o':
                                                    c->SetAllowAutoOrientation(true);
                                                    break;
                                                case 'k':
                                                    c->SetEnableCustomBackButtonHandling(true);
                                                    break;
                                                }
                                            }));
            xml += u'<' + name + QStringLiteral("/>");
        }
        std::unique_ptr<ContentView> view(builder->CreateContentView(XmlElement::Parse(xml + "</Content>")));
        QTEST(view->VerticalScrollEnabled(), "scroll");
        QTEST(view->AllowCaching(), "caching");
        QTEST(view->AllowBackgroundImage(), "background");
        QTEST(view->AllowAutoOrientation(), "autoOrientation");
        QTEST(view->EnableCustomBackButtonHandler(), "customBack");
    }

    // A picture of the whole content: the screen grows to the content's height, and a control that
    // fills the device keeps the device's height, so what follows it stays in the picture.
    void heldFillHeightKeepsWhatFollows()
    {
        builder->RegisterContentControl(QStringLiteral("FillControl"), Recording([](RecordingControl* c) {
                                            c->SetFitHeightToContainer(true);
                                        }));
        std::unique_ptr<ContentView> view(builder->CreateContentView(Xml("<Content><Fill/><A/></Content>")));
        // The column takes its controls once the screen is in a window.
        QQuickWindow window;
        view->setParentItem(window.contentItem());
        view->setSize({400, 600});
        // Placing the controls may take some turns of the event loop, so it is waited for; heights
        // read earlier would mean nothing.
        QTRY_VERIFY(!view->HasUnplacedControls());
        QList<ContentControl*> controls = view->ContentControls();
        // Gives the second control a height of its own, so that there is something to push out of
        // the picture.
        controls[1]->setImplicitHeight(100);
        // Laid out at once, so the values below do not depend on when the column would do it by
        // itself.
        view->ContentContainer()->Relayout();
        const double device = view->ContentScroller()->height(); // below the title bar
        QCOMPARE(controls[0]->height(), device);
        QCOMPARE(controls[1]->y(), device);

        // The hold has to come before the resize. The other way round the fill control would
        // already have grown with the screen, and the height held would no longer be the device's.
        view->HoldFillHeight(true);
        view->setSize({400, 700});
        view->ContentContainer()->Relayout();
        QCOMPARE(controls[0]->height(), device);
        QCOMPARE(controls[1]->y(), device);
        // The fill control's height plus the 100 of the control below it: the taller screen has
        // added nothing to the content.
        QCOMPARE(view->ContentContainer()->height(), device + 100);

        view->HoldFillHeight(false);
        // Once released, the control fills the scroll area again. That is 100 higher than before
        // because the screen went from 600 to 700, not because of the control below.
        QCOMPARE(controls[0]->height(), device + 100);
    }

    void configurationEventMergesAgain()
    {
        // A form that switches scrolling while it runs decides for the whole screen, even with
        // controls added after it; only with the event switched on.
        builder->RegisterContentControl(QStringLiteral("FormControl"), Recording([](RecordingControl* c) {
                                            // With the event on, a setting changed after the build
                                            // makes the view merge again; Quiet leaves it off and
                                            // serves as the counter-example.
                                            c->SetEnableConfigurationEvent(true);
                                            c->SetFitHeightToContainer(true);
                                        }));
        builder->RegisterContentControl(QStringLiteral("QuietControl"), Recording());
        std::unique_ptr<ContentView> view(
            builder->CreateContentView(Xml("<Content><Quiet/><Form/><A/></Content>")));
        auto controls = view->ContentControls();
        ContentControl* quiet = controls[0];
        ContentControl* form = controls[1];
        QVERIFY(form->FillsScrollArea());
        QVERIFY(!quiet->FillsScrollArea());

        form->SetAllowVerticalScroll(false);
        // A comes after the form and would have the last word on scrolling in a merge at build
        // time; here the control that announces the change decides.
        QVERIFY(!view->VerticalScrollEnabled());
        form->SetAllowVerticalScroll(true);
        QVERIFY(view->VerticalScrollEnabled());
        form->SetAllowViewChaching(false); // stored only, merged with the next announcement
        QVERIFY(view->AllowCaching());
        form->SetFitHeightToContainer(false);
        // This announcement was about the height, yet it merges the other settings as well and so
        // brings in the caching flag stored above.
        QVERIFY(!view->AllowCaching());
        QVERIFY(form->FillsScrollArea()); // the height stays as it was

        quiet->SetAllowVerticalScroll(false); // no event: nothing merged
        QVERIFY(view->VerticalScrollEnabled());
    }

    void backButton_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QList<double>>("selected");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("parent selected")
            << "<Content parentId='12'><A/></Content>" << QList<double>{12} << QStringList{};
        // Each control with custom handling gets the call, in document order, while A between them
        // gets none. The parent stays unselected although there is one.
        QTest::newRow("custom handling instead") << "<Content parentId='12'><K/><A/><K/></Content>"
                                                 << QList<double>{} << QStringList{"Back:K", "Back:K"};
    }
    void backButton()
    {
        QFETCH(QString, xml);
        builder->RegisterContentControl(QStringLiteral("KControl"), Recording([](RecordingControl* c) {
                                            c->SetEnableCustomBackButtonHandling(true);
                                        }));
        std::unique_ptr<ContentView> view(builder->CreateContentView(XmlElement::Parse(xml)));
        view->OnBackButtonClick();
        // Both lists are compared in both rows, so a back tap that selects the parent and also
        // reaches the controls would fail.
        QTEST(handler.selected, "selected");
        QTEST(RecordingControl::Log, "log");
    }

    void defaultTitleBarBackButton_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QList<double>>("selected");
        QTest::newRow("parent above 0") << "<Content parentId='12' title='T'/>" << QList<double>{12};
        // A parent of 0 is treated like none at all: there is no screen to go back to, and nothing
        // may be selected.
        QTest::newRow("parent 0") << "<Content parentId='0'/>" << QList<double>{};
        QTest::newRow("main menu") << "<Content/>" << QList<double>{};
    }
    void defaultTitleBarBackButton()
    {
        // Without a registered title bar the screen still gets a plain one with a back button.
        builder = std::make_unique<ContentViewBuilder>(&handler);
        QFETCH(QString, xml);
        std::unique_ptr<ContentView> view(builder->CreateContentView(XmlElement::Parse(xml)));
        QVERIFY(view->TitlebarControl());
        // Called by name, as the class of the plain title bar is not known here. The row with
        // parent 12 is the one that proves the call arrives.
        QMetaObject::invokeMethod(view->TitlebarControl(), "BackButtonClick");
        QTEST(handler.selected, "selected");
    }

    void lifecycleReachesEachControlOnce()
    {
        std::unique_ptr<ContentView> view(
            builder->CreateContentView(Xml("<Content showEmail='true'><A/><B/></Content>")));
        // The four calls go to one view, one after the other. Each must reach all three controls
        // in order before the next begins, which gives the twelve entries below.
        view->UnloadContentView();
        view->ResumeContentView();
        view->OrientationChange();
        view->DisposeContentView();
        // The title bar ("Content") never; the share bar ("-") as the last control.
        QCOMPARE(RecordingControl::Log,
                 (QStringList{"Unload:A", "Unload:B", "Unload:-", "Resume:A", "Resume:B", "Resume:-",
                              "Orientation:A", "Orientation:B", "Orientation:-", "Dispose:A", "Dispose:B",
                              "Dispose:-"}));
    }

    void subContent()
    {
        // The main content gives id, title and icon, the sub element gives the children. The other
        // attributes are there to show that they are left behind.
        XmlElement main = Xml("<Content contentId='31' parentId='4' title='Shop' icon='17,0,0,10,10' "
                              "showFacebook='true' image='9'><A/></Content>");
        XmlElement sub = Xml("<MapButton label='x'><B/><Unknown/><A/></MapButton>");
        // Kept as text before the build, to show afterwards that the children were not moved out
        // of the button's element.
        const QString subBefore = sub.ToString();
        std::unique_ptr<ContentView> view(builder->CreateSubContentView(main, sub));
        QCOMPARE(view->ContentId(), 31.0);
        // The parent is the main content itself, 31, and not its own parent 4, so going back
        // returns to the screen the button was on.
        QCOMPARE(view->ParentContentId(), 31.0);
        const XmlElement& content = view->ContentXML();
        QCOMPARE(content.Name(), QStringLiteral("Content"));
        QCOMPARE(content.Attribute("title"), QStringLiteral("Shop"));
        QCOMPARE(content.Attribute("icon"), QStringLiteral("17,0,0,10,10"));
        QVERIFY(!content.HasAttribute("image"));
        // The usual rules hold for the children here too: the unregistered one is left out and the
        // others keep their order. The main content's showFacebook does not carry over.
        QCOMPARE(tags(view.get()), (QStringList{"B", "A"})); // no share bar
        QCOMPARE(sub.ToString(), subBefore);                 // the same button opens the same screen again
    }

    void subContentOfMainWithoutAttributes()
    {
        std::unique_ptr<ContentView> view(
            builder->CreateSubContentView(Xml("<Content/>"), Xml("<X><A/></X>")));
        QCOMPARE(view->ContentId(), 0.0);
        // All four attributes are written even when the main content has none of them: the ids as
        // 0, title and icon as empty texts. The root is named Content, not X.
        QCOMPARE(
            view->ContentXML().ToString(),
            QStringLiteral("<Content contentId=\"0\" parentId=\"0\" title=\"\" icon=\"\"><A/></Content>"));
    }

    void initializeFaultReachesCaller()
    {
        // The fault is raised in the second function given to Recording(); the first, which the
        // other tests use for settings, is left empty.
        builder->RegisterContentControl(QStringLiteral("BadControl"), Recording({}, [](RecordingControl*) {
                                            throw std::runtime_error("broken element");
                                        }));
        // A fault in a control must leave CreateContentView() with its type unchanged and not be
        // turned into a skipped element. The delete only matters when nothing is thrown: it then
        // frees the view, and the check fails.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 delete builder->CreateContentView(Xml("<Content><A/><Bad/></Content>")));
    }
};

QTEST_MAIN(ContentViewBuilderTest)
#include "tst_contentviewbuilder.moc"
