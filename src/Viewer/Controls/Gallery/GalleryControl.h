#pragma once
// GalleryControl: pictures side by side in one horizontal strip, one per page, each zoomable and
// movable in its own zoom view. While any of this gallery's pictures is zoomed in, the strip is
// locked, so the finger moves the picture instead. Leaving the screen releases the pictures; coming
// back from the view cache shows them again, unlocked.
//
// Items come from the "Image" children: the text as a complete address, else the image service's
// address for "id" and "crop" (drawn smoothed); "active" reading exactly "false" skips a child, and
// an address that is not http or https is left out like an empty one. The strip reads them from a
// list model and makes its pages only near the view.
#include "GalleryItemModel.h"
#include "Viewer/Component/ContentControl.h"

#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Tavlo::Viewer {

class GalleryControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    // Each item: {imageSource, reloadOnClick, isTrustedAccess}; empty while none. Made anew on
    // every read: the strip reads items, one row at a time.
    Q_PROPERTY(QVariantList dataProvider READ dataProvider NOTIFY dataProviderChanged FINAL)
    Q_PROPERTY(QAbstractListModel* items READ Items CONSTANT FINAL)
    Q_PROPERTY(bool disableScrolling READ disableScrolling NOTIFY disableScrollingChanged FINAL)

public:
    bool UsesFullWidth() const override { return true; }
    explicit GalleryControl(QQuickItem* parent = nullptr);
    ~GalleryControl() override;

    QVariantList dataProvider() const;
    bool HasDataProvider() const { return _HasItems; }
    GalleryItemModel* Items() const { return _Model; }
    bool disableScrolling() const { return !_ZoomedRenderers.isEmpty(); }
    bool ReloadOnClickEnabled() const { return _ReloadOnClickEnabled; }

    // A renderer of this gallery reports whether its picture is zoomed in (and reports false when
    // it goes away).
    void SetRendererZoomed(QObject* renderer, bool zoomed);

    // The items of a "Gallery" element; none without "Image" children.
    static std::optional<std::vector<GalleryItemModel::Item>> BuildItems(const Util::XmlElement& element);

    void ResumeControl() override;
    void UnloadControl() override;

signals:
    void dataProviderChanged();
    void disableScrollingChanged();

protected:
    void InitializeControl() override;
    bool _ReloadOnClickEnabled = false;

private:
    void Unlock();

    GalleryItemModel* _Model;
    bool _HasItems = false;
    // The items while the screen is not shown.
    std::optional<std::vector<GalleryItemModel::Item>> _CachedItems;
    QSet<QObject*> _ZoomedRenderers;
};

} // namespace Tavlo::Viewer
