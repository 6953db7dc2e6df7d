#include "Core/PopUpManager.h"
#include "Core/SkinnableComponent.h"
#include "Core/SorviApplication.h"
#include "Util/Trace.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Tavlo::Core;

// A component whose state and parts the test controls.
class Probe : public SkinnableComponent
{
    Q_OBJECT
public:
    QString state = QStringLiteral("normal");
    QStringList required{QStringLiteral("partA")};
    QStringList added;
    int completions = 0;

protected:
    QString getCurrentSkinState() const override { return state; }
    QStringList requiredSkinParts() const override { return required; }
    void partAdded(const QString& name, QQuickItem*) override { added << name; }
    void onCreationComplete() override { ++completions; }
};

// Probes with skins of their own, which no other test has loaded.
class WaitingProbe : public Probe
{
    Q_OBJECT
};
class LaterProbe : public Probe
{
    Q_OBJECT
};
class TypedProbe : public Probe
{
    Q_OBJECT
};

class TestSkinnableComponent : public QObject
{
    Q_OBJECT
    QQmlEngine* _Engine = nullptr;
    QQuickWindow* _Window = nullptr;

private slots:
    void initTestCase()
    {
        _Engine = new QQmlEngine(this);
        SkinnableComponent::SetDefaultEngine(_Engine);
        SkinnableComponent::AddSkinSearchPath(QStringLiteral("qrc:/coretest/skins/"));
        _Window = new QQuickWindow;
        _Window->resize(400, 300);
    }
    void cleanupTestCase() { delete _Window; }

    void skinLoadsOnSceneAndFollowsState()
    {
        Probe p;
        QCOMPARE(p.skin(), nullptr);
        QSignalSpy done(&p, &SkinnableComponent::creationComplete);
        p.setParentItem(_Window->contentItem());
        QVERIFY(p.isCreationComplete());
        QCOMPARE(done.count(), 1);
        QCOMPARE(p.completions, 1);
        QCOMPARE(p.added, QStringList{QStringLiteral("partA")});
        QVERIFY(p.skin());
        QCOMPARE(p.skin()->parentItem(), &p);
        // Implicit size comes from the skin; the skin fills the component.
        QCOMPARE(p.implicitWidth(), 120.0);
        p.setSize({300, 90});
        QCOMPARE(p.skin()->width(), 300.0);
        QCOMPARE(p.skin()->height(), 90.0);

        QQuickItem* part = p.skinPart(QStringLiteral("partA"));
        QVERIFY(part);
        QVERIFY(!part->isVisible());
        QSignalSpy stateSpy(&p, &SkinnableComponent::skinStateChanged);
        p.state = QStringLiteral("alt");
        p.invalidateSkinState();
        QCOMPARE(p.skinState(), QStringLiteral("alt"));
        QCOMPARE(stateSpy.count(), 1);
        QVERIFY(part->isVisible());
        p.invalidateSkinState(); // unchanged: no signal
        QCOMPARE(stateSpy.count(), 1);
        p.createSkin(); // loaded once only
        QCOMPARE(done.count(), 1);
    }

    void skinsLoadedInBackground()
    {
        // Needed while its load is still under way: the skin is there at once all the same.
        SkinnableComponent::PreloadSkinsInBackground({QStringLiteral("WaitingProbeSkin")});
        bool told = false;
        SkinnableComponent::WhenSkinLoaded(QStringLiteral("WaitingProbeSkin"), this, [&] { told = true; });
        WaitingProbe waiting;
        waiting.createSkin();
        QTRY_VERIFY(told); // the waiter hears of it, though another component finished the load
        QVERIFY(waiting.isCreationComplete());
        QVERIFY(waiting.skin());
        QCOMPARE(waiting.added, QStringList{QStringLiteral("partA")});
        QCOMPARE(waiting.implicitWidth(), 120.0);

        // Needed after the load has finished and been reported; whoever waits for it hears of it
        // then, and at once for a skin that is loaded.
        SkinnableComponent::PreloadSkinsInBackground({QStringLiteral("LaterProbeSkin")});
        bool loaded = false;
        // (A fast loader thread may have finished already, so it may be told at once.)
        SkinnableComponent::WhenSkinLoaded(QStringLiteral("LaterProbeSkin"), this, [&] { loaded = true; });
        QTRY_VERIFY(loaded);
        bool again = false;
        SkinnableComponent::WhenSkinLoaded(QStringLiteral("LaterProbeSkin"), this, [&] { again = true; });
        QVERIFY(again);
        LaterProbe later;
        later.createSkin();
        QVERIFY(later.skin());
        QCOMPARE(later.added, QStringList{QStringLiteral("partA")});
    }

