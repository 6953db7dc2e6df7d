/*
 * Offers the sharing channels below a content and starts the one the guest taps. SetShareContent
 * stores the common title and description; onCreationComplete then switches off channels the
 * settings do not support and gives each remaining one its own copy of the data. The click
 * handlers use those copies: Facebook and Twitter open a posting screen as a sub-content, email
 * opens a mailto address. In preview mode a click only raises an event.
 */
#include "ShareBarControl.h"

#include "BL/AppSettingManager.h"
#include "BL/AppStringTableManager.h"
#include "Core/Platform/Services.h"
#include "Core/SorviApplication.h"
#include "Util/GlobalSettings.h"
#include "Util/ServiceImageData.h"
#include "Util/Trace.h"
#include "Viewer/Component/MessageBox.h"

namespace Tavlo::Viewer {

ShareBarControl::ShareBarControl(QQuickItem* parent) : ContentControl(parent)
{
    // The bar keeps its own height below the content instead of taking a screen of its own.
    SetFitHeightToContainer(false);
}

// Has to run before onCreationComplete, which copies the title and description once; later changes
// do not reach the channels' copies. Head, link and picture stay empty here, as they come from the
// settings.
void ShareBarControl::SetShareContent(const ShareContent& content)
{
    CommunFeatPostData data;
    data.Title = content.Title;
    data.Description = content.Description;
    SetPostData(data);
    SetFacebookEnabled(content.FacebookEnabled);
    SetTwitterEnabled(content.TwitterEnabled);
    SetEmailEnabled(content.EmailEnabled);
}

void ShareBarControl::SetFacebookEnabled(bool on)
{
    // An unchanged value emits nothing, so channelsChanged stands for a real change.
    if (_IsFacebookEnabled == on) return;
    _IsFacebookEnabled = on;
    emit channelsChanged();
}

void ShareBarControl::SetTwitterEnabled(bool on)
{
    if (_IsTwitterEnabled == on) return;
    _IsTwitterEnabled = on;
    emit channelsChanged();
}

void ShareBarControl::SetEmailEnabled(bool on)
{
    if (_IsEmailEnabled == on) return;
    _IsEmailEnabled = on;
    emit channelsChanged();
}

void ShareBarControl::onCreationComplete()
{
    ContentControl::onCreationComplete();
    const BL::AppSettingManager& settings = BL::AppSettingManager::Instance();
    // The settings can only switch a channel off, never on. This comes before the copies below, so
    // a channel switched off here gets no data and its click handler does nothing outside preview
    // mode.
    if (!settings.isFacebookValid()) SetFacebookEnabled(false);
    if (!settings.isTwitterValid()) SetTwitterEnabled(false);
    if (!settings.isEmailValid()) SetEmailEnabled(false);

    // Starts from fresh data and leaves the picture empty; only Facebook fills it in afterwards.
    const auto copy = [this](const QString& head, const QString& link) {
        CommunFeatPostData data;
        data.Title = _PostData.Title;
        data.Description = _PostData.Description;
        data.Head = head;
        data.Link = link;
        return data;
    };
    if (_IsFacebookEnabled) {
        CommunFeatPostData data = copy(settings.facebookTitle(), settings.facebookWebsite());
        const auto icon = Util::ServiceImageData::Deserialize(settings.facebookIcon());
        // Without a readable icon reference the picture stays empty and the post data is still
        // made.
        if (icon) data.Picture = settings.GetImageURL(icon, FacebookPictureSize, FacebookPictureSize);
        _PostDataFacebook = data;
    }
    if (_IsTwitterEnabled) _PostDataTwitter = copy(settings.twitterTitle(), settings.twitterWebsite());
    if (_IsEmailEnabled) _PostDataEmail = copy(settings.emailTitle(), settings.emailWebsite());
}

void ShareBarControl::RaisePreviewEvent(const QString& type)
{
    // The viewer can run without an application object; the event is then dropped.
    if (Core::SorviApplication::HasInstance()) Core::SorviApplication::instance()->RaisePreviewEvent(type);
}

void ShareBarControl::OpenPostingScreen(const char* elementName,
                                        const std::optional<CommunFeatPostData>& data)
{
    // No data means the channel was off when the copies were made.
    if (!data || !ContentEventHandler()) return;
    Util::XmlElement subContent = Util::XmlElement::Create("CommunFeat");
    // The result is nested as "CommunFeat", then the channel's element, then the post data; the
    // channel's element name is what tells the two posting screens apart.
    subContent.AppendChild(elementName).AppendCopy(data->CreateXML());
    ContentEventHandler()->SubContentSelected(subContent);
}

void ShareBarControl::HandleFacebookClick()
{
    // Tested before the data, so a preview click is reported even for a channel that has none.
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) return RaisePreviewEvent(PREVIEW_NO_FACEBOOK);
    OpenPostingScreen("Facebook", _PostDataFacebook);
}

void ShareBarControl::HandleTwitterClick()
{
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) return RaisePreviewEvent(PREVIEW_NO_TWITTER);
    OpenPostingScreen("Twitter", _PostDataTwitter);
}

void ShareBarControl::HandleEmailClick()
{
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) return RaisePreviewEvent(PREVIEW_NO_EMAIL);
    // Email does not go through OpenPostingScreen and needs its own check before the data is
    // dereferenced below.
    if (!_PostDataEmail) return;
    // A device without a mail program takes nothing: the guest is told so.
    if (Core::Platform::Services::Instance().UrlOpener().Open(_PostDataEmail->ToMailtoUrl())) return;
    (new MessageBox)
        ->Show(BL::AppStringTableManager::Instance().ReadNonBlank(NO_MAIL_PROGRAM_KEY),
               MessageBox::BUTTON_OK);
}

} // namespace Tavlo::Viewer
