/*
 * Runs each HTTP exchange on a worker thread and brings its outcome back to the client's own
 * thread, where it ends as wsdlLoaded, result or fault. Request posts the work to
 * StartOnNetworkThread, which packs the finished reply into an Outcome, lets an optional There
 * hook act on it on the spot, then posts Done to the client. The description travels inside the
 * Outcome, so _Operation is touched on the client's thread only. What both threads share is the
 * waiting call, guarded by its lock, and the call serial, by which outcomes of cancelled calls are
 * recognised and dropped.
 */
#include "SoapClient.h"

#include "WsdlReader.h"

#include "Util/Trace.h"
#include "Util/Transport.h"

#include <QNetworkAccessManager>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <pugixml.hpp>

namespace Tavlo::ServiceAccess {

namespace {
const char* const ENVELOPE_NS = "http://schemas.xmlsoap.org/soap/envelope/";

// Senders choose their own prefixes, so elements are compared by the part after the colon:
// "soap:Body" and "S:Body" both give "Body". The result points into the argument and lives no
// longer than it.
const char* localName(const char* qname)
{
    const char* colon = std::strchr(qname, ':');
    return colon ? colon + 1 : qname;
}

bool hasLocalName(pugi::xml_node n, const char* local)
{
    return n.type() == pugi::node_element && std::strcmp(localName(n.name()), local) == 0;
}

pugi::xml_node childLocal(pugi::xml_node parent, const char* local)
{
    for (pugi::xml_node c : parent.children())
        if (hasLocalName(c, local)) return c;
    // The empty node has no children and an empty name, so lookups can be chained without a test
    // after each one.
    return {};
}

// All character data directly inside an element.
QString textOf(pugi::xml_node n)
{
    // The text can be split over several nodes, for instance around a CDATA section, so the pieces
    // are joined before decoding.
    QByteArray out;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out.append(c.value());
    return QString::fromUtf8(out);
}

// Escapes for element text and attribute values. CR is written as a reference so the receiver's
// line-end normalisation cannot change the argument.
void appendEscaped(QByteArray& out, const QByteArray& text)
{
    // Going byte by byte is correct for UTF-8, because no byte of a multi-byte character equals
    // one of these ASCII characters. "a<b&c" becomes "a&lt;b&amp;c".
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

// Property names set on a reply just before it is aborted. The abort itself only leaves a general
// cancellation error, so these marks tell the finished handler the reason.
const char* const TIMED_OUT = "timedOut";
const char* const TOO_LARGE = "tooLarge";
} // namespace

SoapClient::SoapClient(const QString& operation, QObject* parent) : QObject(parent), _OperationName(operation)
{
}

SoapClient::~SoapClient()
{
    if (!_Thread) return;
    _Thread->quit(); // the worker and its network access manager are deleted on their thread
    // The network lambdas hold a raw pointer to this object, so destruction must not go on until
    // their thread has ended.
    _Thread->wait();
}

void SoapClient::Request(const QNetworkRequest& request, std::optional<QByteArray> body, qint64 maxBytes,
                         Done done, There there)
{
    if (!_Thread) {
        _Thread = std::make_unique<QThread>();
        _Thread->setObjectName(QStringLiteral("SoapClient"));
        // Without a parent, because a QObject that has one cannot be moved to another thread.
        _Worker = new QObject;
        _Worker->moveToThread(_Thread.get());
        connect(_Thread.get(), &QThread::finished, _Worker, &QObject::deleteLater);
        _Thread->start();
    }
    // Read here, on the client's thread, so the network thread never touches the setting; 2.5 s
    // gives 2500 ms.
    const int timeoutMs = int(_TimeoutSeconds * 1000);
    QMetaObject::invokeMethod(_Worker,
                              [worker = _Worker, client = this, request, body = std::move(body), timeoutMs,
                               maxBytes, done = std::move(done), there = std::move(there)]() mutable {
                                  StartOnNetworkThread(worker, client, request, body, timeoutMs, maxBytes,
                                                       std::move(done), std::move(there));
                              });
}

void SoapClient::StartOnNetworkThread(QObject* worker, SoapClient* client, const QNetworkRequest& request,
                                      const std::optional<QByteArray>& body, int timeoutMs, qint64 maxBytes,
                                      Done done, There there)
{
    // The manager must be used on the thread it lives on, so the first request creates it there
    // and later ones find it as the worker's child.
    auto* network = worker->findChild<QNetworkAccessManager*>(QString(), Qt::FindDirectChildrenOnly);
    if (!network) network = new QNetworkAccessManager(worker);
    QNetworkReply* reply = body ? network->post(request, *body) : network->get(request);
    // A deadline for the whole exchange, not only for silence between packets.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(TIMED_OUT, true);
        reply->abort();
    });
    timer->start(timeoutMs);
    // The announced length is known with the headers; the bytes are counted as they come.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, and then only the received count can trip
        // the limit. The property test keeps a further progress signal from aborting twice.
        if ((received > maxBytes || total > maxBytes) && !reply->property(TOO_LARGE).isValid()) {
            // The limit itself is stored, not a flag: it is above zero, so it marks the case and
            // also supplies the number for the message.
            reply->setProperty(TOO_LARGE, maxBytes);
            reply->abort();
        }
    });
    // An aborted reply finishes too, so time-outs, oversized answers and cancels all pass through
    // here.
    connect(reply, &QNetworkReply::finished, reply,
            [reply, worker, client, done = std::move(done), there = std::move(there)] {
                reply->deleteLater();
                Outcome outcome;
                // A property that was never set reads as false here and as 0 below; the status is
                // likewise 0 when no HTTP answer came.
                outcome.timedOut = reply->property(TIMED_OUT).toBool();
                outcome.tooLarge = reply->property(TOO_LARGE).toLongLong();
                outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                outcome.reasonPhrase =
                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                outcome.error = reply->error();
                outcome.errorString = reply->errorString();
                outcome.body = reply->isOpen() && !outcome.tooLarge ? reply->readAll() : QByteArray();
                // After a redirect this can differ from the address requested.
                outcome.url = reply->url();
                // The hook runs before the outcome is posted, so a call it starts can only report
                // after the description has: wsdlLoaded stays ahead of result.
                if (there) there(outcome, worker);
                // The client outlives this thread (it stops the thread before it goes), so it is
                // safe to post to it here.
                QMetaObject::invokeMethod(
                    client, [done, outcome] { done(outcome); }, Qt::QueuedConnection);
            });
}