    void typedRootPropertiesAreSet()
    {
        // A skin whose root declares the host and the shared objects as properties gets them
        // there, before its bindings run; a shared object that is not set stays null.
        QObject settings;
        SkinnableComponent::SetSkinContextObject(QStringLiteral("probeSettings"), &settings);
        TypedProbe p;
        p.required.clear();
        p.state = QStringLiteral("alt");
        p.createSkin();
        SkinnableComponent::SetSkinContextObject(QStringLiteral("probeSettings"), nullptr);
        QVERIFY(p.skin());
        QCOMPARE(p.skin()->property("hostComponent").value<QObject*>(), &p);
        QCOMPARE(p.skin()->property("probeSettings").value<QObject*>(), &settings);
        QCOMPARE(p.skin()->property("appSettings").value<QObject*>(), nullptr);
        QCOMPARE(p.skin()->property("hostState").toString(), QStringLiteral("alt"));
    }

    void overrideAndMissingParts()
    {
        SkinnableComponent::SetSkinOverride(QStringLiteral("ProbeSkin"),
                                            QUrl(QStringLiteral("qrc:/coretest/skins/EmptySkin.qml")));
        QStringList trace;
        Tavlo::Util::Trace::SetSink([&](const QString& l) { trace << l; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("required skin part partA is missing"));
        Probe p;
        p.createSkin(); // from C++ with the default engine, no window needed
        Tavlo::Util::Trace::SetSink({});
        SkinnableComponent::SetSkinOverride(QStringLiteral("ProbeSkin"), {});
        QVERIFY(p.isCreationComplete());
        QVERIFY(p.added.isEmpty());
        QCOMPARE(p.skinPart(QStringLiteral("partA")), nullptr);
        QVERIFY(!trace.filter(QStringLiteral("partA")).isEmpty());
    }

    void popUpLayerStacksAndBlocks()
    {
        auto& pm = PopUpManager::Instance();
        QQuickItem root(_Window->contentItem());
        root.setSize({1000, 600});
        pm.SetRoot(&root);
        auto* a = new QQuickItem;
        a->setSize({200, 100});
        QPointer<QQuickItem> kept = new QQuickItem;
        pm.AddPopUp(a, true);
        pm.CenterPopUp(a);
        QCOMPARE(a->position(), QPointF(400, 250));
        pm.AddPopUp(kept, false, PopUpManager::Ownership::Caller);
        QCOMPARE(pm.Count(), 2);
        QCOMPARE(pm.Top(), kept.data());
        QVERIFY(kept->z() > a->z());
        // The modal scrim covers the application beneath its pop-up.
        QQuickItem* scrim = pm.Layer()->findChild<QQuickItem*>(QStringLiteral("popUpScrim"));
        QVERIFY(scrim);
        QCOMPARE(scrim->size(), QSizeF(1000, 600));
        QVERIFY(scrim->z() < a->z());
        // Centred pop-ups follow a resize of the application.
        root.setWidth(800);
        QCOMPARE(a->x(), 300.0);

        QPointer<QQuickItem> released = a;
        pm.RemovePopUp(a);
        pm.RemovePopUp(kept);
        QVERIFY(!pm.IsOpen(a) && !pm.IsOpen(kept));
        QCOMPARE(pm.Count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(released.isNull());
        QVERIFY(!kept.isNull());
        delete kept;

        // A pop-up deleted by its owner leaves the layer with its scrim.
        auto* b = new QQuickItem;
        pm.AddPopUp(b, true);
        delete b;
        QCOMPARE(pm.Count(), 0);
        pm.SetRoot(nullptr);
    }

    // A pop-up raised before the application item exists opens once it is set.
    void popUpWaitsForTheRoot()
    {
        auto& pm = PopUpManager::Instance();
        pm.SetRoot(nullptr);
        auto* early = new QQuickItem;
        early->setSize({100, 50});
        pm.AddPopUp(early, true);
        pm.CenterPopUp(early);
        QVERIFY(pm.IsOpen(early));
        QCOMPARE(pm.Count(), 0);
        QQuickItem root(_Window->contentItem());
        root.setSize({300, 200});
        pm.SetRoot(&root);
        QCOMPARE(pm.Count(), 1);
        QCOMPARE(early->parentItem(), pm.Layer());
        QCOMPARE(early->position(), QPointF(100, 75));
        pm.RemovePopUp(early);
        pm.SetRoot(nullptr);
    }

    void applicationInstance()
    {
        QVERIFY(!SorviApplication::HasInstance());
        try {
            SorviApplication::instance();
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Application instance not initialized!"));
        }
        {
            SorviApplication app;
            QCOMPARE(SorviApplication::instance(), &app);
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, app.scaleFactor());
            app.updateStyleDefinition(QStringLiteral("global"), QStringLiteral("backgroundColor"), 0xFFFFFF);
            QCOMPARE(app.style(QStringLiteral("global"), QStringLiteral("backgroundColor")).toInt(),
                     0xFFFFFF);
        }
        QVERIFY(!SorviApplication::HasInstance());
    }
};

QTEST_MAIN(TestSkinnableComponent)
#include "tst_skinnablecomponent.moc"
