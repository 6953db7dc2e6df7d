#pragma once
// IPhoneSplashScreen: the start-up display of the iOS build. Draws its image unscaled: first at the
// top-left corner, then on every later resize with its bottom edge on the stage's bottom edge.
#include "SplashScreenBase.h"

namespace Tavlo::App {

class IPhoneSplashScreen : public SplashScreenBase
{
    Q_OBJECT

public:
    explicit IPhoneSplashScreen(QQuickItem* parent = nullptr);
    ~IPhoneSplashScreen() override;

    static IPhoneSplashScreen* Instance() { return _Instance; }

protected:
    void onStageResize() override;
    void clearInstance() override;

private:
    static inline IPhoneSplashScreen* _Instance = nullptr;
    bool _IsCreated = false;
};

} // namespace Tavlo::App
