#pragma once
// DataService: the one path to the content service. Loads the service description once, sends one
// batch at a time to "ProcessXmlRequest" and hands back the parsed answer or the failure.
#include "Util/Xml.h"

#include <QObject>
#include <memory>
#include <optional>

namespace Tavlo::ServiceAccess {

class SoapClient;

class DataService : public QObject
{
    Q_OBJECT
public:
    static constexpr int SERVICE_NOTLOADED = 0;
    static constexpr int SERVICE_LOADING = 1;
    static constexpr int SERVICE_LOADED = 2;
    static constexpr int SERVICE_SENDING = 3;

    static inline const QString OPERATION = QStringLiteral("ProcessXmlRequest");
    static inline const QString ACTIVE_REQUEST_ERROR =
        QStringLiteral("DataService::ProcessXmlRequest - There is already an active request!");

    static DataService& Instance();
    // Tests start from a fresh data service (state 0, nothing pending).
    static void ResetForTest();
    ~DataService() override;

    int WebServiceState() const { return _WebServiceState; }
    // Starts loading the description; only from SERVICE_NOTLOADED.
    void LoadWebService();
    // Sends a batch (its text, as TransferDataList::ToUtf8 writes it), loading the description
    // first when needed. Throws std::runtime_error (ACTIVE_REQUEST_ERROR) while a batch is in flight.
    void ProcessXmlRequest(const QByteArray& batch);
    void ProcessXmlRequest(const Util::XmlElement& batch) { ProcessXmlRequest(batch.ToUtf8()); }
    // Gives up the batch in flight (or waiting for the description): no answer or fault of it is
    // reported, and the next batch may go at once. False when there was none.
    bool CancelRequest();

signals:
    void serviceResponse(const Tavlo::Util::XmlElement& answer);
    // A null text when the failure has no message.
    void serviceFault(const QString& error);

private:
    DataService();
    void Send(const QByteArray& batch);
    // The state and the client's settings for a description load.
    void PrepareLoad();
    void TraceRequest(const QString& text);
    void OnWsdlLoaded();
    void OnResult(const QString& text);
    void OnFault(const QString& message);

    int _WebServiceState = SERVICE_NOTLOADED;
    SoapClient* _WebService = nullptr;
    std::optional<QByteArray> _PendingRequest;
    bool _CallFollowsDescription = false; // the batch goes out from the network thread with the description
};

} // namespace Tavlo::ServiceAccess
