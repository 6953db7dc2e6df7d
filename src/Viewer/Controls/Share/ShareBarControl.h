#pragma once
// ShareBarControl: the row of share buttons (Facebook, Twitter, e-mail) the builder puts below the
// controls of a screen that asks for sharing. A channel the app settings switch off, or whose keys
// are missing, is never offered. Facebook and Twitter open a posting screen as a sub-content; e-mail
// hands a prepared message to the mail program. Created by its element name "CommunFeat" it has no
// channel and shows nothing.
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Data/CommunFeatPostData.h"
#include "Viewer/Interface/IShareBar.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace Tavlo::Viewer {

class ShareBarControl : public Tavlo::Viewer::ContentControl, public IShareBar
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view builder")
    Q_PROPERTY(bool isFacebookEnabled READ isFacebookEnabled NOTIFY channelsChanged FINAL)
    Q_PROPERTY(bool isTwitterEnabled READ isTwitterEnabled NOTIFY channelsChanged FINAL)
    Q_PROPERTY(bool isEmailEnabled READ isEmailEnabled NOTIFY channelsChanged FINAL)

public:
    // The events raised on the application object in preview mode, for the host of a preview.
    static inline const QString PREVIEW_NO_FACEBOOK = QStringLiteral("previewNoFacebookSupport");
    static inline const QString PREVIEW_NO_TWITTER = QStringLiteral("previewNoTwitterSupport");
    static inline const QString PREVIEW_NO_EMAIL = QStringLiteral("previewNoEmailSupport");
    static constexpr int FacebookPictureSize = 70;
    // Said when the device has no mail program to take the message.
    static inline const QString NO_MAIL_PROGRAM_KEY = QStringLiteral("Label_Share_NoMailProgram");

    explicit ShareBarControl(QQuickItem* parent = nullptr);

    void SetShareContent(const ShareContent& content) override;
    void SetFacebookEnabled(bool on);
    void SetTwitterEnabled(bool on);
    void SetEmailEnabled(bool on);
    void SetPostData(const CommunFeatPostData& data) { _PostData = data; }

    bool isFacebookEnabled() const { return _IsFacebookEnabled; }
    bool isTwitterEnabled() const { return _IsTwitterEnabled; }
    bool isEmailEnabled() const { return _IsEmailEnabled; }
    // The per-channel copies; none for a channel that is off.
    const std::optional<CommunFeatPostData>& PostDataFacebook() const { return _PostDataFacebook; }
    const std::optional<CommunFeatPostData>& PostDataTwitter() const { return _PostDataTwitter; }
    const std::optional<CommunFeatPostData>& PostDataEmail() const { return _PostDataEmail; }

    Q_INVOKABLE void HandleFacebookClick();
    Q_INVOKABLE void HandleTwitterClick();
    Q_INVOKABLE void HandleEmailClick();

signals:
    void channelsChanged();

protected:
    void onCreationComplete() override;

private:
    void OpenPostingScreen(const char* elementName, const std::optional<CommunFeatPostData>& data);
    void RaisePreviewEvent(const QString& type);

    bool _IsFacebookEnabled = false;
    bool _IsTwitterEnabled = false;
    bool _IsEmailEnabled = false;
    CommunFeatPostData _PostData;
    std::optional<CommunFeatPostData> _PostDataFacebook;
    std::optional<CommunFeatPostData> _PostDataTwitter;
    std::optional<CommunFeatPostData> _PostDataEmail;
};

} // namespace Tavlo::Viewer