QString SoapClient::ReplyFailure(const Outcome& outcome) const
{
    // Time-out and size come first, since both also leave a network error that would give a vaguer
    // text. Callers test the returned text with isNull.
    if (outcome.timedOut) return QStringLiteral("Request timed out after %1 s").arg(_TimeoutSeconds);
    if (outcome.tooLarge) return QStringLiteral("The answer is larger than %1 bytes").arg(outcome.tooLarge);
    if (Arrived(outcome)) return {};
    if (outcome.status != 0) {
        // A SOAP fault travels with HTTP 500; its text says more than the status.
        QString soapError;
        // Only a real SOAP fault replaces the status line. An HTML error page fails to parse as an
        // answer and falls through to something like "HTTP 503 Service Unavailable".
        if (_Operation && !outcome.body.isEmpty() && !ReadResult(outcome.body, *_Operation, &soapError) &&
            soapError.startsWith(u"SOAP fault"))
            return soapError;
        return QStringLiteral("HTTP %1 %2").arg(outcome.status).arg(outcome.reasonPhrase);
    }
    return outcome.errorString;
}

bool SoapClient::Arrived(const Outcome& outcome)
{
    return !outcome.timedOut && !outcome.tooLarge && outcome.error == QNetworkReply::NoError &&
           outcome.status >= 200 && outcome.status < 300;
}

void SoapClient::LoadWsdl()
{
    LoadWsdlThen(nullptr);
}

void SoapClient::LoadWsdlThenCall(const QString& argument)
{
    auto waiting = std::make_shared<WaitingCall>();
    waiting->argument = argument;
    LoadWsdlThen(std::move(waiting));
}

