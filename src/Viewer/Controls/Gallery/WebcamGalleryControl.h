#pragma once
#include "GalleryControl.h"

namespace Tavlo::Viewer {

// The same gallery; a tap on a picture loads it again from the server (a webcam's picture).
class WebcamGalleryControl : public Tavlo::Viewer::GalleryControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")

public:
    explicit WebcamGalleryControl(QQuickItem* parent = nullptr);

protected:
    QString skinClassName() const override { return QStringLiteral("GalleryControlSkin"); }
};

} // namespace Tavlo::Viewer
