#pragma once
// ControlDescriptors: the app's controls, one row each: the content element a control shows, how it
// is made, the skins loaded ahead while the start content is on its way, and the row of the shared
// vocabulary that says which attributes and children the element takes. The builder files the
// controls from here, the preloader takes their skins, and the service's check reads the same
// vocabulary rows; how a control is walked (the crawl) is its NavigationTaps().
//
// A new control: its folder below Controls/ (class, skin), one line in ControlDescriptors.cpp and
// its element's row in ServiceAccess/Vocabulary.
#include "ServiceAccess/Vocabulary/Vocabulary.h"
#include "Viewer/ContentViewBuilder.h"

#include <QStringList>
#include <span>

namespace Tavlo::Viewer {

struct ControlDescriptor
{
    QString element; // the content element; the builder looks the control up as element + "Control"
    ContentViewBuilder::ControlFactory create;
    QStringList preloadedSkins; // loaded ahead, in this order; empty: made when a screen first needs it
    const ServiceAccess::Vocabulary::Element* vocabulary;
};

// In preload order first (the skins the start content needs), then by element.
std::span<const ControlDescriptor> ControlDescriptors();

} // namespace Tavlo::Viewer
