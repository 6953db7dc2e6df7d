#include "Controller.h"

#include "Core/Platform/Services.h"
#include "OfflineStart.h"
#include "ServiceAccess/Event/TransferFaultEvent.h"
#include "ServiceAccess/Service/DataService.h"
#include "ServiceAccess/Transfer/ConfigureLanguageRequest.h"
#include "ServiceAccess/Transfer/ContentViewRequest.h"
#include "ServiceAccess/Transfer/ContentViewResponse.h"
#include "ServiceAccess/Transfer/ErrorResponse.h"
#include "ServiceAccess/Transfer/SettingsResponse.h"
#include "Util/GlobalSettings.h"
#include "Util/Trace.h"
#include "Util/Transport.h"

#include <QTimer>

#include <exception>

namespace Tavlo::BL {

using namespace Tavlo::ServiceAccess;

namespace {
std::unique_ptr<Controller>& instance()
{
    static std::unique_ptr<Controller> s;
    return s;
}

// The start-up batch is the one that asks for the language; its shape is its records' kinds.
bool IsStartup(const TransferDataList& batch)
{
    return std::any_of(batch.begin(), batch.end(), [](const TransferDataPtr& r) {
        return dynamic_cast<const ConfigureLanguageRequest*>(r.get()) != nullptr;
    });
}

QString Shape(const TransferDataList& batch)
{
    QStringList kinds;
    for (const TransferDataPtr& r : batch)
        kinds << r->TransferDataKey();
    return kinds.join(u',');
}

// What a content request is kept under: the content and language asked for.
QString ContentKey(const ContentViewRequest& request)
{
    if (!request.HasContentId()) return QStringLiteral("start");
    return QString::number(request.ContentId(), 'g', 17) + u'/' +
           (request.HasLanguageId() ? QString::number(request.LanguageId(), 'g', 17) : QString());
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
    if (OfflineStart::Instance().Offline()) {
        const Util::XmlElement kept = KeptAnswer(_RequestList);
        if (!kept.IsNull()) {
            // Answered from the device's copy, later, as the service would be.
            _SentList = _RequestList;
            _SentCallbacks = _CallbackList;
            _SentOutcomeIds = _OutcomeIds;
            _SentRequiredIds = _RequiredIds;
            emit requestSent();
            QTimer::singleShot(0, this, [this, kept] { OnServiceResponse(kept); });
            return;
        }
    }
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
    OfflineStart& offline = OfflineStart::Instance();
    if (OfflineStart::Enabled() && !offline.Offline() && IsStartup(_SentList))
        if (const auto kept = offline.Startup(Shape(_SentList))) {
            const Util::XmlElement answer = Util::XmlElement::Parse(*kept);
            if (!answer.IsNull()) {
                Util::Trace::Write(QStringLiteral("Controller: the service cannot be reached; started from "
                                                  "the device's copy (") +
                                   error + u')');
                offline.SetOffline(true);
                Core::Platform::Services::Instance().SetNetworkOffline(true);
                emit offlineStart();
                OnServiceResponse(answer);
                return;
            }
        }
    emit transferFault(FailureCode(error));
}

Util::XmlElement Controller::KeptAnswer(const TransferDataList& batch) const
{
    // Only a batch of content requests that are all kept; anything else goes to the service.
    Util::XmlElement answer = Util::XmlElement::Create("Data");
    int contents = 0;
    for (const TransferDataPtr& record : batch) {
        if (record == _Credentials) continue;
        const auto* request = dynamic_cast<const ContentViewRequest*>(record.get());
        const auto kept = request ? OfflineStart::Instance().Content(ContentKey(*request)) : std::nullopt;
        const Util::XmlElement element = kept ? Util::XmlElement::Parse(*kept) : Util::XmlElement();
        if (element.IsNull()) return {};
        answer.AppendCopy(element).SetAttribute("RequestId", QString::number(request->RequestId(), 'g', 17));
        ++contents;
    }
    return contents > 0 ? answer : Util::XmlElement();
}

void Controller::Keep(const Util::XmlElement& answer, const TransferDataList& records)
{
    OfflineStart& offline = OfflineStart::Instance();
    if (!OfflineStart::Enabled() || offline.Offline()) return;
    bool kept = false;
    for (const TransferDataPtr& record : records) {
        if (!dynamic_cast<const ContentViewResponse*>(record.get())) continue;
        for (const TransferDataPtr& sent : _SentList)
            if (const auto* request = dynamic_cast<const ContentViewRequest*>(sent.get());
                request && request->RequestId() == record->RequestId()) {
                offline.KeepContent(ContentKey(*request), record->ToXML().ToUtf8());
                kept = true;
            }
    }
    if (IsStartup(_SentList)) {
        offline.KeepStartup(Shape(_SentList), answer.ToUtf8());
        kept = true;
    }
    if (kept) offline.Save();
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
    // Kept before any callback runs: a callback may send the next batch, which replaces _SentList.
    const bool anyError = std::any_of(records.begin(), records.end(), [](const TransferDataPtr& r) {
        return dynamic_cast<const ErrorResponse*>(r.get()) != nullptr;
    });
    if (!anyError) Keep(answer, records);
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
