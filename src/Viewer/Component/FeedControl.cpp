/*
 * Holds the missing-data text and retry label for the skin, and turns a retry into a new selection
 * of the content id the control already has.
 */
#include "FeedControl.h"

#include "BL/AppStringTableManager.h"
#include "Viewer/Component/MessageBoxButton.h"

#include <cmath>

namespace Tavlo::Viewer {

FeedControl::FeedControl(QQuickItem* parent) : ContentControl(parent)
{
    MessageBoxButton::RegisterQmlTypes(); // the skin's retry button
}

void FeedControl::SetUnavailable(const QString& key)
{
    const auto& strings = BL::AppStringTableManager::Instance();
    _UnavailableText = strings.ReadNonBlank(key);
    _RetryText = strings.ReadNonBlank(RETRY_KEY);
    SetAllowViewChaching(false);
    emit unavailableChanged();
}

void FeedControl::Retry()
{
    IContentEventHandler* handler = ContentEventHandler();
    // A NaN or infinite id makes the retry do nothing, as a missing handler does.
    if (!handler || !std::isfinite(CurrentContentId())) return;
    handler->ContentSelected(CurrentContentId());
}

} // namespace Tavlo::Viewer
