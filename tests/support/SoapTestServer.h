#pragma once
// SoapTestServer: a SOAP endpoint of the .asmx form on 127.0.0.1 (ephemeral port) for tests. It
// serves a WSDL, records every request it receives, and answers calls from a queue: a result text,
// a structured result, an HTTP error, a SOAP fault, garbage, an answer that never ends, or no answer
// at all, each after an optional delay.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <deque>

class QTcpServer;
class QTcpSocket;

namespace Tavlo::TestSupport {

class SoapTestServer : public QObject
{
    Q_OBJECT
public:
    // Endless: a result envelope whose text goes on until the client stops reading (payload
    // "announced": with a Content-Length of 16 GiB, else without a length).
    enum class Kind { Result, StructuredResult, HttpError, SoapFault, Garbage, Never, Endless };
    struct Answer
    {
        Kind kind = Kind::Result;
        QByteArray payload; // result text, fault text or raw bytes
        int delayMs = 0;
    };

    explicit SoapTestServer(QObject* parent = nullptr);
    ~SoapTestServer() override;

    quint16 Port() const;
    QString WsdlUrl() const;

    void Enqueue(Answer answer) { _Answers.push_back(std::move(answer)); }
    void EnqueueResult(const QByteArray& text, int delayMs = 0) { Enqueue({Kind::Result, text, delayMs}); }
    void ClearAnswers() { _Answers.clear(); }
    // What a call gets when nothing is queued (an empty answer batch unless set).
    void SetDefaultAnswer(Answer answer) { _DefaultAnswer = std::move(answer); }
    // The call is answered but the WSDL request fails with HTTP 404 while set.
    void SetWsdlAvailable(bool on) { _WsdlAvailable = on; }
    // The WSDL request gets a description that never ends while set.
    void SetWsdlEndless(bool on) { _WsdlEndless = on; }

    int WsdlRequests() const { return _WsdlRequests; }
    // Bodies of the POSTs received, and the batch text that each carried.
    const QList<QByteArray>& ReceivedBodies() const { return _Bodies; }
    QStringList ReceivedBatches() const;
    const QList<QByteArray>& ReceivedSoapActions() const { return _SoapActions; }

    static QByteArray Wsdl(quint16 port);
    static QByteArray ResultEnvelope(const QByteArray& resultInner);

signals:
    void callReceived();

private:
    void OnReadyRead(QTcpSocket* socket);
    void Handle(QTcpSocket* socket, const QByteArray& head, const QByteArray& body);
    void Reply(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
               int delayMs);
    // Sends the head and then filler for as long as the client reads (at most a few GiB).
    void Stream(QTcpSocket* socket, const QByteArray& head, bool announced);

    QTcpServer* _Server;
    std::deque<Answer> _Answers;
    Answer _DefaultAnswer{Kind::Result, "<Data/>", 0};
    bool _WsdlAvailable = true;
    bool _WsdlEndless = false;
    int _WsdlRequests = 0;
    QList<QByteArray> _Bodies;
    QList<QByteArray> _SoapActions;
    QList<QPointer<QTcpSocket>> _Held; // connections never answered
};

} // namespace Tavlo::TestSupport
