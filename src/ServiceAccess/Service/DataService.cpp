#include "DataService.h"

#include "SoapClient.h"
#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Util/Trace.h"

#include <stdexcept>
#include <utility>

namespace Tavlo::ServiceAccess {

namespace {
std::unique_ptr<DataService>& instance()
{
    // Held by pointer, not as a plain static object, so that ResetForTest can destroy the service
    // and the next Instance call builds a fresh one.
    static std::unique_ptr<DataService> s;
    return s;
}

const QString RULE = QString(29, u'=');
} // namespace

DataService& DataService::Instance()
{
    if (!instance()) instance().reset(new DataService());
    return *instance();
}

void DataService::ResetForTest()
{
    instance().reset();
}

DataService::DataService() : _WebService(new SoapClient(OPERATION, this))
{
    connect(_WebService, &SoapClient::wsdlLoaded, this, &DataService::OnWsdlLoaded);
    connect(_WebService, &SoapClient::result, this, &DataService::OnResult);
    connect(_WebService, &SoapClient::fault, this, &DataService::OnFault);
}

DataService::~DataService() = default;

void DataService::LoadWebService()
{
    if (_WebServiceState != SERVICE_NOTLOADED) return;
    PrepareLoad();
    _WebService->LoadWsdl();
}

void DataService::PrepareLoad()
{
    const QString wsdl = Util::GlobalSettings::ServiceWSDL;
    const double timeout = Util::GlobalSettings::ServiceRequestTimeout;
    Util::Trace::Write(QStringLiteral("LoadWebService: WSDL=") + wsdl + QStringLiteral("; TimeOut=") +
                       Util::NumberText::Format(timeout));
    _WebServiceState = SERVICE_LOADING;
    _CallFollowsDescription = false;
    _WebService->SetWsdl(wsdl);
    _WebService->SetTimeout(timeout);
}

void DataService::ProcessXmlRequest(const QByteArray& batch)
{
    if (_WebServiceState == SERVICE_SENDING) throw std::runtime_error(ACTIVE_REQUEST_ERROR.toStdString());
    _PendingRequest.reset();
    if (_WebServiceState == SERVICE_LOADED) {
        Send(batch);
        return;
    }
    const QString text = QString::fromUtf8(batch);
    if (_WebServiceState == SERVICE_NOTLOADED) {
        // The batch follows the description from the network thread as soon as it is read, without
        // waiting for this thread (busy making the first screen, or drawing).
        PrepareLoad();
        _CallFollowsDescription = true;
        TraceRequest(text);
        _WebService->LoadWsdlThenCall(text);
        return;
    }
    // Loading: the latest batch takes the waiting one's place, unless that one is already out.
    switch (_WebService->ReplaceWaitingCall(text)) {
    case SoapClient::Waiting::Replaced:
        TraceRequest(text);
        return;
    case SoapClient::Waiting::AlreadySent:
        throw std::runtime_error(ACTIVE_REQUEST_ERROR.toStdString());
    case SoapClient::Waiting::None:
        _PendingRequest = batch; // waits for the description
        return;
    }
}

void DataService::TraceRequest(const QString& text)
{
    if (!Util::Trace::Wanted())
        return; // a copy of the whole batch, made only for a trace that goes somewhere
    Util::Trace::Write(RULE);
    Util::Trace::Write(QStringLiteral("DataService::Request: ") + text);
}

void DataService::Send(const QByteArray& batch)
{
    _WebServiceState = SERVICE_SENDING;
    const QString text = QString::fromUtf8(batch);
    TraceRequest(text);
    _WebService->Call(text);
}

bool DataService::CancelRequest()
{
    if (_WebServiceState == SERVICE_SENDING) {
        _WebServiceState = _WebService->Operation() ? SERVICE_LOADED : SERVICE_NOTLOADED;
    } else if (_WebServiceState == SERVICE_LOADING && (_PendingRequest || _CallFollowsDescription)) {
        // The description goes on loading; the batch that waited for it does not go out.
        _PendingRequest.reset();
        _CallFollowsDescription = false;
    } else {
        return false;
    }
    _WebService->CancelCalls();
    Util::Trace::Write(QStringLiteral("DataService::Cancelled"));
    return true;
}

void DataService::OnWsdlLoaded()
{
    if (_WebServiceState != SERVICE_LOADING) return;
    if (std::exchange(_CallFollowsDescription, false)) {
        _WebServiceState = SERVICE_SENDING; // the batch went out with the description
        return;
    }
    _WebServiceState = SERVICE_LOADED;
    if (_PendingRequest) {
        const QByteArray batch = *_PendingRequest;
        _PendingRequest.reset();
        Send(batch);
    }
}

void DataService::OnResult(const QString& text)
{
    if (_WebServiceState != SERVICE_SENDING) return;
    if (Util::Trace::Wanted()) { // a copy of the whole answer, made only for a trace that goes somewhere
        Util::Trace::Write(QStringLiteral("DataService::Result:") + text);
        Util::Trace::Write(RULE);
    }
    QString error;
    const Util::XmlElement answer = Util::XmlElement::Parse(text, &error);
    if (!answer) {
        // An answer that cannot be read would otherwise leave the batch waiting forever.
        OnFault(QStringLiteral("The answer is not well-formed XML: ") + error);
        return;
    }
    // The state changes before the signal, so a slot may send the next batch at once without
    // meeting ACTIVE_REQUEST_ERROR.
    _WebServiceState = SERVICE_LOADED;
    emit serviceResponse(answer);
}

void DataService::OnFault(const QString& message)
{
    Util::Trace::Write(QStringLiteral("DataService::Fault: ") + message);
    Util::Trace::Write(RULE);
    _WebServiceState = SERVICE_NOTLOADED;
    _PendingRequest.reset();
    _CallFollowsDescription = false;
    emit serviceFault(message);
}

} // namespace Tavlo::ServiceAccess
