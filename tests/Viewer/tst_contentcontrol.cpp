// The control base: StartControl waits for both the skin and the element, and which setters
// announce a configuration change.
#include "ViewerTestSupport.h"

#include <QSignalSpy>
#include <memory>

using namespace ViewerTest;
using namespace Tavlo::Viewer;

namespace {
// Checks two rules of ContentControl with a subclass that counts its starts. StartControl must run
// once, when the second of createSkin and InitializeContentControl has been called, in either
// order. Changes are announced by two of the setters, and only after
// SetEnableConfigurationEvent(true).
class StartingControl : public ContentControl
{
    Q_OBJECT
public:
    int starts = 0;
    bool elementSeen = false;

protected:
    void StartControl() override
    {
        ++starts;
        // Read during the start itself: a start that came before the element was stored would
        // leave this false, even if the element arrived later.
        elementSeen = !ContentElement().IsNull();
    }
};
} // namespace

class ContentControlTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlFixture> qml;

private slots:
    void initTestCase()
    {
        qml = std::make_unique<QmlFixture>();
        // The tests only need a skin that loads, so an empty Item stands in for this class's skin.
        qml->UseEmptySkin(QStringLiteral("StartingControlSkin"));
    }

    void startsWhenBothAreReady_data()
    {
        QTest::addColumn<bool>("skinFirst");
        QTest::newRow("skin, then element") << true;
        QTest::newRow("element, then skin") << false;
    }
    void startsWhenBothAreReady()
    {
        QFETCH(bool, skinFirst);
        StartingControl control;
        if (skinFirst)
            control.createSkin();
        else
            control.InitializeContentControl(Xml("<Text/>"), nullptr);
        QCOMPARE(control.starts, 0);
        if (skinFirst)
            control.InitializeContentControl(Xml("<Text/>"), nullptr);
        else
            control.createSkin();
        QCOMPARE(control.starts, 1);
        QVERIFY(control.elementSeen);
    }

    void configurationAnnouncements()
    {
        StartingControl control;
        QSignalSpy spy(&control, &ContentControl::controlConfigurationChangedEvent);
        control.SetAllowVerticalScroll(false); // switched off: nothing announced
        QCOMPARE(spy.count(), 0);
        control.SetEnableConfigurationEvent(true);
        control.SetAllowVerticalScroll(false); // unchanged, still announced
        control.SetFitHeightToContainer(true);
        control.SetAllowViewChaching(false); // the other setters only store
        control.SetAllowBackgroundImage(false);
        control.SetAllowAutoOrientation(true);
        control.SetEnableCustomBackButtonHandling(true);
        // One from SetAllowVerticalScroll and one from SetFitHeightToContainer. The call made
        // while the event was off is not announced afterwards.
        QCOMPARE(spy.count(), 2);
    }
};

QTEST_MAIN(ContentControlTest)
#include "tst_contentcontrol.moc"
