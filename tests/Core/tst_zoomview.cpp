// The zoom view: fitting and placement as tables, the wheel, bad pinch factors and the scale
// bounds, the spring-back stepped frame by frame, and pinch, drag and taps through real touch and
// mouse events on an offscreen window.
#include "Core/ZoomView.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

using Tavlo::Core::ZoomView;

// Drives a ZoomView inside a clipping parent and compares its scale and position with numbers
// worked out by hand. Build makes a new parent, view and picture for each test, all in one window
// that is opened once and shared. Input comes in three ways: direct calls to the view's zoom and
// pinch methods, events made by hand and sent to the window, and simulated mouse and touch input.
// The parent sits at the window's origin, so window and parent coordinates are the same numbers
// throughout.
class ZoomViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickWindow> window;
    QQuickItem* frame = nullptr; // the parent, which clips
    QQuickItem* picture = nullptr;
    ZoomView* view = nullptr;
    // Made once in initTestCase; the touch tests send their events through this one device.
    QPointingDevice* touchscreen = nullptr;

    // Replaces the scene of the previous test or row. After it returns, view and picture point to
    // the new items, so a spy or pointer taken before the call belongs to the old scene.
    void Build(QSizeF parent, QSizeF child, bool useMaxWidth = false)
    {
        // Still null on the first call, where delete does nothing. Later it takes the old parent
        // out of the window, so that it no longer receives input meant for the new one.
        delete frame;
        frame = new QQuickItem(window->contentItem());
        frame->setSize(parent);
        frame->setClip(true);
        view = new ZoomView(frame);
        // Set before the child is given, so the very first fit already follows the chosen rule.
        view->setUseMaxWidth(useMaxWidth);
        picture = new QQuickItem;
        picture->setSize(child);
        view->setChild(picture);
    }
    // Presses, moves in two steps by way of the midpoint, and releases. Points are in window
    // coordinates and may lie outside the parent or the window.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(window.get(), (from + to) / 2);
        QTest::mouseMove(window.get(), to);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
    }
    // Sends one wheel event straight to the window. An angle delta of 120 is one notch of a common
    // mouse wheel. sendEvent returns after the event is handled, so callers can read the new scale
    // at once.
    void Wheel(QPointF at, int delta)
    {
        QWheelEvent e(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &e);
    }

