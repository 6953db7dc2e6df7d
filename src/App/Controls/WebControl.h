#pragma once
// WebControl (application): a "Web" element as a page inside the app. A navigation bar (back,
// forward, open in browser, a loading indicator) sits at the top of the control and the native web
// view (Core/Platform/INativeWebView.h) covers the rest of it. A page that fails to load shows an
// error panel with a retry button instead.
//
// The view follows the control: its rectangle is the control's scene rectangle below the bar,
// again after every resize or move, so it never covers the title bar or leaves a gap; it is hidden
// while the control is hidden and while any pop-up is open (the loading box, a fault dialog), which
// it would otherwise cover. The application registers this class in place of the viewer's fallback.
#include "Viewer/Component/ContentControl.h"

#include "Core/Platform/INativeWebView.h"

#include <QPointer>

namespace Tavlo::App {

class WebControl : public Viewer::ContentControl
{
    Q_OBJECT
    Q_PROPERTY(QString webURL READ webURL NOTIFY webURLChanged FINAL)
    Q_PROPERTY(bool showLoading READ showLoading NOTIFY showLoadingChanged FINAL)
    Q_PROPERTY(double navigationBarHeight READ navigationBarHeight CONSTANT FINAL)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY historyChanged FINAL)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY historyChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText CONSTANT FINAL)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT FINAL)

public:
    static constexpr QLatin1StringView URL_ELEMENT{"URL"};
    static inline const QString STATE_WEBVIEW = QStringLiteral("webview");
    static inline const QString STATE_ERROR = QStringLiteral("error");

    explicit WebControl(QQuickItem* parent = nullptr);
    ~WebControl() override;

    QString webURL() const { return _WebURL; }
    bool showLoading() const { return _ShowLoading; }
    double navigationBarHeight() const { return 45; }
    bool canGoBack() const;
    bool canGoForward() const;
    // The error panel's texts, from the string table.
    QString errorText() const;
    QString retryLabel() const;
    Core::Platform::INativeWebView* WebView() const { return _WebView; }

    // Opens a new web view for webURL (also the error panel's retry).
    Q_INVOKABLE void InitWebView();
    Q_INVOKABLE void HandleClickBack();
    Q_INVOKABLE void HandleClickForth();
    // Opens webURL outside the app; nothing without an address.
    Q_INVOKABLE void HandleClickBrowser();

    // Steps back in the page's history while it has one.
    bool BackKeyPressed() override;
    void UnloadControl() override;
    void ResumeControl() override;

signals:
    void webURLChanged();
    void showLoadingChanged();
    // The page in the view has been drawn whole (Core::Platform::INativeWebView::pageDrawn).
    void pageDrawn();
    void historyChanged();

protected:
    void InitializeControl() override;
    QString getCurrentSkinState() const override { return _CurrentState; }
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void Start();
    void ReleaseWebView();
    void SetState(const QString& state);
    void SetWebURL(const QString& url);
    void SetShowLoading(bool on);
    void UpdateViewport();
    void UpdateVisibility();

    QString _WebURL;
    bool _ShowLoading = true;
    QString _CurrentState = STATE_WEBVIEW;
    bool _IsAddedToStage = false;
    bool _IsInitialized = false;
    QPointer<Core::Platform::INativeWebView> _WebView;
    QMetaObject::Connection _FrameConnection;
};

} // namespace Tavlo::App
