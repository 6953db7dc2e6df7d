#pragma once
// The iOS build: as Android, with the "stretch" splash mode, its own splash class and content
// always drawn at 1.5.
#include "ViewerApp.h"

namespace Tavlo::App {

class Main_IPhone : public ViewerApp
{
    Q_OBJECT
public:
    explicit Main_IPhone(QQuickItem* parent = nullptr);
    double viewerScaleFactor() const override { return 1.5; }

protected:
    void InitializeAppParameters() override;
};

} // namespace Tavlo::App
