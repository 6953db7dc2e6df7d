#include "SkinnableComponent.h"

#include "Util/Trace.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSet>
#include <memory>
#include <utility>

namespace Tavlo::Core {

namespace {
struct SkinRegistry
{
    QStringList searchPaths;
    QPointer<QQmlEngine> engine;
    QHash<QString, QUrl> overrides;
    // Every skin of a class shares one resolved url and one compiled component per engine, so
    // building a screen of many controls does not look up and load the same file again.
    QHash<QString, QUrl> resolved;
    QHash<QUrl, QPointer<QQmlComponent>> components;
    QPointer<QQmlEngine> componentEngine;
    QSet<QUrl> creating; // a component builds one object at a time
    // Names skins may always use; null until the application sets them.
    QHash<QString, QPointer<QObject>> contextObjects{{QStringLiteral("appSettings"), nullptr}};
    std::function<void()> beforeNextSkin;
};

SkinRegistry& registry()
{
    static SkinRegistry r;
    return r;
}

QQmlComponent* componentFor(QQmlEngine* engine, const QUrl& url,
                             QQmlComponent::CompilationMode mode = QQmlComponent::PreferSynchronous)
{
    auto& r = registry();
    if (r.componentEngine != engine) {
        for (const auto& c : std::as_const(r.components))
            delete c.data();
        r.components.clear();
        r.componentEngine = engine;
    }
    QPointer<QQmlComponent>& slot = r.components[url];
    if (slot && slot->isLoading() && mode != QQmlComponent::Asynchronous) {
        // Loading in the engine's loader thread: a synchronous component of the same address
        // waits for that load to finish and takes over its result.
        slot->deleteLater();
        slot = nullptr;
    }
    if (!slot) slot = new QQmlComponent(engine, url, mode, engine);
    return slot;
}

void forgetResolved()
{
    registry().resolved.clear();
}

bool urlExists(const QUrl& url)
{
    if (url.scheme() == u"qrc") return QFile::exists(u':' + url.path());
    if (url.isLocalFile()) return QFile::exists(url.toLocalFile());
    return !url.isEmpty();
}

QQuickItem* findPart(QQuickItem* root, const QString& name)
{
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* hit = findPart(child, name)) return hit;
    return nullptr;
}
} // namespace

SkinnableComponent::SkinnableComponent(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, false);
    // Born on a window: the scene change came before this class existed, so load the skin once the
    // subclass is complete.
    if (parent && parent->window())
        QMetaObject::invokeMethod(this, &SkinnableComponent::createSkin, Qt::QueuedConnection);
}

SkinnableComponent::~SkinnableComponent()
{
    // The skin goes while this object is still whole: once QObject's destructor announces the end,
    // the skin's typed host property turns null and its bindings would run against nothing.
    delete _Skin.data();
}

QString SkinnableComponent::skinState() const
{
    return _StateComputed ? _SkinState : getCurrentSkinState();
}

void SkinnableComponent::invalidateSkinState()
{
    const QString state = getCurrentSkinState();
    const bool changed = !_StateComputed || state != _SkinState;
    _SkinState = state;
    _StateComputed = true;
    if (changed) emit skinStateChanged();
}

QString SkinnableComponent::getCurrentSkinState() const
{
    return QStringLiteral("normal");
}

QString SkinnableComponent::skinClassName() const
{
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon >= 0) name = name.mid(colon + 1);
    return name + QStringLiteral("Skin");
}

QQuickItem* SkinnableComponent::skinPart(const QString& objectName) const
{
    if (!_Skin) return nullptr;
    if (QQuickItem* hit = findPart(_Skin, objectName)) return hit;
    // Parts that are not (yet) in the visual tree, e.g. inside a state's PropertyChanges.
    return _Skin->findChild<QQuickItem*>(objectName);
}

void SkinnableComponent::AddSkinSearchPath(const QString& qrcPrefix)
{
    auto& paths = registry().searchPaths;
    paths.removeAll(qrcPrefix);
    paths.prepend(qrcPrefix);
    forgetResolved();
}

void SkinnableComponent::SetDefaultEngine(QQmlEngine* engine)
{
    registry().engine = engine;
}

