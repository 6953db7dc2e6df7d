#pragma once
// DefaultTitleBarControl: the title area of a screen while no "TitleBarControl" is registered. It
// shows the content's title plainly and, below the main menu, a back button to the parent content.
#include "Viewer/Component/ContentControl.h"

namespace Tavlo::Viewer {

class DefaultTitleBarControl : public ContentControl
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged FINAL)
    Q_PROPERTY(bool hasBackButton READ hasBackButton NOTIFY titleChanged FINAL)

public:
    explicit DefaultTitleBarControl(QQuickItem* parent = nullptr);

    QString title() const { return _Title; }
    bool hasBackButton() const { return _ParentContentId > 0; }

    // Called by the skin; announces backButtonClick only when there is a parent to go to.
    Q_INVOKABLE void BackButtonClick();

signals:
    void titleChanged();
    void backButtonClick();

protected:
    void InitializeControl() override;
    QString getCurrentSkinState() const override;

private:
    QString _Title;
    double _ParentContentId = 0;
};

} // namespace Tavlo::Viewer