private slots:
    void initTestCase()
    {
        touchscreen = QTest::createTouchDevice();
        window = std::make_unique<QQuickWindow>();
        window->resize(500, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The order matters: frame is a child of the window's content item and would be destroyed with
    // the window, so deleting it afterwards would free it twice.
    void cleanupTestCase()
    {
        delete frame;
        window.reset();
    }

    void fitting_data()
    {
        QTest::addColumn<QSizeF>("parent");
        QTest::addColumn<QSizeF>("child");
        QTest::addColumn<bool>("useMaxWidth");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The smaller ratio wins: 320/1000 is 0.32 and 400/500 is 0.8. At 0.32 the picture is 160
        // high, which leaves (400 - 160) / 2 = 120 above it.
        QTest::newRow("wide picture, centred vertically")
            << QSizeF(320, 400) << QSizeF(1000, 500) << false << 0.32 << 0.0 << 120.0;
        QTest::newRow("tall picture, centred horizontally")
            << QSizeF(320, 400) << QSizeF(500, 1000) << false << 0.4 << 60.0 << 0.0;
        // Height is left out of the scale here: 320/400 gives 0.8 and a height of 960. As that is
        // more than 400, the picture starts at the top instead of being centred.
        QTest::newRow("by width alone, taller than the parent")
            << QSizeF(320, 400) << QSizeF(400, 1200) << true << 0.8 << 0.0 << 0.0;
        // 0.678 rounds to 0.68 but is cut to 0.67: at 0.68 the picture would be 2 px wider than its frame.
        QTest::newRow("scale rounded down, not up")
            << QSizeF(678, 400) << QSizeF(1000, 200) << false << 0.67 << 4.0 << 133.0;
        // In floating point 0.29 * 100 comes out slightly below 29, so plainly cutting it would
        // give 28. The height is 29, and the offset (400 - 29) / 2 = 185.5 is expected as the
        // whole pixel 185.
        QTest::newRow("0.29 is not cut to 0.28")
            << QSizeF(290, 400) << QSizeF(1000, 100) << false << 0.29 << 0.0 << 185.0;
        // Fitting also enlarges: the ratios are 2 and 4, the smaller is taken, and the scale is
        // not held at 1.
        QTest::newRow("small picture grows to fit")
            << QSizeF(320, 400) << QSizeF(160, 100) << false << 2.0 << 0.0 << 100.0;
    }
    void fitting()
    {
        QFETCH(QSizeF, parent);
        QFETCH(QSizeF, child);
        QFETCH(bool, useMaxWidth);
        QFETCH(double, scale);
        QFETCH(double, x);
        QFETCH(double, y);
        Build(parent, child, useMaxWidth);
        QCOMPARE(view->scale(), scale);
        QCOMPARE(view->x(), x);
        QCOMPARE(view->y(), y);
        QVERIFY(!view->isZoomed());
    }

    void fitFollowsParentAndChildAndReset()
    {
        Build({320, 400}, {1000, 500});
        // Created after Build, so signals from the first fit are not in the count below.
        QSignalSpy changed(view, &ZoomView::zoomChanged);
        view->zoomIn();
        QVERIFY(view->isZoomed());
        view->zoomReset();
        QCOMPARE(view->scale(), 0.32);
        QVERIFY(!view->isZoomed());
        // The ratios are now 320/500 = 0.64 and 400/500 = 0.8. At 0.64 the picture is 320 high,
        // which leaves 40 above it.
        picture->setSize({500, 500});
        QCOMPARE(view->scale(), 0.64);
        QCOMPARE(view->y(), 40.0);
        frame->setWidth(160);
        QCOMPARE(view->scale(), 0.32);
        QCOMPARE(changed.count(), 4); // zoom, reset, child resize, parent resize
    }

    void unusableSizesKeepTheFit_data()
    {
        QTest::addColumn<QSizeF>("child");
        QTest::addColumn<bool>("useMaxWidth");
        // The ratio 320/0 has no usable value, so the view has to keep the last good scale and
        // place.
        QTest::newRow("width 0, by width") << QSizeF(0, 500) << true;
        QTest::newRow("width and height 0") << QSizeF(0, 0) << false;
    }
    void unusableSizesKeepTheFit()
    {
        QFETCH(QSizeF, child);
        QFETCH(bool, useMaxWidth);
        Build({320, 400}, {1000, 500}, useMaxWidth);
        // Taken before the resize, since the test compares with the earlier fit and not with fixed
        // numbers.
        const QPointF before = view->position();
        const double scale = view->scale();
        picture->setSize(child);
        QCOMPARE(view->scale(), scale);
        QCOMPARE(view->position(), before);
    }

    void dragPlacement_data()
    {
        QTest::addColumn<bool>("useMaxWidth");
        QTest::addColumn<QSizeF>("child");
        QTest::addColumn<int>("zoomSteps"); // zoomIn() calls before the drag
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QPointF>("expected");
        // Fitted at 0.32, (0, 120): a drag leaves it where it is.
        QTest::newRow("fitted stays put")
            << false << QSizeF(1000, 500) << 0 << QPoint(-100, 50) << QPointF(0, 120);
        // By width at 0.8: 960 high in 400, so it moves between 0 and -560, never further.
        QTest::newRow("by width, moved up")
            << true << QSizeF(400, 1200) << 0 << QPoint(0, -150) << QPointF(0, -150);
        QTest::newRow("by width, not below the top")
            << true << QSizeF(400, 1200) << 0 << QPoint(0, 300) << QPointF(0, 0);
        // Zoomed twice (0.32 * 1.44 = 0.4608): 460.8 wide, 230.4 high in 320 x 400.
        QTest::newRow("zoomed, wider: no gap at the left")
            << false << QSizeF(1000, 500) << 2 << QPoint(300, 0) << QPointF(0, 120);
        // The right edge may not come inside the parent, so x stops at 320 - 460.8 = -140.8.
        QTest::newRow("zoomed, wider: no gap at the right")
            << false << QSizeF(1000, 500) << 2 << QPoint(-300, 0) << QPointF(-140.8, 120);
        // At 230.4 the picture is lower than the parent, so it may move freely between 0 and 400 -
        // 230.4 = 169.6.
        QTest::newRow("zoomed, lower: stays inside")
            << false << QSizeF(1000, 500) << 2 << QPoint(0, 300) << QPointF(0, 169.6);
    }
    void dragPlacement()
    {
        QFETCH(bool, useMaxWidth);
        QFETCH(QSizeF, child);
        QFETCH(int, zoomSteps);
        QFETCH(QPoint, move);
        QFETCH(QPointF, expected);
        Build({320, 400}, child, useMaxWidth);
        for (int i = 0; i < zoomSteps; ++i)
            view->zoomIn();
        // Start from the fitted place, so the rows read in parent coordinates.
        if (zoomSteps) view->setPosition({view->DefaultX(), view->DefaultY()});
        const QPoint start(160, 200);
        Drag(start, start + move);
        const QPointF at = view->position();
        // Values such as 320 - 460.8 are not exact in binary, hence the small tolerance. The
        // message prints the place that was reached.
        QVERIFY2(std::abs(at.x() - expected.x()) < 1e-6 && std::abs(at.y() - expected.y()) < 1e-6,
                 qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
    }

    // One drag covers 380 pixels, less than the range of 560, so each direction needs two. Upwards
    // the second would reach -760 and is held at 400 - 960 = -560; downwards it goes from -180
    // past 0 and is held there.
    void byWidthDragRange()
    {
        Build({320, 400}, {400, 1200}, true);
        Drag({160, 390}, {160, 10});
        Drag({160, 390}, {160, 10});
        QCOMPARE(view->y(), -560.0);
        Drag({160, 10}, {160, 390});
        Drag({160, 10}, {160, 390});
        QCOMPARE(view->y(), 0.0);
    }

    void wheel()
    {
        Build({320, 400}, {160, 200}); // fitted at 2
        QCOMPARE(view->scale(), 2.0);
        view->zoomIn();
        view->zoomOut();
        // Zooming in and then out does not lead back to the start: 2.0 * 1.2 * 0.8 is 1.92. The
        // reset after this gives the wheel the same starting scale.
        QCOMPARE(view->scale(), 2.0 * 1.2 * 0.8);
        view->zoomReset();
        Wheel({100, 100}, 120);
        QCOMPARE(view->scale(), 2.4);
        Wheel({100, 100}, -120);
        QVERIFY(std::abs(view->scale() - 1.92) < 1e-9);
        // The point under the pointer stays where it is.
        const QPointF under = view->mapFromItem(frame, QPointF(100, 100));
        Wheel({100, 100}, 120);
        QVERIFY((view->mapToItem(frame, under) - QPointF(100, 100)).manhattanLength() < 1e-6);
        // A sideways swipe is no zoom.
        const double scale = view->scale();
        // The vertical delta is 0, which must count as no turn and not as a turn towards smaller.
        QWheelEvent sideways(QPointF(100, 100), window->mapToGlobal(QPointF(100, 100)), QPoint(),
                             QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &sideways);
        QCOMPARE(view->scale(), scale);
    }

    // The factors fall into two groups. Zero, negative, not-a-number and infinite ones are
    // ignored, so the scale stays fitted. Finite ones are applied and then held between an eighth
    // and eight times the fitted scale, here 0.04 and 2.56.
    void pinchFactors_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("expected"); // in multiples of the fitted scale
        QTest::newRow("larger") << 1.5 << 1.5;
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("negative") << -2.0 << 1.0;
        QTest::newRow("not a number") << std::nan("") << 1.0;
        QTest::newRow("infinite") << HUGE_VAL << 1.0;
        QTest::newRow("far too large") << 1000.0 << 8.0;
        QTest::newRow("far too small") << 0.0001 << 0.125;
    }
    void pinchFactors()
    {
        QFETCH(double, factor);
        QFETCH(double, expected);
        Build({320, 400}, {1000, 500});
        view->PinchBegin();
        // The centre of the pinch is passed in scene coordinates, so the point is mapped out of
        // the parent first.
        view->PinchUpdate(factor, factor, frame->mapToScene({160, 200}));
        // A bad factor could spoil the position even where the scale is kept, so both coordinates
        // are checked as well.
        QVERIFY(std::isfinite(view->x()) && std::isfinite(view->y()));
        // Read before PinchEnd, because a scale below the fitted one starts to spring back once
        // the pinch is over.
        QVERIFY(std::abs(view->scale() - 0.32 * expected) < 1e-9);
        view->PinchEnd();
    }

    // Of the two factors the one further from 1 is used: 0.5 beats 1.1, then 1.5 beats 0.9. Each
    // update multiplies the scale reached so far, so the second gives 0.16 * 1.5 = 0.24.
    void pinchPicksTheLargerChange()
    {
        Build({320, 400}, {1000, 500});
        view->PinchBegin();
        view->PinchUpdate(1.1, 0.5, frame->mapToScene({0, 0}));
        QCOMPARE(view->scale(), 0.32 * 0.5);
        view->PinchUpdate(1.5, 0.9, frame->mapToScene({0, 0}));
        QCOMPARE(view->scale(), 0.32 * 0.5 * 1.5);
        view->PinchEnd();
    }

    // Calls the frame step by hand, so the test does not depend on real time. The spring back has
    // two parts: the scale returns to the fitted one in steps, then the position slides to the
    // fitted place.
    void springBackFrameByFrame()
    {
        Build({320, 400}, {1000, 500});
        view->PinchBegin();
        view->PinchUpdate(0.5, 0.5, frame->mapToScene({0, 0})); // 0.16, at (0, 0)
        QCOMPARE(view->scale(), 0.16);
        view->OnEnterFrame(); // fingers still down: nothing moves
        QCOMPARE(view->scale(), 0.16);
        view->PinchEnd();
        // Starts counting after the pinch, so the four signals expected below belong to the four
        // frames that change the scale. The frames of the slide add none.
        QSignalSpy changed(view, &ZoomView::zoomChanged);
        QList<double> scales;
        QList<QPointF> places;
        // The limit of 40 frames keeps a spring that never settles from hanging the test; the
        // check after the loop then fails.
        for (int frames = 0; frames < 40 && view->IsSpringingBack(); ++frames) {
            view->OnEnterFrame();
            scales << view->scale();
            places << view->position();
        }
        QVERIFY(!view->IsSpringingBack());
        // 0.16 + 0.05 per frame, the last gap (0.01) closed at once.
        QCOMPARE(scales.mid(0, 4).size(), 4);
        QVERIFY(std::abs(scales[0] - 0.21) < 1e-9);
        QVERIFY(std::abs(scales[1] - 0.26) < 1e-9);
        QVERIFY(std::abs(scales[2] - 0.31) < 1e-9);
        // A full step from 0.31 would give 0.36, so the scale is set to the fitted value instead
        // of overshooting.
        QCOMPARE(scales[3], 0.32);
        QCOMPARE(changed.count(), 4);
        // Then it slides home: never past the fitted place, closer every frame.
        QCOMPARE(places.last(), QPointF(0, 120));
        for (int i = 4; i < places.size(); ++i)
            QVERIFY(places[i].y() > places[i - 1].y() && places[i].y() <= 120);
    }

    void touchPinchDragAndTaps()
    {
        Build({320, 400}, {1000, 500});
        QSignalSpy clicked(view, &ZoomView::clicked);
        QSignalSpy changed(view, &ZoomView::zoomChanged);

        // A tap passes.
        QTest::touchEvent(window.get(), touchscreen).press(0, {160, 200});
        QTest::touchEvent(window.get(), touchscreen).release(0, {160, 200});
        QCOMPARE(clicked.count(), 1);

        // Two fingers spread apart: larger, and zoomed.
        QTest::touchEvent(window.get(), touchscreen).press(0, {140, 200}).press(1, {180, 200});
        QTest::touchEvent(window.get(), touchscreen).move(0, {120, 200}).move(1, {200, 200});
        QTest::touchEvent(window.get(), touchscreen).move(0, {100, 200}).move(1, {220, 200});
        QTest::touchEvent(window.get(), touchscreen).release(0, {100, 200}).release(1, {220, 200});
        QVERIFY(view->isZoomed());
        // The fingers start 40 apart and go to 80 and then 120. The factors 2 and 1.5 multiply to
        // 3, giving a scale of 0.96.
        QVERIFY(std::abs(view->scale() - 0.32 * 3) < 1e-9);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(clicked.count(), 1); // the pinch ends in no click

        // One finger drags the enlarged picture, never so far that a gap opens.
        QTest::touchEvent(window.get(), touchscreen).press(0, {10, 200});
        QTest::touchEvent(window.get(), touchscreen).move(0, {200, 200});
        QTest::touchEvent(window.get(), touchscreen).move(0, {390, 200});
        QTest::touchEvent(window.get(), touchscreen).release(0, {390, 200});
        QCOMPARE(view->x(), 0.0);
        QCOMPARE(clicked.count(), 1); // the drag ends in no click
        QTest::touchEvent(window.get(), touchscreen).press(0, {300, 200});
        QTest::touchEvent(window.get(), touchscreen).move(0, {0, 200});
        QTest::touchEvent(window.get(), touchscreen).move(0, {-900, 200});
        QTest::touchEvent(window.get(), touchscreen).release(0, {-900, 200});
        // At 0.96 the picture is 960 wide, so x can go no lower than 320 - 960 = -640, although
        // the finger moved 1200 to the left.
        QCOMPARE(view->x(), 320 - 1000 * view->scale());

        // The next plain tap passes again.
        QTest::touchEvent(window.get(), touchscreen).press(0, {160, 200});
        QTest::touchEvent(window.get(), touchscreen).release(0, {160, 200});
        QCOMPARE(clicked.count(), 2);
    }

    void touchpadPinch()
    {
        Build({320, 400}, {1000, 500});
        QSignalSpy clicked(view, &ZoomView::clicked);
        const QPointingDevice* pad = QPointingDevice::primaryPointingDevice();
        // For a zoom gesture the value is the change and not the factor: 0.5 stands for a factor
        // of 1.5. Two of them give 2.25, while -1.5 would give -0.5 and must leave the scale
        // alone.
        auto send = [&](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent e(type, pad, 2, QPointF(160, 200), QPointF(160, 200),
                                  window->mapToGlobal(QPointF(160, 200)), value, QPointF());
            QCoreApplication::sendEvent(window.get(), &e);
        };
        send(Qt::BeginNativeGesture, 0);
        send(Qt::ZoomNativeGesture, 0.5);
        send(Qt::ZoomNativeGesture, 0.5);
        send(Qt::ZoomNativeGesture, -1.5); // a factor below zero: ignored
        send(Qt::EndNativeGesture, 0);
        QVERIFY(std::abs(view->scale() - 0.32 * 2.25) < 1e-9);
        QVERIFY(view->isZoomed());
        QCOMPARE(clicked.count(), 0);
    }

    void mouseTapAndDraggedTap()
    {
        Build({320, 400}, {1000, 500});
        QSignalSpy clicked(view, &ZoomView::clicked);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, {160, 200});
        QCOMPARE(clicked.count(), 1);
        // The fitted picture cannot be moved, yet the gesture still counts as a drag and gives no
        // click.
        Drag({160, 200}, {200, 220});
        QCOMPARE(clicked.count(), 1);
    }

    void listenersCanBeSwitchedOff()
    {
        Build({320, 400}, {1000, 500});
        QSignalSpy clicked(view, &ZoomView::clicked);
        view->removeMouseListeners();
        // Removing twice must do no harm, and a single add has to be enough to undo both. The
        // final count of 1 also shows that one click is reported once.
        view->removeMouseListeners();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, {160, 200});
        QCOMPARE(clicked.count(), 0);
        view->addMouseListeners();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, {160, 200});
        QCOMPARE(clicked.count(), 1);
    }
};

// QQuickWindow needs a GUI application object, which this main provides.
QTEST_MAIN(ZoomViewTest)
#include "tst_zoomview.moc"
