#pragma once
// SorviApplication: the shared base of the application object. Class-wide access to the one
// instance, platform tests, a small style registry skins can read, and a per-frame hook that runs
// on platforms other than iOS and Android.
#include "SkinnableComponent.h"

#include <QHash>
#include <QMetaObject>
#include <QVariant>

namespace Tavlo::Core {

class SorviApplication : public SkinnableComponent
{
    Q_OBJECT

public:
    explicit SorviApplication(QQuickItem* parent = nullptr);
    ~SorviApplication() override;

    // The application object; raises "Application instance not initialized!" before it exists.
    static SorviApplication* instance();
    static bool HasInstance() { return _Instance != nullptr; }
    static bool isIOS();
    static bool isAndroid();

    // Raises "Abstract method definition!"; the viewer application answers its viewer scale factor.
    virtual double scaleFactor() const;

    // Called once per frame (frameSwapped) where the per-frame hook is registered.
    virtual void onEnterFrame();
    bool HasFrameHook() const { return _FrameHook; }

    // Sets one style value for all components the selector matches.
    Q_INVOKABLE void updateStyleDefinition(const QString& selector, const QString& styleName,
                                           const QVariant& value);
    // Names the skin of the components the selector matches (a class name such as "TextInput").
    void updateSkinClass(const QString& selector, const QUrl& skin);
    Q_INVOKABLE QVariant style(const QString& selector, const QString& styleName) const;

    static inline const QString SkinClassStyle = QStringLiteral("skinClass");

    // Raises a plain event of that type on the application object (the preview events).
    void RaiseApplicationEvent(const QString& type) { emit applicationEvent(type); }

signals:
    void applicationEvent(const QString& type);

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void connectFrames(QQuickWindow* window);

    static inline SorviApplication* _Instance = nullptr;
    QHash<QString, QVariantMap> _Styles;
    bool _FrameHook = false;
    QMetaObject::Connection _FrameConnection;
};

} // namespace Tavlo::Core
