#pragma once
// TitleBarControl: the bar at the top of every screen, built from the content element itself.
// Below the main menu (the content has "parentId") it shows a back button, the title and the icon,
// and a single title image when one is given; on the main menu the title is centred and larger,
// with a single or (when the client switches it on) an animated title image.
#include "Util/ServiceImageData.h"
#include "Viewer/Component/ContentControl.h"

#include <QtQml/qqmlregistration.h>
#include <limits>
#include <optional>

namespace Tavlo::Viewer {

class TitleBarControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged FINAL)
    // References in their text form; empty for none.
    Q_PROPERTY(QString iconData READ iconDataText NOTIFY titleChanged FINAL)
    Q_PROPERTY(QString imageData READ imageDataText NOTIFY titleChanged FINAL)
    Q_PROPERTY(QString imagesString READ imagesString NOTIFY titleChanged FINAL)
    Q_PROPERTY(double animationInterval READ animationInterval NOTIFY titleChanged FINAL)
    Q_PROPERTY(bool hasAnimationInterval READ hasAnimationInterval NOTIFY titleChanged FINAL)

public:
    static constexpr QLatin1StringView IMAGES_SEPARATOR{";"};

    explicit TitleBarControl(QQuickItem* parent = nullptr);

    QString title() const { return _Title; }
    const std::optional<Util::ServiceImageData>& IconData() const { return _IconData; }
    const std::optional<Util::ServiceImageData>& ImageData() const { return _ImageData; }
    QString iconDataText() const { return _IconData ? _IconData->Serialize() : QString(); }
    QString imageDataText() const { return _ImageData ? _ImageData->Serialize() : QString(); }
    QString imagesString() const { return _ImagesString; }
    double animationInterval() const { return _AnimationInterval; }
    bool hasAnimationInterval() const { return !std::isnan(_AnimationInterval); }
    double BackTarget() const { return _ParentContentId; }

    // The back button: raises backButtonClick when there is a parent above 0 to go to.
    Q_INVOKABLE void BackButtonClick();

signals:
    void titleChanged();
    void backButtonClick();

protected:
    void InitializeControl() override;
    QString getCurrentSkinState() const override;

private:
    QString _Title;
    std::optional<Util::ServiceImageData> _IconData;
    std::optional<Util::ServiceImageData> _ImageData;
    QString _ImagesString;
    double _AnimationInterval = std::numeric_limits<double>::quiet_NaN();
    double _ParentContentId = 0;
};

} // namespace Tavlo::Viewer
