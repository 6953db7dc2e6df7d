// The text control's reading and states, the text component's formatting and the web link.
#include "ViewerTestSupport.h"

#include "Core/Platform/Fakes.h"
#include "Viewer/Component/TextComponent.h"
#include "Viewer/Component/WebLink.h"
#include "Viewer/Controls/Text/TextControl.h"

#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;
namespace Platform = Tavlo::Core::Platform;

// Checks three parts separately: how the text control turns an element into a state, text and
// format flags; how the text component converts markup once when its skin is created; and where a
// web link leads with and without a content handler. The tests share only the QML fixture, and
// each builds its own objects.
class TextControlTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlFixture> qml;

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        // The component's state and rich text can be checked without any visible parts, so an
        // empty skin is enough for createSkin to complete.
        qml->UseEmptySkin(QStringLiteral("TextComponentSkin"));
    }

    // The expected reading of each element. A header counts before a link, and a body before a
    // link; only an element with none of the three gives "none".
    void readsElement_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isTLF");
        QTest::addColumn<bool>("isHTML");
        QTest::newRow("header and body") << "<Text header='H'>Body</Text>"
                                         << "headerAndText"
                                         << "Body" << false << false;
        // With both a header and a link but no body, the state names the header alone.
        QTest::newRow("header hides link") << "<Text header='H' link='a.de'/>"
                                           << "header"
                                           << "" << false << false;
        QTest::newRow("body only") << "<Text>Body</Text>"
                                   << "text"
                                   << "Body" << false << false;
        QTest::newRow("link only") << "<Text link='a.de'/>"
                                   << "link"
                                   << "" << false << false;
        QTest::newRow("nothing") << "<Text/>"
                                 << "none"
                                 << "" << false << false;
        QTest::newRow("child elements are no body") << "<Text><p>x</p></Text>"
                                                    << "none"
                                                    << "" << false << false;
        // Only text directly inside the element is body text. The pieces around a child are
        // joined, so "a", a child with "x" and "c" give "ac".
        QTest::newRow("own text only") << "<Text>a<b>x</b>c</Text>"
                                       << "text"
                                       << "ac" << false << false;
        QTest::newRow("isTLF any case") << "<Text isTLF='True'>m</Text>"
                                        << "text"
                                        << "m" << true << false;
        // The mere presence of isTLF decides, not its value: with "false" the control still
        // ignores isHTML, and both flags stay off. The entities in the body are decoded by the XML
        // parser.
        QTest::newRow("isTLF present stops isHTML") << "<Text isTLF='false' isHTML='true'>&lt;b&gt;</Text>"
                                                    << "text"
                                                    << "<b>" << false << false;
        QTest::newRow("isHTML capitals") << "<Text isHTML='TRUE'>h</Text>"
                                         << "text"
                                         << "h" << false << true;
        // The flags accept "true" in any case and nothing else; "yes" counts as false.
        QTest::newRow("isHTML yes is off") << "<Text isHTML='yes'>h</Text>"
                                           << "text"
                                           << "h" << false << false;
    }
    void readsElement()
    {
        QFETCH(QString, xml);
        TextControl control;
        // The state before an element has been read, the same as for an empty one.
        QCOMPARE(control.skinState(), QStringLiteral("none"));
        control.InitializeContentControl(XmlElement::Parse(xml), nullptr);
        QTEST(control.skinState(), "state");
        QTEST(control.text(), "text");
        QTEST(control.isTLF(), "isTLF");
        QTEST(control.isHTML(), "isHTML");
    }

    void textReplacesBody()
    {
        TextControl control;
        control.InitializeContentControl(Xml("<Text link='a.de'/>"), nullptr);
        // The state is worked out again when the text is set from code. A body counts before the
        // link, so "link" turns into "text".
        control.SetText(QStringLiteral("now a body"));
        QCOMPARE(control.skinState(), QStringLiteral("text"));
    }

    // The flags choose the state and the conversion. With both set, HTML counts and the text is
    // passed on as it is.
    void componentFormatsOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isTLF");
        QTest::addColumn<bool>("isHTML");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("contains"); // in richText; empty: richText stays null
        QTest::newRow("plain") << "<b>as is</b>" << false << false << "text"
                               << "";
        QTest::newRow("html") << "<b>bold</b>" << false << true << "richtext"
                              << "<b>bold</b>";
        QTest::newRow("markup") << "<TextFlow><p>Hello</p></TextFlow>" << true << false << "richtext"
                                << "Hello";
        QTest::newRow("html wins") << "<i>x</i>" << true << true << "richtext"
                                   << "<i>x</i>";
    }
    void componentFormatsOnce()
    {
        QFETCH(QString, text);
        QFETCH(bool, isTLF);
        QFETCH(bool, isHTML);
        QFETCH(QString, contains);
        TextComponent component;
        // Text and flags have to be set before the skin is created, since the conversion takes
        // place when creation completes and later changes don't repeat it.
        component.SetText(text);
        component.SetIsTLF(isTLF);
        component.SetIsHTML(isHTML);
        QVERIFY(component.richText().isNull()); // nothing before creation complete
        component.createSkin();
        QVERIFY(component.isCreationComplete());
        QTEST(component.skinState(), "state");
        if (contains.isEmpty())
            QVERIFY(component.richText().isNull());
        else
            QVERIFY2(component.richText().contains(contains), qPrintable(component.richText()));
        // Left out when isHTML is set too, because that text isn't converted and its tags are
        // kept.
        if (isTLF && !isHTML)
            QVERIFY(!component.richText().contains(u"TextFlow")); // converted, not passed through

        // Later changes do not convert again.
        const QString before = component.richText();
        component.SetText(QStringLiteral("<TextFlow><p>Other</p></TextFlow>"));
        QCOMPARE(component.richText(), before);
    }

    void webLink_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::newRow("bare host") << "www.example.org/a"
                                   << "http://www.example.org/a";
        QTest::newRow("http kept") << "http://example.org"
                                   << "http://example.org";
        QTest::newRow("https kept") << "https://example.org/x?y=1"
                                    << "https://example.org/x?y=1";
    }
    void webLink()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        // The test keeps its own reference to the opener so that it can read the recorded
        // addresses after handing it to Services.
        auto opener = std::make_shared<Platform::FakeUrlOpener>();
        Platform::Services::Instance().SetUrlOpener(opener);

        // Without a handler: outside the app.
        WebLink link;
        link.SetWebUrl(address);
        link.HandleLabelLinkClick();
        QCOMPARE(opener->opened.size(), 1);
        QCOMPARE(opener->opened.first().toString(), opened);

        // With a handler: an in-app web screen, nothing opened outside.
        RecordingHandler handler;
        link.SetContentEventHandler(&handler);
        // The same link is clicked again, now with a handler. The opener's count stays at 1 from
        // the first click, which shows that the second one went to the handler alone.
        link.HandleLabelLinkClick();
        QCOMPARE(opener->opened.size(), 1);
        QCOMPARE(handler.subContents.size(), 1);
        QCOMPARE(handler.subContents.first().ToString(),
                 QStringLiteral("<Content><Web><URL>%1</URL></Web></Content>").arg(opened.toHtmlEscaped()));
        // Removes the fake opener from the shared Services so that it doesn't outlive this row.
        Platform::Services::Instance().Reset();
    }
};

QTEST_MAIN(TextControlTest)
#include "tst_textcontrol.moc"