void SoapClient::LoadWsdlThen(std::shared_ptr<WaitingCall> waiting)
{
    // From here until the new description is in, Call reports a fault instead of using the old
    // one.
    _Operation.reset();
    _WaitingCall = waiting;
    // The description is read where it arrives; a waiting call goes out from there at once, so it
    // does not wait for this thread. This thread then only takes note of the description.
    There there = [waiting, name = _OperationName, timeoutMs = int(_TimeoutSeconds * 1000),
                   client = this](Outcome& outcome, QObject* worker) {
        if (!Arrived(outcome)) return;
        outcome.operation = WsdlReader::Read(outcome.body, name, outcome.url, &outcome.operationError);
        // A description read over TLS that sends the calls in the clear would hand the device id and
        // everything typed into forms to the network.
        if (outcome.operation && Util::Transport::Downgrades(outcome.url, outcome.operation->Endpoint)) {
            outcome.operationError =
                QStringLiteral("The service description read over https names a cleartext endpoint: ") +
                outcome.operation->Endpoint.toDisplayString(QUrl::RemoveUserInfo);
            Util::Trace::Write(QStringLiteral("Transport: ") + outcome.operationError);
            // With the operation gone, the waiting call is not sent and the client's thread
            // reports operationError as the fault.
            outcome.operation.reset();
        }
        if (!outcome.operation || !waiting) return;
        QString argument;
        int serial = 0;
        {
            // Taking the argument and reading the serial is one step as seen by CancelCalls. A
            // cancel that gets the lock first leaves no argument, so nothing is sent; one that
            // comes later raises the serial, so the outcome is dropped.
            const std::lock_guard guard(waiting->lock);
            if (!waiting->argument) return;
            argument = *std::exchange(waiting->argument, std::nullopt);
            waiting->sent = true;
            serial = client->_CallSerial; // a cancel takes the same lock
        }
        const SoapOperation op = *outcome.operation;
        // The outcome handler is made here but only ever runs on the client's thread.
        StartOnNetworkThread(worker, client, CallRequest(op), BuildEnvelope(op, argument), timeoutMs,
                             MaxAnswerBytes, client->CallOutcome(op, serial), {});
    };
    Request(
        QNetworkRequest{QUrl(_Wsdl)}, std::nullopt, MaxWsdlBytes,
        [this, waiting](const Outcome& outcome) {
            // A newer load may have put its own waiting call here, which must stay.
            if (_WaitingCall == waiting) _WaitingCall.reset();
            const QString failure = ReplyFailure(outcome);
            if (!failure.isNull()) {
                emit fault(failure);
                return;
            }
            // Set before wsdlLoaded is emitted, so a slot may use Call straight away.
            _Operation = outcome.operation;
            if (!_Operation) {
                emit fault(outcome.operationError);
                return;
            }
            emit wsdlLoaded();
        },
        std::move(there));
}

SoapClient::Waiting SoapClient::ReplaceWaitingCall(const QString& argument)
{
    if (!_WaitingCall) return Waiting::None;
    const std::lock_guard guard(_WaitingCall->lock);
    if (_WaitingCall->sent) return Waiting::AlreadySent;
    _WaitingCall->argument = argument;
    return Waiting::Replaced;
}

QByteArray SoapClient::BuildEnvelope(const SoapOperation& op, const QString& argument)
{
    const QByteArray ns = op.RequestNamespace.toUtf8();
    const QByteArray wrapper = "m:" + op.RequestElement.toUtf8();
    // No default namespace is declared in the envelope, so a parameter without the prefix is in no
    // namespace, as an unqualified schema expects.
    const QByteArray member = (op.ParameterQualified ? "m:" : "") + op.ParameterElement.toUtf8();
    const QByteArray arg = argument.toUtf8();
    QByteArray out;
    // Leaves room for escaping and the fixed markup: 8000 bytes of argument reserve 10400. It is
    // an estimate only; the array still grows when needed.
    out.reserve(arg.size() + arg.size() / 4 + 400);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"";
    out += ENVELOPE_NS;
    out += "\"><soap:Body><" + wrapper + " xmlns:m=\"";
    appendEscaped(out, ns);
    out += "\"><" + member + '>';
    appendEscaped(out, arg);
    out += "</" + member + "></" + wrapper + "></soap:Body></soap:Envelope>";
    return out;
}