QQmlEngine* SkinnableComponent::DefaultEngine()
{
    return registry().engine;
}

void SkinnableComponent::SetSkinOverride(const QString& skinClassName, const QUrl& url)
{
    if (url.isEmpty())
        registry().overrides.remove(skinClassName);
    else
        registry().overrides.insert(skinClassName, url);
    forgetResolved();
}

void SkinnableComponent::SetSkinContextObject(const QString& name, QObject* object)
{
    registry().contextObjects.insert(name, object); // null keeps the name defined for skins
}

QUrl SkinnableComponent::ResolveSkinUrl(const QString& skinClassName)
{
    auto& r = registry();
    if (auto it = r.overrides.constFind(skinClassName); it != r.overrides.constEnd()) return *it;
    if (auto it = r.resolved.constFind(skinClassName); it != r.resolved.constEnd()) return *it;
    QUrl found;
    for (const QString& prefix : std::as_const(r.searchPaths)) {
        const QUrl url(prefix + skinClassName + QStringLiteral(".qml"));
        if (urlExists(url)) {
            found = url;
            break;
        }
    }
    r.resolved.insert(skinClassName, found);
    return found;
}

void SkinnableComponent::PreloadSkinsInBackground(const QStringList& skinClassNames)
{
    QQmlEngine* engine = DefaultEngine();
    if (!engine) return;
    for (const QString& name : skinClassNames)
        if (const QUrl url = ResolveSkinUrl(name); !url.isEmpty())
            componentFor(engine, url, QQmlComponent::Asynchronous);
}

QQmlComponent* SkinnableComponent::SharedComponent(const QUrl& url)
{
    QQmlEngine* engine = DefaultEngine();
    return engine ? componentFor(engine, url) : nullptr;
}

