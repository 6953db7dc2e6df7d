/*
 * Builds the table that ties each content element name to its control. Each row goes through one
 * helper, which turns a control type and a name into a factory, a skin list and a vocabulary
 * pointer, so a type and its element are paired in a single place. The table is made on the first
 * call and handed out as a read-only view, and later callers see the same rows in the same order.
 */
#include "Viewer/ControlDescriptors.h"

#include "Viewer/Controls/Contact/ContactControl.h"
#include "Viewer/Controls/Contact/EmailAddressControl.h"
#include "Viewer/Controls/Contact/PhoneNumberControl.h"
#include "Viewer/Controls/Forms/CouponDetailControl.h"
#include "Viewer/Controls/Forms/CouponListButtonControl.h"
#include "Viewer/Controls/Forms/NewsletterControl.h"
#include "Viewer/Controls/Forms/SweepstakeControl.h"
#include "Viewer/Controls/Gallery/GalleryControl.h"
#include "Viewer/Controls/Gallery/WebcamGalleryControl.h"
#include "Viewer/Controls/Image/ImageControl.h"
#include "Viewer/Controls/Map/GeoListButtonControl.h"
#include "Viewer/Controls/Map/MapButtonControl.h"
#include "Viewer/Controls/Map/MapControl.h"
#include "Viewer/Controls/Menu/LinkButtonControl.h"
#include "Viewer/Controls/Menu/MenuButtonControl.h"
#include "Viewer/Controls/Menu/TextMenuButtonControl.h"
#include "Viewer/Controls/Quiz/QuizControl.h"
#include "Viewer/Controls/RSS/RSSControl.h"
#include "Viewer/Controls/Share/FacebookControl.h"
#include "Viewer/Controls/Share/ShareBarControl.h"
#include "Viewer/Controls/Share/TwitterControl.h"
#include "Viewer/Controls/Text/TextControl.h"
#include "Viewer/Controls/TitleBar/TitleBarControl.h"
#include "Viewer/Controls/Weather/WeatherControl.h"
#include "Viewer/Controls/Web/WebControl.h"

#include <vector>

namespace Tavlo::Viewer {

namespace {

// The control type is given explicitly and the element name is independent of it: ShareBarControl
// is filed under "CommunFeat". A wrong pairing therefore still compiles. The name has to be
// Latin-1, since it is converted as such.
template <typename T> ControlDescriptor Describe(const char* element, QStringList preloadedSkins = {})
{
    const QString name = QString::fromLatin1(element);
    // The values fill ControlDescriptor by position, so their order must follow its fields. The
    // factory captures nothing and returns a new control without a parent on each call, which
    // leaves ownership to the caller. For "Map" this gives the name, a MapControl factory, an
    // empty skin list and the vocabulary's result for "Map".
    return {name, [] { return new T(); }, std::move(preloadedSkins),
            ServiceAccess::Vocabulary::FindElement(name)};
}

} // namespace

std::span<const ControlDescriptor> ControlDescriptors()
{
    // A local static is initialised once, even when threads race for the first call. The vector is
    // const and lives until the program ends, so the returned span and references to its rows stay
    // valid. Rows with skins come first because their order is the loading order.
    static const std::vector<ControlDescriptor> all{
        Describe<TitleBarControl>(
            "TitleBar", {u"TitleBarControlSkin"_qs, u"TitleBarButtonSkin"_qs, u"IconButtonSkin"_qs}),
        Describe<TextControl>("Text", {u"TextControlSkin"_qs, u"TextComponentSkin"_qs}),
        Describe<MenuButtonControl>("MenuButton", {u"MenuButtonControlSkin"_qs, u"MenuButtonSkin"_qs}),
        Describe<TextMenuButtonControl>("TextMenuButton",
                                        {u"TextMenuButtonControlSkin"_qs, u"TextMenuButtonSkin"_qs}),
        Describe<ImageControl>("Image",
                               {u"ImageControlSkin"_qs, u"AnimatedImageControlSkin"_qs, u"WebLinkSkin"_qs}),
        // The share bar, placed by the builder after the controls when a content shares.
        Describe<ShareBarControl>("CommunFeat"),
        Describe<ContactControl>("Contact"),
        Describe<CouponDetailControl>("CouponDetail"),
        Describe<CouponListButtonControl>("CouponListButton"),
        Describe<EmailAddressControl>("EmailAddress"),
        Describe<FacebookControl>("Facebook"),
        Describe<GalleryControl>("Gallery"),
        Describe<GeoListButtonControl>("GeoListButton"),
        Describe<LinkButtonControl>("LinkButton"),
        Describe<MapButtonControl>("MapButton"),
        Describe<MapControl>("Map"),
        Describe<NewsletterControl>("Newsletter"),
        Describe<PhoneNumberControl>("PhoneNumber"),
        Describe<QuizControl>("Quiz"),
        Describe<RSSControl>("RSS"),
        Describe<SweepstakeControl>("Sweepstake"),
        Describe<TwitterControl>("Twitter"),
        Describe<WeatherControl>("Weather"),
        Describe<WebcamGalleryControl>("WebcamGallery"),
        Describe<WebControl>("Web"),
    };
    return all;
}

} // namespace Tavlo::Viewer
