#include "Motion.h"

#include "SkinnableComponent.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QVariant>
#include <cmath>
#include <memory>

namespace Tavlo::Core {

namespace {
bool& reduced()
{
    static bool value = Motion::ReducedByEnvironment();
    return value;
}

enum class Kind { X, Opacity, Snapshot, PlainX, PlainOpacity };

// One component per kind, made in the skins' engine the first time it is needed.
QQmlComponent* componentFor(Kind kind)
{
    QQmlEngine* engine = SkinnableComponent::DefaultEngine();
    if (!engine) return nullptr;
    static QPointer<QQmlEngine> madeIn;
    static QPointer<QQmlComponent> components[5];
    if (madeIn != engine) {
        madeIn = engine;
        const char* const sources[] = {
            "import QtQuick\nXAnimator {}\n", "import QtQuick\nOpacityAnimator {}\n",
            // Drawn once, from the first frame on; the source stays where it is.
            "import QtQuick\nShaderEffectSource { live: false; hideSource: false; smooth: false }\n",
            "import QtQuick\nNumberAnimation { property: \"value\" }\n",
            "import QtQuick\nNumberAnimation { property: \"opacity\" }\n"};
        for (int i = 0; i < 5; ++i) {
            components[i] = new QQmlComponent(engine, engine);
            components[i]->setData(sources[i], QUrl());
        }
    }
    QQmlComponent* component = components[int(kind)];
    return component && component->isReady() ? component : nullptr;
}

void setEnd(QQuickItem* target, Motion::Property property, double to)
{
    if (property == Motion::Property::X)
        target->setX(to);
    else
        target->setOpacity(to);
}
} // namespace

bool Motion::Reduced()
{
    return reduced();
}

void Motion::SetReduced(bool value)
{
    reduced() = value;
}

bool Motion::ReducedByEnvironment()
{
    const QByteArray value = qgetenv("TAVLO_REDUCE_MOTION");
    return !value.isEmpty() && value != "0";
}

QObject* Motion::Animate(QQuickItem* target, Property property, double from, double to, int durationMs,
                         QEasingCurve::Type easing, std::function<void()> done)
{
    if (!target) return nullptr;
    // The software renderer has no render thread: its loop runs every animation on this thread's
    // clock, animators too, and draws an item an animator moves far more slowly (several times
    // the cost of a frame) than one whose own property moves. There the property is animated.
    const bool software = MovesOnThisThread(target);
    Kind kind = property == Property::X ? Kind::X : Kind::Opacity;
    if (software) kind = property == Property::X ? Kind::PlainX : Kind::PlainOpacity;
    QQmlComponent* component = Reduced() || durationMs <= 0 ? nullptr : componentFor(kind);
    QObject* animation = component ? component->create() : nullptr;
    if (!animation) {
        setEnd(target, property, to);
        if (done) done();
        return nullptr;
    }
    animation->setParent(target);
    QObject* animated = target;
    if (kind == Kind::PlainX) {
        // Moved at whole device pixels: at a fraction every text would be drawn anew each frame.
        animated = new MotionValue(animation, [target = QPointer<QQuickItem>(target)](double x) {
            if (!target) return;
            QQuickItem* parent = target->parentItem();
            QQuickWindow* window = target->window();
            const double pixels = (parent ? parent->mapRectToScene(QRectF(0, 0, 1, 1)).width() : 1) *
                                  (window ? window->effectiveDevicePixelRatio() : 1);
            target->setX(pixels > 0 ? std::round(x * pixels) / pixels : x);
        });
    }
    animation->setProperty("target", QVariant::fromValue(animated));
    animation->setProperty("from", from);
    animation->setProperty("to", to);
    animation->setProperty("duration", durationMs);
    animation->setProperty("easing", QVariant::fromValue(QEasingCurve(easing)));
    // The item holds the start value until the first frame applies the animation.
    setEnd(target, property, from);
    auto* relay = new MotionRelay(
        animation, [animation, target = QPointer<QQuickItem>(target), property, to, done = std::move(done)] {
            // The animator writes its value back as it stops; the end value is what stays.
            if (target) setEnd(target, property, to);
            animation->deleteLater();
            if (done) done();
        });
    QObject::connect(animation, SIGNAL(finished()), relay, SLOT(ended()));
    QMetaObject::invokeMethod(animation, "start");
    return animation;
}

bool Motion::MovesOnThisThread(const QQuickItem* item)
{
    return item && item->window() &&
           item->window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

QQuickItem* Motion::Snapshot(QQuickItem* source, QQuickItem* parent)
{
    QQmlComponent* component = source && parent ? componentFor(Kind::Snapshot) : nullptr;
    auto* item = component ? qobject_cast<QQuickItem*>(component->create()) : nullptr;
    if (!item) return nullptr;
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setProperty("sourceItem", QVariant::fromValue(source));
    item->setParent(parent);
    item->setParentItem(parent);
    item->setSize(source->size());
    return item;
}

void Motion::Finish(QObject* animation)
{
    if (!animation) return;
    QMetaObject::invokeMethod(animation, "stop");
    if (auto* relay = animation->findChild<MotionRelay*>(QString(), Qt::FindDirectChildrenOnly))
        relay->ended();
}

} // namespace Tavlo::Core