std::optional<QString> SoapClient::ReadResult(const QByteArray& body, const SoapOperation& op, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return std::nullopt;
    };
    pugi::xml_document doc;
    // Whitespace-only text is kept, so an answer of blanks survives. Such nodes then also appear
    // between elements, which is why the loops below test the node type.
    pugi::xml_parse_result parsed =
        doc.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed)
        return fail(QStringLiteral("Malformed SOAP answer: %1 at offset %2")
                        .arg(QString::fromUtf8(parsed.description()))
                        .arg(parsed.offset));
    pugi::xml_node envelope = doc.document_element();
    pugi::xml_node soapBody =
        hasLocalName(envelope, "Envelope") ? childLocal(envelope, "Body") : pugi::xml_node();
    pugi::xml_node answer;
    for (pugi::xml_node c : soapBody.children())
        if (c.type() == pugi::node_element) {
            answer = c;
            break;
        }
    if (!answer) return fail(QStringLiteral("Malformed SOAP answer: no body element"));
    if (hasLocalName(answer, "Fault")) {
        QString text = textOf(childLocal(answer, "faultstring"));
        if (text.isEmpty()) // SOAP 1.2 form
            text = textOf(childLocal(childLocal(answer, "Reason"), "Text"));
        return fail(QStringLiteral("SOAP fault: ") + text);
    }
    pugi::xml_node resultNode = childLocal(answer, op.ResultElement.toUtf8().constData());
    if (!resultNode)
        return fail(QStringLiteral("Malformed SOAP answer: no %1 in %2")
                        .arg(op.ResultElement, QString::fromUtf8(answer.name())));
    // A structured result carries the answer text in its RequestResult member.
    for (pugi::xml_node c : resultNode.children())
        if (c.type() == pugi::node_element) {
            // One child element makes the result structured. Escaped markup does not count:
            // "&lt;a/&gt;" is plain text and comes back as "<a/>".
            pugi::xml_node member = childLocal(resultNode, "RequestResult");
            if (!member)
                return fail(QStringLiteral("Malformed SOAP answer: the result has no RequestResult"));
            return textOf(member);
        }
    return textOf(resultNode);
}

QNetworkRequest SoapClient::CallRequest(const SoapOperation& op)
{
    QNetworkRequest request(op.Endpoint);
    request.setAttribute(IsCallAttribute, true); // a cancel aborts it
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + op.SoapAction.toUtf8() + '"');
    return request;
}

SoapClient::Done SoapClient::CallOutcome(const SoapOperation& op, int serial)
{
    return [this, op, serial](const Outcome& outcome) {
        // A call started at serial 3 is dropped if one cancel has since made it 4.
        if (serial != _CallSerial) return; // cancelled: nobody waits for it any more
        const QString failure = ReplyFailure(outcome);
        if (!failure.isNull()) {
            emit fault(failure);
            return;
        }
        QString error;
        std::optional<QString> text = ReadResult(outcome.body, op, &error);
        // Tests for a missing result, not an empty one: an empty text is still emitted as a
        // result.
        if (!text) {
            emit fault(error);
            return;
        }
        emit result(*text);
    };
}

void SoapClient::Call(const QString& argument)
{
    if (!_Operation) {
        // Reported as an event like every other outcome, never from inside the caller.
        QTimer::singleShot(0, this,
                           [this] { emit fault(QStringLiteral("The service description is not loaded")); });
        return;
    }
    const SoapOperation op = *_Operation;
    Request(CallRequest(op), BuildEnvelope(op, argument), MaxAnswerBytes, CallOutcome(op, _CallSerial));
}

void SoapClient::CancelCalls()
{
    {
        // Declared outside the test so that the lock, when there is a waiting call, is still held
        // while the serial goes up.
        std::unique_lock<std::mutex> guard;
        if (_WaitingCall) {
            guard = std::unique_lock(_WaitingCall->lock);
            _WaitingCall->argument.reset(); // not sent yet: it never goes out
        }
        ++_CallSerial;
    }
    if (!_Worker) return;
    // The replies belong to the network thread, so the abort is posted there. Calls posted earlier
    // have started by the time it runs and are found.
    QMetaObject::invokeMethod(_Worker, [worker = _Worker] {
        const auto replies = worker->findChildren<QNetworkReply*>();
        // Aborting inside the loop leaves the list valid, because the finished handler deletes its
        // reply later, not at once.
        for (QNetworkReply* reply : replies)
            if (reply->request().attribute(IsCallAttribute).toBool() && reply->isRunning()) reply->abort();
    });
}

} // namespace Tavlo::ServiceAccess
