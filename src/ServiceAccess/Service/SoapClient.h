#pragma once
// SoapClient: a small SOAP 1.1 client for one document/literal operation with one text argument.
// It loads the WSDL, then calls the operation; every outcome arrives as one of three signals.
// The requests run on a network thread of the client's own, so a busy main thread (building a
// screen, drawing) never holds a request back: Qt hands a request body to the wire only through
// the event loop of the thread that made the request.
#include "SoapOperation.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace Tavlo::ServiceAccess {

class SoapClient : public QObject
{
    Q_OBJECT
public:
    // Larger answers are cut off as they arrive and reported as a fault, so a broken or hostile
    // service cannot fill the memory before the time-out.
    static constexpr qint64 MaxWsdlBytes = 1024 * 1024;
    static constexpr qint64 MaxAnswerBytes = 32 * 1024 * 1024;

    explicit SoapClient(const QString& operation, QObject* parent = nullptr);
    ~SoapClient() override;

    void SetWsdl(const QString& url) { _Wsdl = url; }
    // Seconds each request (WSDL load or call) may take.
    void SetTimeout(double seconds) { _TimeoutSeconds = seconds; }
    void LoadWsdl();
    // Loads the WSDL and calls the operation with `argument` as soon as the description is read,
    // from the network thread, so the call does not wait for this thread: wsdlLoaded comes first,
    // then the call's outcome (or one fault when the description fails, and no call).
    void LoadWsdlThenCall(const QString& argument);
    // The argument of the call that waits for the description takes `argument`'s place.
    enum class Waiting { Replaced, AlreadySent, None };
    Waiting ReplaceWaitingCall(const QString& argument);
    // Calls the operation with one text argument; needs a loaded WSDL.
    void Call(const QString& argument);
    // Calls on their way (also one waiting for the description) are given up: they are aborted
    // and their outcome is never reported. A description being loaded goes on loading.
    void CancelCalls();
    const std::optional<SoapOperation>& Operation() const { return _Operation; }

    // The envelope of one call, the argument escaped as element text.
    static QByteArray BuildEnvelope(const SoapOperation& op, const QString& argument);
    // The call's result text from a SOAP answer body; nullopt and *error on a fault or a malformed answer.
    static std::optional<QString> ReadResult(const QByteArray& body, const SoapOperation& op, QString* error);

signals:
    void wsdlLoaded();
    void result(const QString& text);
    // A null text when the failure has no message.
    void fault(const QString& message);

private:
    // What a finished request left behind, carried from the network thread.
    struct Outcome
    {
        bool timedOut = false;
        qint64 tooLarge = 0; // the limit the answer went over, or 0
        int status = 0;
        QString reasonPhrase;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        QByteArray body;
        QUrl url;
        std::optional<SoapOperation> operation; // a description read on the network thread
        QString operationError;                 // why it could not be read
    };
    // A call that goes out once the description is read, unless it is replaced before.
    struct WaitingCall
    {
        std::mutex lock;
        std::optional<QString> argument;
        bool sent = false;
    };
    using Done = std::function<void(const Outcome&)>;
    // Runs on the network thread once a request has finished, before `done` is posted; it may
    // start another request there.
    using There = std::function<void(Outcome&, QObject* worker)>;
    // Runs a GET (no body) or a POST on the network thread; `done` runs on this object's thread,
    // as an event, never from inside the caller.
    void Request(const QNetworkRequest& request, std::optional<QByteArray> body, qint64 maxBytes, Done done,
                 There there = {});
    // Starts a request on the network thread (`worker` lives there).
    static void StartOnNetworkThread(QObject* worker, SoapClient* client, const QNetworkRequest& request,
                                     const std::optional<QByteArray>& body, int timeoutMs, qint64 maxBytes,
                                     Done done, There there);
    // The POST of one call of `op`.
    static QNetworkRequest CallRequest(const SoapOperation& op);
    // Reports the outcome of a call of `op` as result or fault, unless calls were cancelled since
    // `serial` was read.
    Done CallOutcome(const SoapOperation& op, int serial);
    static constexpr QNetworkRequest::Attribute IsCallAttribute = QNetworkRequest::User;
    // Loads the description; `waiting`, when given, goes out from the network thread once it is read.
    void LoadWsdlThen(std::shared_ptr<WaitingCall> waiting);
    // Whether the answer arrived whole with a success status.
    static bool Arrived(const Outcome& outcome);
    // The failure text of a finished request, or a null text when it succeeded.
    QString ReplyFailure(const Outcome& outcome) const;

    std::unique_ptr<QThread> _Thread;
    QObject* _Worker = nullptr; // lives on _Thread, with the network access manager as its child
    QString _OperationName;
    QString _Wsdl;
    double _TimeoutSeconds = 60;
    std::optional<SoapOperation> _Operation;
    std::shared_ptr<WaitingCall> _WaitingCall;
    std::atomic<int> _CallSerial{0}; // one more for every cancel
};

} // namespace Tavlo::ServiceAccess