void SkinnableComponent::WhenSkinLoaded(const QString& skinClassName, QObject* context,
                                        std::function<void()> then)
{
    QQmlEngine* engine = DefaultEngine();
    const QUrl url = engine ? ResolveSkinUrl(skinClassName) : QUrl();
    auto& r = registry();
    QQmlComponent* component =
        url.isEmpty() || r.componentEngine != engine ? nullptr : r.components.value(url).data();
    if (!component || !component->isLoading()) {
        then();
        return;
    }
    // Once: when the load ends, or when the loading component goes (a synchronous one of the same
    // skin took its place, and the skin is loaded by then).
    struct Wait
    {
        std::function<void()> then;
        QMetaObject::Connection status, gone;
        void Done()
        {
            QObject::disconnect(status);
            QObject::disconnect(gone);
            if (auto run = std::exchange(then, nullptr)) run();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->then = std::move(then);
    wait->status = QObject::connect(component, &QQmlComponent::statusChanged, context,
                                    [wait](QQmlComponent::Status status) {
                                        if (status != QQmlComponent::Loading) wait->Done();
                                    });
    wait->gone = QObject::connect(component, &QObject::destroyed, context, [wait] { wait->Done(); });
}

void SkinnableComponent::RunBeforeNextSkin(std::function<void()> work)
{
    registry().beforeNextSkin = std::move(work);
}

void SkinnableComponent::createSkin()
{
    if (_Skin || _CreatingSkin || _SkinAttempted) return;
    if (registry().beforeNextSkin) std::exchange(registry().beforeNextSkin, nullptr)();
    QQmlEngine* engine = qmlEngine(this);
    if (!engine) engine = DefaultEngine();
    if (!engine) return; // tried again once an engine or a window is there
    _CreatingSkin = true;
    _SkinAttempted = true;
    invalidateSkinState(); // the skin starts in the right state, without a transition

    const QString className = skinClassName();
    const QUrl url = ResolveSkinUrl(className);
    if (url.isEmpty()) {
        qWarning("SkinnableComponent: no skin %s", qPrintable(className));
        Util::Trace::Write(QStringLiteral("SkinnableComponent: no skin ") + className);
    } else {
        // A skin that (indirectly) holds a component of its own class gets a component of its own.
        std::unique_ptr<QQmlComponent> nested;
        auto& creating = registry().creating;
        if (creating.contains(url))
            nested = std::make_unique<QQmlComponent>(engine, url, QQmlComponent::PreferSynchronous);
        QQmlComponent& component = nested ? *nested : *componentFor(engine, url);
        if (!nested) creating.insert(url);
        const auto release = qScopeGuard([&] {
            if (!nested) registry().creating.remove(url);
        });
        if (component.isError()) {
            qWarning().noquote() << "SkinnableComponent:" << component.errorString();
            Util::Trace::Write(QStringLiteral("SkinnableComponent: ") + component.errorString());
        } else {
            QQmlContext* parentContext = qmlContext(this) ? qmlContext(this) : engine->rootContext();
            auto* context = new QQmlContext(parentContext, this);
            context->setContextProperty(QStringLiteral("hostComponent"), this);
            for (auto it = registry().contextObjects.cbegin(); it != registry().contextObjects.cend(); ++it)
                context->setContextProperty(it.key(), it.value().data());
            QObject* object = component.beginCreate(context);
            if (object) {
                // A skin that declares these as typed properties of its root gets them there too,
                // so that its bindings can be compiled instead of looking names up at run time.
                QVariantMap initial;
                const QMetaObject* meta = object->metaObject();
                if (meta->indexOfProperty("hostComponent") >= 0)
                    initial.insert(QStringLiteral("hostComponent"), QVariant::fromValue<QObject*>(this));
                for (auto it = registry().contextObjects.cbegin(); it != registry().contextObjects.cend(); ++it)
                    if (it.value() && meta->indexOfProperty(it.key().toUtf8().constData()) >= 0)
                        initial.insert(it.key(), QVariant::fromValue<QObject*>(it.value().data()));
                if (!initial.isEmpty()) component.setInitialProperties(object, initial);
            }
            auto* item = qobject_cast<QQuickItem*>(object);
            if (item) {
                QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
                item->setParent(this);
                item->setParentItem(this);
                // At its final size before its bindings run, so that its texts are laid out once.
                item->setSize(size());
            }
            if (object) component.completeCreate();
            if (!item) {
                delete object;
                qWarning().noquote() << "SkinnableComponent: skin" << className << "is not an item"
                                     << component.errorString();
            } else {
                _Skin = item;
                followSkinImplicitSize();
                layoutSkin();
            }
        }
    }
    _CreatingSkin = false;

    try {
        const QStringList required = requiredSkinParts();
        for (const QString& name : required) {
            if (QQuickItem* part = skinPart(name)) {
                partAdded(name, part);
            } else {
                qWarning("%s: required skin part %s is missing", qPrintable(className), qPrintable(name));
                Util::Trace::Write(className + QStringLiteral(": required skin part missing: ") + name);
            }
        }
        const QStringList optional = optionalSkinParts();
        for (const QString& name : optional)
            if (QQuickItem* part = skinPart(name)) partAdded(name, part);
        _CreationComplete = true;
        emit skinChanged();
        onCreationComplete();
        emit creationComplete();
    } catch (const std::exception& e) {
        // Never let a component's fault cross the event loop.
        _CreationComplete = true;
        Util::Trace::Write(className + QStringLiteral(": creation failed: ") + QString::fromUtf8(e.what()));
        qWarning("%s: creation failed: %s", qPrintable(className), e.what());
    }
}

void SkinnableComponent::componentComplete()
{
    QQuickItem::componentComplete();
    if (qmlEngine(this)) createSkin();
}

void SkinnableComponent::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window && isComponentComplete()) createSkin();
}

void SkinnableComponent::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) layoutSkin();
}

void SkinnableComponent::layoutSkin()
{
    if (!_Skin) return;
    _Skin->setPosition({0, 0});
    _Skin->setSize(size());
}

void SkinnableComponent::followSkinImplicitSize()
{
    auto update = [this] {
        if (_Skin) setImplicitSize(_Skin->implicitWidth(), _Skin->implicitHeight());
    };
    connect(_Skin, &QQuickItem::implicitWidthChanged, this, update);
    connect(_Skin, &QQuickItem::implicitHeightChanged, this, update);
    update();
}

} // namespace Tavlo::Core
