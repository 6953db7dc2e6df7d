#include "Motion.h"

#include "SkinnableComponent.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QVariant>
#include <memory>

namespace Tavlo::Core {

namespace {
bool& reduced()
{
    static bool value = Motion::ReducedByEnvironment();
    return value;
}


// One component per kind, made in the skins' engine the first time it is needed.
QQmlComponent* componentFor(Motion::Property property)
{
    QQmlEngine* engine = SkinnableComponent::DefaultEngine();
    if (!engine) return nullptr;
    static QPointer<QQmlEngine> madeIn;
    static QPointer<QQmlComponent> x, opacity;
    if (madeIn != engine) {
        madeIn = engine;
        x = new QQmlComponent(engine, engine);
        x->setData("import QtQuick\nXAnimator {}\n", QUrl());
        opacity = new QQmlComponent(engine, engine);
        opacity->setData("import QtQuick\nOpacityAnimator {}\n", QUrl());
    }
    QQmlComponent* component = property == Motion::Property::X ? x.data() : opacity.data();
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
    QQmlComponent* component = Reduced() || durationMs <= 0 ? nullptr : componentFor(property);
    QObject* animation = component ? component->create() : nullptr;
    if (!animation) {
        setEnd(target, property, to);
        if (done) done();
        return nullptr;
    }
    animation->setParent(target);
    animation->setProperty("target", QVariant::fromValue(target));
    animation->setProperty("from", from);
    animation->setProperty("to", to);
    animation->setProperty("duration", durationMs);
    animation->setProperty("easing", QVariant::fromValue(QEasingCurve(easing)));
    // The item holds the start value until the first frame applies the animation.
    setEnd(target, property, from);
    auto* relay = new MotionRelay(animation, [animation, target = QPointer<QQuickItem>(target), property, to,
                                             done = std::move(done)] {
        // The animator writes its value back as it stops; the end value is what stays.
        if (target) setEnd(target, property, to);
        animation->deleteLater();
        if (done) done();
    });
    QObject::connect(animation, SIGNAL(finished()), relay, SLOT(ended()));
    QMetaObject::invokeMethod(animation, "start");
    return animation;
}

void Motion::Finish(QObject* animation)
{
    if (!animation) return;
    QMetaObject::invokeMethod(animation, "stop");
    if (auto* relay = animation->findChild<MotionRelay*>(QString(), Qt::FindDirectChildrenOnly)) relay->ended();
}

} // namespace Tavlo::Core
