/*
 * Turns the content element into a list of picture items for the skin and keeps the set of
 * renderers whose picture is zoomed in, from which the strip's lock follows. InitializeControl
 * fills the list, UnloadControl parks it in a second optional, and ResumeControl moves it back.
 * Each of these three also empties the zoomed set.
 */
#include "GalleryControl.h"

#include "BL/AppSettingManager.h"
#include "Util/ServiceImageData.h"
#include "Util/StringUtil.h"

#include <QUrl>

namespace Tavlo::Viewer {

namespace {
bool IsWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}
} // namespace

GalleryControl::GalleryControl(QQuickItem* parent) : ContentControl(parent)
{
    SetFitHeightToContainer(true);
    SetAllowVerticalScroll(false);
    SetAllowAutoOrientation(true);
    SetAllowBackgroundImage(false);
}

GalleryControl::~GalleryControl()
{
    // The pages go first, while they can still tell this gallery that they are gone.
    delete skin();
}

std::optional<QVariantList> GalleryControl::BuildItems(const Util::XmlElement& element, bool reloadOnClick)
{
    // Without an "Image" child the result is nullopt and InitializeControl keeps the items it has;
    // if all children are skipped, the result is an empty list, which replaces them.
    if (element.IsNull() || element.FirstChild("Image").IsNull()) return std::nullopt;
    QVariantList items;
    for (const Util::XmlElement& image : element.Children()) {
        if (image.Name() != u"Image") continue;
        if (image.HasAttribute("active") && image.Attribute("active") == u"false") continue;
        QString url = OwnText(image).trimmed();
        bool trusted = false;
        if (url.isEmpty()) {
            url = BL::AppSettingManager::Instance().GetImageURL(
                Util::ServiceImageData::GetServiceImageDataFromImageXML(image));
            trusted = true;
        }
        if (!IsWebAddress(url)) continue;
        items.append(QVariantMap{{QStringLiteral("imageSource"), url},
                                 {QStringLiteral("reloadOnClick"), reloadOnClick},
                                 {QStringLiteral("isTrustedAccess"), trusted}});
    }
    return items;
}

void GalleryControl::InitializeControl()
{
    Unlock();
    auto items = BuildItems(ContentElement(), _ReloadOnClickEnabled);
    if (!items) return;
    _DataProvider = std::move(items);
    emit dataProviderChanged();
}

void GalleryControl::SetRendererZoomed(QObject* renderer, bool zoomed)
{
    // Only a flip of the lock is signalled: a second zoomed page takes the set from one entry to
    // two in silence, and removing the last entry unlocks.
    const bool was = disableScrolling();
    if (zoomed)
        _ZoomedRenderers.insert(renderer);
    else
        _ZoomedRenderers.remove(renderer);
    if (was != disableScrolling()) emit disableScrollingChanged();
}

void GalleryControl::Unlock()
{
    if (_ZoomedRenderers.isEmpty()) return;
    _ZoomedRenderers.clear();
    emit disableScrollingChanged();
}

void GalleryControl::ResumeControl()
{
    if (_CachedDataProvider) _DataProvider = std::move(_CachedDataProvider);
    // An optional still holds a value after being moved from, so it must be reset to read as
    // empty.
    _CachedDataProvider.reset();
    emit dataProviderChanged();
    Unlock();
}

// A second unload in a row finds no items to park and leaves the parked ones alone.
void GalleryControl::UnloadControl()
{
    // The renderers and their pictures go while the screen is not shown.
    if (_DataProvider) _CachedDataProvider = std::move(_DataProvider);
    _DataProvider.reset();
    emit dataProviderChanged();
    Unlock();
}

} // namespace Tavlo::Viewer
