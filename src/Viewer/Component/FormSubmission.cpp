/*
 * Every submission gets a number, and an answer counts only while that number is still the current
 * one.
 */
#include "FormSubmission.h"

#include "Util/GlobalSettings.h"

namespace Tavlo::Viewer {

bool FormSubmission::Submit(IContentEventHandler* handler, const Util::XmlElement& data,
                            std::function<void(bool)> outcome)
{
    if (_InFlight || !handler) return false;
    if (Util::GlobalSettings::ViewerRunsInPreviewMode) {
        handler->DataSubmitted(data, {}); // drops it; no answer will come
        return true;
    }
    // Set before the call, so an answer given inside DataSubmitted itself finds the flag up and
    // clears it.
    SetInFlight(true);
    const int generation = ++_Generation;
    QPointer<QObject> form = _Form;
    handler->DataSubmitted(data, [this, form, generation, outcome](bool accepted) {
        // With the form gone, _Generation is not even read. Forget after submission 1 makes it 2,
        // so answer 1 is dropped.
        if (!form || generation != _Generation) return;
        SetInFlight(false);
        if (outcome) outcome(accepted);
    });
    return true;
}

void FormSubmission::Forget()
{
    ++_Generation;
    SetInFlight(false);
}

void FormSubmission::SetInFlight(bool on)
{
    if (_InFlight == on) return;
    _InFlight = on;
    if (_Changed) _Changed();
}

} // namespace Tavlo::Viewer
