#pragma once
// Controller: collects records into one batch, numbers them, keeps a callback per request, sends
// the batch through the data service and routes each answer record to its callback.
#include "ServiceAccess/TransferDataList.h"
#include "Util/Xml.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace Tavlo::ServiceAccess {
class DataService;
}

namespace Tavlo::BL {

class Controller : public QObject
{
    Q_OBJECT
public:
    static Controller& Instance();
    // Tests start from a fresh controller and a fresh data service.
    static void ResetForTest();
    ~Controller() override;

    ServiceAccess::TransferDataPtr Credentials() const { return _Credentials; }
    void SetCredentials(ServiceAccess::TransferDataPtr credentials) { _Credentials = std::move(credentials); }

    // Starts a new batch: no callbacks, the credentials (when set) as first record.
    void InitializeRequest();
    // Appends a record; its RequestId becomes its 1-based position in the batch.
    void AddRequest(ServiceAccess::TransferDataPtr record, ServiceAccess::TransferCallback callback = {});
    // The same for a record whose answer must hold a record for it: an answer without one is a
    // transferFault (unless the answer carries an error record, which is reported instead).
    void AddRequiredRequest(ServiceAccess::TransferDataPtr record, ServiceAccess::TransferCallback callback);
    // A batch of the credentials and this one record.
    void SendRequest(ServiceAccess::TransferDataPtr record, ServiceAccess::TransferCallback callback);
    // The same with the record's answer required, as AddRequiredRequest.
    void SendRequiredRequest(ServiceAccess::TransferDataPtr record, ServiceAccess::TransferCallback callback);
    // The same for a request whose sender must hear exactly one outcome per answer: the callback
    // also receives an ErrorResponse answered to it (instead of a transferFault) and, when the
    // answer held no record for it, nullptr. A failure without answer is still a transferFault;
    // the callback stays with the batch, so a retry that succeeds reaches it.
    void SendRequestWithOutcome(ServiceAccess::TransferDataPtr record,
                                ServiceAccess::TransferCallback callback);
    // Sends the current batch; a batch of nothing or of the credentials alone is not sent. A batch
    // refused because another is in flight is traced and dropped; the batch in flight is kept.
    void SendRequests();
    // Gives up the batch in flight: its callbacks are dropped and neither transferComplete nor
    // transferFault comes for it. False when no batch was in flight.
    bool CancelRequests();
    // Turns a service failure into a transferFault.
    void FaultHandler(const QString& error);

    const ServiceAccess::TransferDataList& RequestList() const { return _RequestList; }

signals:
    void transferFault(const QString& errorCode);
    void requestSent();
    void transferComplete();
    // The service could not be reached at start and the device's copy answered instead (see
    // OfflineStart); later batches are answered from it where it holds what they ask for.
    void offlineStart();

private:
    Controller();
    void EnsureConnected();
    void OnServiceResponse(const Util::XmlElement& answer);
    QString FailureCode(const QString& message) const;
    // The answer the device's copy gives a batch; null when it does not hold all of it.
    Util::XmlElement KeptAnswer(const ServiceAccess::TransferDataList& batch) const;
    // Keeps the answer of a start-up and the contents of an answer that had no error record.
    void Keep(const Util::XmlElement& answer, const ServiceAccess::TransferDataList& records);

    using CallbackMap = QHash<double, ServiceAccess::TransferCallback>;
    // Calls one callback; false (after a transferFault) when it failed.
    bool Deliver(const ServiceAccess::TransferCallback& callback,
                 const ServiceAccess::TransferDataPtr& record);

    ServiceAccess::TransferDataPtr _Credentials;
    CallbackMap _CallbackList;
    QSet<double> _OutcomeIds;  // requests whose callback hears every outcome
    QSet<double> _RequiredIds; // requests whose answer must hold a record
    ServiceAccess::TransferDataList _RequestList;
    // The batch last handed to the data service; its answer is routed by these callbacks even
    // when a new batch is being assembled meanwhile.
    CallbackMap _SentCallbacks;
    QSet<double> _SentOutcomeIds;
    QSet<double> _SentRequiredIds;
    ServiceAccess::TransferDataList _SentList;
    QPointer<ServiceAccess::DataService> _Service;
};

} // namespace Tavlo::BL
