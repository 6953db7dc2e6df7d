/*
 * Turns the image children of a gallery's XML element into rows of a list model and keeps the set
 * of pages whose picture is zoomed in. InitializeControl fills the model, UnloadControl copies the
 * rows aside and empties it, and ResumeControl puts them back. The strip counts as locked exactly
 * while the set of zoomed pages is not empty, and the change signal goes out when that answer
 * flips.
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
    // A text such as "/pics/a.png" parses as a valid relative address, so the host and scheme are
    // tested as well.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}
} // namespace

GalleryControl::GalleryControl(QQuickItem* parent)
    : ContentControl(parent), _Model(new GalleryItemModel(this))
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

std::optional<std::vector<GalleryItemModel::Item>> GalleryControl::BuildItems(const Util::XmlElement& element)
{
    // No result and an empty list differ: without an "Image" child InitializeControl leaves the
    // model alone, while children that are all skipped still give a list and set _HasItems.
    if (element.IsNull() || element.FirstChild("Image").IsNull()) return std::nullopt;
    std::vector<GalleryItemModel::Item> items;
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
        items.push_back({url, trusted});
    }
    return items;
}

QVariantList GalleryControl::dataProvider() const
{
    QVariantList list;
    list.reserve(_Model->rowCount());
    for (int row = 0; row < _Model->rowCount(); ++row)
        list.append(_Model->ItemAt(row));
    return list;
}

void GalleryControl::InitializeControl()
{
    Unlock();
    auto items = BuildItems(ContentElement());
    if (!items) return;
    _HasItems = true;
    _Model->SetItems(std::move(*items), _ReloadOnClickEnabled);
    emit dataProviderChanged();
}

void GalleryControl::SetRendererZoomed(QObject* renderer, bool zoomed)
{
    // Comparing before and after keeps the signal to real flips: when one of two zoomed pages
    // zooms out, the strip stays locked and nothing is emitted.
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
    if (_CachedItems) _Model->SetItems(std::move(*_CachedItems), _ReloadOnClickEnabled);
    _CachedItems.reset();
    emit dataProviderChanged();
    Unlock();
}

void GalleryControl::UnloadControl()
{
    // The renderers and their pictures go while the screen is not shown.
    if (!_CachedItems && _Model->rowCount() > 0) {
        // Copied before the model is emptied. A second unload finds the cache filled and so cannot
        // overwrite it with an empty list.
        _CachedItems = _Model->Items();
        _Model->SetItems({}, _ReloadOnClickEnabled);
    }
    emit dataProviderChanged();
    Unlock();
}

} // namespace Tavlo::Viewer
