#pragma once
// SkinnableComponent: behaviour in C++, the look in "<ClassName>Skin.qml". The skin is created with
// `hostComponent` (this object) as initial and context property, is parented to the component and
// fills it; the component's implicit size follows the skin's. Skins follow `skinState` with their
// QML states; C++ decides the state in getCurrentSkinState() and refreshes it with invalidateSkinState().
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <functional>

class QQmlComponent;
class QQmlEngine;

namespace Tavlo::Core {

class SkinnableComponent : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString skinState READ skinState NOTIFY skinStateChanged FINAL)

public:
    explicit SkinnableComponent(QQuickItem* parent = nullptr);
    ~SkinnableComponent() override;

    QString skinState() const;
    // Recomputes getCurrentSkinState() and emits skinStateChanged when it changed.
    Q_INVOKABLE void invalidateSkinState();

    QQuickItem* skin() const { return _Skin; }
    // The skin's descendant with this objectName, or nullptr.
    Q_INVOKABLE QQuickItem* skinPart(const QString& objectName) const;
    bool isCreationComplete() const { return _CreationComplete; }

    // Loads the skin now if it is not loaded. Runs by itself once the component has an engine or a
    // window; from C++ it can be called as soon as a default engine is set.
    void createSkin();

    // Skins are looked up as "<prefix><ClassName>Skin.qml" under each prefix, newest prefix first.
    static void AddSkinSearchPath(const QString& qrcPrefix);
    static void SetDefaultEngine(QQmlEngine* engine);
    static QQmlEngine* DefaultEngine();
    // Replaces the skin of a class (tests use an empty skin); an empty url removes the override.
    static void SetSkinOverride(const QString& skinClassName, const QUrl& url);
    // Extra context properties every skin sees. "appSettings" (the client's settings object) is
    // always defined, null until set, so skins can fall back on their own defaults.
    static void SetSkinContextObject(const QString& name, QObject* object);
    // The url a skin class resolves to, empty when none is found.
    static QUrl ResolveSkinUrl(const QString& skinClassName);
    // Starts loading the skins of these classes (with the default engine) in the engine's loader
    // thread, so the first screen that uses them only has to create them. This thread goes on; a
    // skin needed before its load is done waits for the rest of that load only.
    static void PreloadSkinsInBackground(const QStringList& skinClassNames);
    // The compiled component of a QML file, shared with the skins (the default engine): a part that
    // C++ makes from QML (a scroller) is preloaded like a skin and then only created, instead of
    // compiling on this thread behind the skins the loader is busy with. Null without an engine.
    static QQmlComponent* SharedComponent(const QUrl& url);
    // Runs `then` (on this thread, while `context` lives) once the skin of that class has finished
    // loading, with or without errors; at once when it is not loading.
    static void WhenSkinLoaded(const QString& skinClassName, QObject* context, std::function<void()> then);
    // Runs once, right before the next skin is made (and so before the first text of a skin):
    // work started in the background that skins depend on, such as fonts, is finished there.
    static void RunBeforeNextSkin(std::function<void()> work);

signals:
    void skinStateChanged();
    void creationComplete();
    void skinChanged();

protected:
    virtual QString getCurrentSkinState() const;
    virtual QString skinClassName() const;
    // Parts the behaviour needs; a missing one is reported (warning and trace), the component stays usable.
    virtual QStringList requiredSkinParts() const { return {}; }
    virtual QStringList optionalSkinParts() const { return {}; }
    virtual void partAdded(const QString& name, QQuickItem* part) {}
    virtual void onCreationComplete() {}

    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void layoutSkin();
    void followSkinImplicitSize();

    QPointer<QQuickItem> _Skin;
    QString _SkinState;
    bool _StateComputed = false;
    bool _CreatingSkin = false;
    bool _SkinAttempted = false;
    bool _CreationComplete = false;
};

} // namespace Tavlo::Core
