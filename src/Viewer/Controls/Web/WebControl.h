#pragma once
// WebControl (viewer): the fallback for a "Web" element in hosts that register no web view of their
// own. It shows the page's address as a link and never opens a page itself.
#include "Viewer/Component/ContentControl.h"

namespace Tavlo::Viewer {

class WebControl : public Tavlo::Viewer::ContentControl
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString webURL READ webURL NOTIFY webURLChanged FINAL)
    // The line above the link: the client's "Label_Web_Fallback", else the built-in one.
    Q_PROPERTY(QString infoText READ infoText CONSTANT FINAL)

public:
    static constexpr QLatin1StringView URL_ELEMENT{"URL"};
    static constexpr QLatin1StringView INFO_TEXT_KEY{"Label_Web_Fallback"};

    explicit WebControl(QQuickItem* parent = nullptr);
    bool UsesFullWidth() const override { return true; }

    QString webURL() const { return _WebURL; }
    QString infoText() const;

signals:
    void webURLChanged();

protected:
    void InitializeControl() override;

private:
    QString _WebURL;
};

} // namespace Tavlo::Viewer
