#pragma once
// AnimatedImageControl: pictures one after another, each for an interval, dissolving into the next
// over a second. A picture is fetched when its turn first comes and kept for later rounds; after a
// change at most two pictures stay in the group (the new one and the one fading out). The interval
// is counted from the end of each change. While hidden or out of the window it stands still (a
// running change is finished at once) and counts a whole interval again once shown. Unloading
// stops it for good.
#include "Viewer/Component/ContentControl.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QTimer;
class QPropertyAnimation;

namespace Tavlo::Viewer {

class ImageControl;

class AnimatedImageControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imagesString READ ImagesString WRITE SetImagesString NOTIFY imagesStringChanged FINAL)
    Q_PROPERTY(double animationInterval READ AnimationInterval WRITE SetAnimationInterval NOTIFY
                   animationIntervalChanged FINAL)

public:
    static constexpr int DefaultInterval = 6000;
    static constexpr int FadeDuration = 1000;

    explicit AnimatedImageControl(QQuickItem* parent = nullptr);

    // References in their text form joined by ";", one picture each, in order.
    void SetImagesString(const QString& images);
    QString ImagesString() const { return _ImagesString; }
    double AnimationInterval() const { return _TimerInterval; }
    // Values that are not a positive number of milliseconds are ignored.
    void SetAnimationInterval(double ms);

    void ResumeControl() override;
    void UnloadControl() override;

    // The timer's handler: stop, show the next picture, start again.
    Q_INVOKABLE void onTick();

    const QList<ImageControl*>& ImageControls() const { return _ImageControls; }
    QQuickItem* ImageGroup() const { return _GrpImage; }
    int Index() const { return _Index; }
    QTimer* Timer() const { return _Timer; }
    QPropertyAnimation* Fade() const { return _Fade; }

signals:
    void animationIntervalChanged();
    void imagesStringChanged();

protected:
    void InitializeControl() override;
    QStringList requiredSkinParts() const override;
    void partAdded(const QString& name, QQuickItem* part) override;
    void onCreationComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool IsShown() const { return isVisible() && window(); }
    void FollowShown();
    void AppendImage(const QString& reference);
    void ClearImages();
    void Initialize();
    void StartTimer();
    void AddNextImage();
    void ShowImage();
    void FadeOut(QQuickItem* item);
    void LayoutImages();

    QString _ImagesString;
    QPointer<QQuickItem> _GrpImage;
    QList<ImageControl*> _ImageControls;
    int _Index = -1;
    bool _IsCreationComplete = false;
    bool _IsInitialized = false;
    QTimer* _Timer = nullptr;
    double _TimerInterval = DefaultInterval;
    QPropertyAnimation* _Fade = nullptr;
};

} // namespace Tavlo::Viewer
