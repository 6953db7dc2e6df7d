#include "Controller.h"

#include "ServiceAccess/Event/TransferFaultEvent.h"
#include "ServiceAccess/Service/DataService.h"
#include "ServiceAccess/Transfer/ErrorResponse.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/GlobalSettings.h"
#include "Util/Trace.h"
#include "Util/Transport.h"

#include <exception>

namespace Tavlo::BL {

using namespace Tavlo::ServiceAccess;

namespace {
std::unique_ptr<Controller>& instance()
{
    static std::unique_ptr<Controller> s;
    return s;
}
} // namespace

Controller& Controller::Instance()
{
    if (!instance()) instance().reset(new Controller());
    return *instance();
}

void Controller::ResetForTest()
{
    instance().reset();
    DataService::ResetForTest();
}

Controller::Controller()
{
    EnsureConnected();
}

Controller::~Controller() = default;

void Controller::EnsureConnected()
{
    DataService& service = DataService::Instance();
    if (_Service == &service) return;
    _Service = &service;
    connect(&service, &DataService::serviceResponse, this, &Controller::OnServiceResponse);
    connect(&service, &DataService::serviceFault, this, &Controller::FaultHandler);
}

void Controller::InitializeRequest()
{
    Util::Trace::Write(QStringLiteral("Controller:InitializeRequest"));
    _CallbackList = {};
    _OutcomeIds = {};
    _RequiredIds = {};
    _RequestList = {};
    if (_Credentials) _RequestList.Append(_Credentials);
}

void Controller::AddRequest(TransferDataPtr record, TransferCallback callback)
{
    if (!record) return;
    Util::Trace::Write(QStringLiteral("Controller:AddRequest: ") + record->QualifiedClassName());
    _RequestList.Append(record);
    const double id = _RequestList.Count();
    record->SetRequestId(id);
    if (callback) _CallbackList.insert(id, std::move(callback));
}

void Controller::AddRequiredRequest(TransferDataPtr record, TransferCallback callback)
{
    if (!record) return;
    AddRequest(record, std::move(callback));
    _RequiredIds.insert(record->RequestId());
}

void Controller::SendRequest(TransferDataPtr record, TransferCallback callback)
{
    InitializeRequest();
    AddRequest(std::move(record), std::move(callback));
    SendRequests();
}

void Controller::SendRequiredRequest(TransferDataPtr record, TransferCallback callback)
{
    InitializeRequest();
    AddRequiredRequest(std::move(record), std::move(callback));
    SendRequests();
}

void Controller::SendRequestWithOutcome(TransferDataPtr record, TransferCallback callback)
{
    InitializeRequest();
    AddRequest(record, std::move(callback));
    if (record) _OutcomeIds.insert(record->RequestId());
    SendRequests();
}

void Controller::SendRequests()
{
    if (_RequestList.Count() == 0) return;
    if (_RequestList.Count() == 1 && _RequestList.At(0) == _Credentials) return;
    EnsureConnected();
    try {
        DataService::Instance().ProcessXmlRequest(_RequestList.ToUtf8());
    } catch (const std::exception& e) {
        // Refused while another batch is in flight: that batch and its callbacks stay in charge.
        Util::Trace::Write(QStringLiteral("Controller:SendRequests: ") + QString::fromUtf8(e.what()));
        _RequestList = _SentList;
        _CallbackList = _SentCallbacks;
        _OutcomeIds = _SentOutcomeIds;
        _RequiredIds = _SentRequiredIds;
        return;
    }
    _SentList = _RequestList;
    _SentCallbacks = _CallbackList;
    _SentOutcomeIds = _OutcomeIds;
    _SentRequiredIds = _RequiredIds;
    emit requestSent();
}

bool Controller::CancelRequests()
{
    if (!DataService::Instance().CancelRequest()) return false;
    _SentList = {};
    _SentCallbacks = {};
    _SentOutcomeIds = {};
    InitializeRequest();
    return true;
}

QString Controller::FailureCode(const QString& message) const
{
    if (Util::GlobalSettings::DebugEnabled && !message.isEmpty()) return message;
    return TransferFaultEvent::SERVICE_ERROR;
}

void Controller::FaultHandler(const QString& error)
{
    emit transferFault(FailureCode(error));
}

bool Controller::Deliver(const TransferCallback& callback, const TransferDataPtr& record)
{
    try {
        callback(record);
        return true;
    } catch (const std::exception& e) {
        // A record of the wrong kind: the answer cannot be used, so it counts as a failure.
        const QString message = QString::fromUtf8(e.what());
        Util::Trace::Write(QStringLiteral("Controller: ") + message);
        emit transferFault(FailureCode(message));
    } catch (...) {
        Util::Trace::Write(QStringLiteral("Controller: a callback failed"));
        emit transferFault(FailureCode({}));
    }
    return false;
}

void Controller::OnServiceResponse(const Util::XmlElement& answer)
{
    const TransferDataList records(answer);
    // Copies: a callback may send the next batch, which replaces the routing table.
    const CallbackMap callbacks = _SentCallbacks;
    QSet<double> unanswered = _SentOutcomeIds;
    QSet<double> missing = _SentRequiredIds;
    // An error record is reported once every record of the answer has been applied, so the fault's
    // dialog already reads the string table this answer brought. One fault per answer; a too old
    // app outranks every other code, since it decides what the user can still do.
    QString errorCode;
    bool hasError = false;
    for (const TransferDataPtr& record : records) {
        // An https service whose pictures come in the clear is refused as a whole.
        if (const auto* settings = dynamic_cast<const SettingsResponse*>(record.get())) {
            const auto pictures = settings->Settings().Value(QStringLiteral("ImageServiceURL"));
            if (pictures && Util::Transport::Refused(QUrl(pictures->trimmed()), "picture service")) {
                emit transferFault(
                    FailureCode(QStringLiteral("The https service names a cleartext picture service")));
                return;
            }
        }
        const double id = record->RequestId();
        missing.remove(id);
        auto it = callbacks.constFind(id);
        const bool hearsOutcome = unanswered.remove(id) && it != callbacks.constEnd();
        if (auto* error = dynamic_cast<ErrorResponse*>(record.get()); error && !hearsOutcome) {
            if (!hasError || error->Code() == TransferFaultEvent::OLD_VERSION) errorCode = error->Code();
            hasError = true;
            continue;
        }
        if (it == callbacks.constEnd()) continue;
        if (!Deliver(*it, record)) return;
    }
    // A request that must hear an outcome and got no record: nullptr says so.
    for (double id : std::as_const(unanswered)) {
        auto it = callbacks.constFind(id);
        if (it != callbacks.constEnd() && !Deliver(*it, nullptr)) return;
    }
    // An answer without the record a request needs cannot be shown; it fails like the service.
    if (!hasError && !missing.isEmpty()) {
        Util::Trace::Write(QStringLiteral("Controller: no answer record for a required request"));
        errorCode = FailureCode(QStringLiteral("NoAnswerRecord"));
        hasError = true;
    }
    if (hasError) emit transferFault(errorCode);
    emit transferComplete();
}

} // namespace Tavlo::BL
