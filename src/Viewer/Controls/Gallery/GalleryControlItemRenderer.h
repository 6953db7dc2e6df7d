#pragma once
// GalleryControlItemRenderer: one page of the gallery's strip. Clips a zoom view whose child is the
// picture; every new item resets the zoom. It tells its gallery whether its picture is zoomed in
// (the strip locks meanwhile), swallows the wheel so the strip never moves by it, and reloads its
// picture from the server on a tap when the item asks for that.
#include "Core/ZoomView.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Tavlo::Viewer {

class GalleryControl;
class ImageControlBitmap;

class GalleryControlItemRenderer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant item READ item WRITE setItem NOTIFY itemChanged FINAL)
    Q_PROPERTY(
        Tavlo::Viewer::GalleryControl* gallery READ gallery WRITE setGallery NOTIFY galleryChanged FINAL)
    // The picture's load state, as ImageControlBitmap::Status (1 once it is shown).
    Q_PROPERTY(int imageStatus READ imageStatus NOTIFY imageStatusChanged FINAL)
    // A picture is there to show (also the last one while a reload is under way).
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageStatusChanged FINAL)
    Q_PROPERTY(bool isZoomed READ isZoomed NOTIFY isZoomedChanged FINAL)
    // What a tap's reload is doing, for the guest: loading, done (for a moment), failed; else empty.
    Q_PROPERTY(QString reloadHint READ reloadHint NOTIFY reloadHintChanged FINAL)

public:
    static inline const QString RELOADING_KEY = QStringLiteral("Label_Webcam_Reloading");
    static inline const QString RELOADED_KEY = QStringLiteral("Label_Webcam_Reloaded");
    static inline const QString RELOAD_FAILED_KEY = QStringLiteral("Label_Webcam_ReloadFailed");
    // How long the word that a reload is done stays.
    static constexpr int RELOADED_HINT_MS = 2000;

    explicit GalleryControlItemRenderer(QQuickItem* parent = nullptr);
    ~GalleryControlItemRenderer() override;

    QVariant item() const { return _Item; }
    void setItem(const QVariant& item);
    GalleryControl* gallery() const { return _Gallery; }
    void setGallery(GalleryControl* gallery);
    int imageStatus() const;
    bool hasImage() const;
    // What a tap does: a picture that asks for it is loaded again from the server.
    Q_INVOKABLE void activate();
    bool isZoomed() const { return _ZoomView->isZoomed(); }
    QString reloadHint() const { return _ReloadHint; }

    Core::ZoomView* ZoomView() const { return _ZoomView; }
    ImageControlBitmap* Image() const { return _Image; }
    bool ReloadOnClickEnabled() const { return _ReloadOnClickEnabled; }

signals:
    void itemChanged();
    void galleryChanged();
    void imageStatusChanged();
    void isZoomedChanged();
    void reloadHintChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnZoomChanged();
    void OnImageLoaded();
    void SetReloadHint(const QString& key);

    QVariant _Item;
    QPointer<GalleryControl> _Gallery;
    Core::ZoomView* _ZoomView;
    ImageControlBitmap* _Image;
    bool _ReloadOnClickEnabled = false;
    bool _WasZoomed = false;
    bool _Reloading = false;
    QString _ReloadHint;
    QTimer* _HintTimer;
};

} // namespace Tavlo::Viewer
