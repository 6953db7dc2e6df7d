/*
 * Turns on the flag that InitializeControl later writes into each item.
 */
#include "WebcamGalleryControl.h"

namespace Tavlo::Viewer {

WebcamGalleryControl::WebcamGalleryControl(QQuickItem* parent) : GalleryControl(parent)
{
    _ReloadOnClickEnabled = true;
}

} // namespace Tavlo::Viewer
