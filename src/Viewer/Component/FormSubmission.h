#pragma once
// FormSubmission: one form's data on its way to the service. While an answer is awaited a second
// submission sends nothing, so a double tap never enters the same data twice; the outcome reaches
// the form only while it still exists. In preview mode nothing is sent and nothing is awaited.
#include "Util/Xml.h"
#include "Viewer/Interface/IContentEventHandler.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace Tavlo::Viewer {

class FormSubmission
{
public:
    // `changed` runs whenever InFlight changes (the form announces it to its skin).
    explicit FormSubmission(QObject* form, std::function<void()> changed = {})
        : _Form(form), _Changed(std::move(changed))
    {
    }

    bool InFlight() const { return _InFlight; }
    // Hands the data to the handler unless a submission is under way; false when nothing was sent.
    bool Submit(IContentEventHandler* handler, const Util::XmlElement& data, std::function<void(bool)> outcome);
    // The form is left: an answer that still comes is dropped.
    void Forget();

private:
    void SetInFlight(bool on);

    QPointer<QObject> _Form;
    std::function<void()> _Changed;
    bool _InFlight = false;
    int _Generation = 0;
};

} // namespace Tavlo::Viewer
