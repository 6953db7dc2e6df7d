#pragma once
// Motion: the app's animations of whole items (a screen sliding, a box or the splash fading), run
// as Qt Quick animators, so a threaded render loop drives them on its own clock and a busy event
// thread does not stutter them. Reduced motion (a setting, or the platform's preference) turns
// them all off: every animation then ends at once, at its end value.
#include <QEasingCurve>
#include <QPointer>
#include <QQuickItem>
#include <functional>
#include <utility>

namespace Tavlo::Core {

// Runs the end of one animation once, whether it finished or was stopped.
class MotionRelay : public QObject
{
    Q_OBJECT
public:
    MotionRelay(QObject* animation, std::function<void()> end) : QObject(animation), _End(std::move(end)) {}
public slots:
    void ended()
    {
        if (auto end = std::exchange(_End, {})) end();
    }

private:
    std::function<void()> _End;
};

// The value a plain animation moves, handed on to the item at whole device pixels.
class MotionValue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue FINAL)
public:
    MotionValue(QObject* parent, std::function<void(double)> apply)
        : QObject(parent), _Apply(std::move(apply))
    {
    }
    double value() const { return _Value; }
    void setValue(double value)
    {
        _Value = value;
        if (_Apply) _Apply(value);
    }

private:
    double _Value = 0;
    std::function<void(double)> _Apply;
};

class Motion
{
public:
    enum class Property { X, Opacity };

    // Off: no animation runs; their end values are set at once.
    static bool Reduced();
    static void SetReduced(bool reduced);
    // Whether the environment asks for reduced motion (TAVLO_REDUCE_MOTION set to anything but 0).
    static bool ReducedByEnvironment();

    // Animates `property` of `target` from `from` to `to`. `done` runs once it has ended (also when
    // it is stopped, or at once when motion is reduced or no animator can be made). The returned
    // animation belongs to the target and goes when it ends; nullptr when none runs.
    static QObject* Animate(QQuickItem* target, Property property, double from, double to, int durationMs,
                            QEasingCurve::Type easing, std::function<void()> done = {});
    // Whether an animation of the item's x moves the item's own x frame by frame on this thread
    // (the software renderer: it has no render thread) rather than on the render thread, which
    // sets it only at the end.
    static bool MovesOnThisThread(const QQuickItem* item);
    // A still picture of `source` as it is drawn now, as a child of `parent` at its top left (what
    // a moving item carries along, e.g. the background it leaves). nullptr when none can be made.
    static QQuickItem* Snapshot(QQuickItem* source, QQuickItem* parent);
    // Ends a running animation at its end value (its `done` runs).
    static void Finish(QObject* animation);
};

} // namespace Tavlo::Core
