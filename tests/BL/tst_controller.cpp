// The request controller end to end: batches assembled and numbered, sent to a loopback SOAP
// endpoint, answers routed to callbacks, failures turned into fault codes.
#include "BL/Controller.h"
#include "ServiceAccess/Service/DataService.h"
#include "ServiceAccess/Transfer/AppClientDataPostRequest.h"
#include "ServiceAccess/Transfer/AppSettingsRequest.h"
#include "ServiceAccess/Transfer/AppStringTableRequest.h"
#include "ServiceAccess/Transfer/ConfigureLanguageRequest.h"
#include "ServiceAccess/Transfer/ContentViewRequest.h"
#include "ServiceAccess/Transfer/ContentViewResponse.h"
#include "ServiceAccess/Transfer/DeviceCredentials.h"
#include "SoapTestServer.h"
#include "Util/GlobalSettings.h"
#include "Util/Trace.h"

#include <QNetworkProxy>
#include <QTest>

using namespace Tavlo::ServiceAccess;
using Tavlo::BL::Controller;
using Tavlo::TestSupport::SoapTestServer;
using Tavlo::Util::GlobalSettings;
using Kind = SoapTestServer::Kind;

// Lets Kind serve as a column type in failureCode_data and be read back by QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(SoapTestServer::Kind)

namespace {
// The exact text expected for the batch built in startupBatch, down to attribute order. The
// credentials come first and carry no RequestId but take up position 1, so the requests count from
// 2 to 5.
const QString StartupBatch =
    R"(<Data><DeviceCredentials ApplicationKey="App" AppId="245" OS="Linux 6.1" Version="1.2.4825 - 11.09.2012" Identifier="dev-1"/>)"
    R"(<ConfigureLanguageRequest AppId="245" PreferredLanguages="de-AT;en" RequestId="2"/>)"
    R"(<AppSettingsRequest AppId="245" RequestId="3"/><AppStringTableRequest AppId="245" RequestId="4"/>)"
    R"(<ContentViewRequest RequestId="5"/></Data>)";

// These values are repeated literally in StartupBatch; change both together.
TransferDataPtr deviceCredentials()
{
    auto c = std::make_shared<DeviceCredentials>();
    c->SetApplicationKey("App");
    c->SetAppId(245);
    c->SetOS("Linux 6.1");
    c->SetVersion("1.2.4825 - 11.09.2012");
    c->SetIdentifier("dev-1");
    return c;
}

// Everything the controller says, in order, as "event:detail" lines.
struct Log
{
    // Filled from two sides, the signal handlers set up in the constructor and the callbacks made
    // by Recorder, so one list shows how signals and callbacks interleave.
    QStringList lines;
    // The handlers hold this object's address, and their connections end with the controller, not
    // with the Log. A copy would receive no signals, and a test should let its batch finish before
    // its Log goes out of scope.
    explicit Log(Controller& c)
    {
        QObject::connect(&c, &Controller::transferFault, &c,
                         [this](const QString& code) { lines << "fault:" + code; });
        QObject::connect(&c, &Controller::requestSent, &c, [this] { lines << "sent"; });
        QObject::connect(&c, &Controller::transferComplete, &c, [this] { lines << "complete"; });
    }
    TransferCallback Recorder(const QString& name)
    {
        // The name is captured by value because the callback runs later, from the event loop. An
        // answer of kind ContentViewResponse with id 5 under the name "content" gives
        // "content:ContentViewResponse#5".
        return [this, name](const TransferDataPtr& r) {
            lines << name + ":" + r->TransferDataKey() + "#" + QString::number(r->RequestId());
        };
    }
    // Looks at the last line alone, so a "sent" makes it false again. Where error records come
    // with an otherwise good answer, "fault:" is followed by "complete"; tests of that case wait
    // for "complete" instead.
    bool Done() const
    {
        return !lines.isEmpty() && (lines.last() == "complete" || lines.last().startsWith("fault:"));
    }
};

// The application's content callback: only a content answer will do.
void expectContent(const TransferDataPtr& r)
{
    // The cast yields null for a record of another kind, such as a SuccessResponse. The message
    // thrown here is what callbackErrorBecomesAFault looks for in the trace and, in debug mode, in
    // the fault.
    if (!std::dynamic_pointer_cast<ContentViewResponse>(r))
        throw std::runtime_error("ContentViewResponse is expected!");
}
} // namespace

// The controller, the data service, the settings and the trace sink are shared by the whole
// process. init and cleanup therefore reset the controller and renew server, settings and sink
// around each test, and a test queues its answers before it sends.
class TstController : public QObject
{
    Q_OBJECT
    std::unique_ptr<SoapTestServer> server;
    // Lines written through Trace while a test runs; startupBatch compares the complete list, the
    // others search it.
    QStringList trace;

private slots:
    // Keeps requests to the loopback server from being routed through a configured proxy.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    void init()
    {
        // Comes before the new server and its address are set, so no batch or callback of an
        // earlier test meets them.
        Controller::ResetForTest();
        server = std::make_unique<SoapTestServer>();
        GlobalSettings::ServiceWSDL = server->WsdlUrl();
        // Set afresh for each test, as are the debug flag and the address: timeOutIsAServiceError
        // lowers the limit, and two data-driven tests switch debug on.
        GlobalSettings::ServiceRequestTimeout = 10;
        GlobalSettings::DebugEnabled = false;
        trace.clear();
        // Installed last, so lines traced during the set-up stay out of the list. The sink refers
        // to this object and is taken out again in cleanup.
        Tavlo::Util::Trace::SetSink([this](const QString& l) { trace << l; });
    }
    void cleanup()
    {
        Tavlo::Util::Trace::SetSink({});
        // The controller is reset while the server still exists, then the server goes.
        Controller::ResetForTest();
        server.reset();
    }

    void startupBatch()
    {
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        c.InitializeRequest();
        auto lang = std::make_shared<ConfigureLanguageRequest>();
        lang->SetAppId(245);
        // The list becomes one attribute joined by semicolons, "de-AT;en", in the order given.
        lang->SetPreferredLanguages({"de-AT", "en"});
        c.AddRequest(lang, [](const TransferDataPtr&) {});
        auto settings = std::make_shared<AppSettingsRequest>();
        settings->SetAppId(245);
        c.AddRequest(settings);
        auto strings = std::make_shared<AppStringTableRequest>();
        strings->SetAppId(245);
        // With -1 the LanguageId attribute is left out of the XML; singleRequestIsNumberedTwo
        // shows that 1 is written.
        strings->SetLanguageId(-1);
        c.AddRequest(strings);
        c.AddRequest(std::make_shared<ContentViewRequest>());
        // The ids are in place before anything is sent, so a caller can inspect the finished batch
        // here.
        QCOMPARE(c.RequestList().toXml().ToString(), StartupBatch);
        QCOMPARE(
            trace,
            QStringList({"Controller:InitializeRequest",
                         "Controller:AddRequest: Sorvi.Tavlo.ServiceAccess.Transfer.ConfigureLanguageRequest",
                         "Controller:AddRequest: Sorvi.Tavlo.ServiceAccess.Transfer.AppSettingsRequest",
                         "Controller:AddRequest: Sorvi.Tavlo.ServiceAccess.Transfer.AppStringTableRequest",
                         "Controller:AddRequest: Sorvi.Tavlo.ServiceAccess.Transfer.ContentViewRequest"}));

        Log log(c);
        c.SendRequests();
        // "sent" is logged before SendRequests returns. The answer needs the event loop, which
        // first runs in the wait below.
        QCOMPARE(log.lines, QStringList{"sent"});
        QTRY_VERIFY(log.Done());
        // What arrives at the server is character for character the text the list gave before
        // sending.
        QCOMPARE(server->ReceivedBatches(), QStringList{StartupBatch});
    }

    void singleRequestIsNumberedTwo()
    {
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        auto request = std::make_shared<ContentViewRequest>();
        request->SetContentId(12);
        request->SetLanguageId(1);
        Log log(c);
        // No InitializeRequest is needed: SendRequest starts a batch of its own, credentials
        // first, then this request. Hence the count of 2 and the id 2 below.
        c.SendRequest(request, log.Recorder("content"));
        QTRY_VERIFY(log.Done());
        QCOMPARE(c.RequestList().Count(), 2);
        QVERIFY(server->ReceivedBatches().value(0).endsWith(
            R"(<ContentViewRequest ContentId="12" LanguageId="1" RequestId="2"/></Data>)"));
    }

    void nothingToSend_data()
    {
        QTest::addColumn<bool>("withCredentials");
        QTest::newRow("empty batch") << false;
        QTest::newRow("credentials alone") << true;
    }
    // Credentials do not count as a request: a batch holding nothing else is dropped just like an
    // empty one, without a signal.
    void nothingToSend()
    {
        QFETCH(bool, withCredentials);
        Controller& c = Controller::Instance();
        if (withCredentials) c.SetCredentials(deviceCredentials());
        Log log(c);
        c.InitializeRequest();
        c.SendRequests();
        // Runs the event loop for a while, so that a request started late would still show up in
        // the two checks below.
        QTest::qWait(100);
        QCOMPARE(log.lines, QStringList{});
        QCOMPARE(server->WsdlRequests(), 0);
    }

    // Error records are routed by kind and do not stop the other records; records nobody asked
    // for are dropped.
    void answerRouting()
    {
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        Log log(c);
        c.InitializeRequest();
        // Ids follow the order of adding: language 2, settings 3, strings 4, content 5, and the
        // post without a callback 6.
        c.AddRequest(std::make_shared<ConfigureLanguageRequest>(), log.Recorder("language"));
        c.AddRequest(std::make_shared<AppSettingsRequest>(), log.Recorder("settings"));
        c.AddRequest(std::make_shared<AppStringTableRequest>(), log.Recorder("strings"));
        c.AddRequest(std::make_shared<ContentViewRequest>(), log.Recorder("content"));
        c.AddRequest(std::make_shared<AppClientDataPostRequest>()); // no callback
        // Record 5 comes before record 2, and the callbacks follow that order, not the order of
        // the requests. Record 6 finds no callback, the unknown kind with id 3 does not reach
        // "settings", and id 4 gets no answer at all; none of this raises a fault.
        server->EnqueueResult(
            R"(<Data><ErrorResponse Code="OldVersion" RequestId="0"/>)"
            R"(<ContentViewResponse RequestId="5"><Content contentId="1"/></ContentViewResponse>)"
            R"(<SuccessResponse RequestId="6"/><SelectedLanguageResponse RequestId="2"/>)"
            R"(<Unknown RequestId="3"/></Data>)");
        c.SendRequests();
        QTRY_VERIFY(log.lines.endsWith("complete"));
        // The fault comes once every record is applied (a dialog then reads this answer's texts),
        // once per answer, "OldVersion" before any other code.
        QCOMPARE(log.lines,
                 QStringList({"sent", "content:ContentViewResponse#5", "language:SelectedLanguageResponse#2",
                              "fault:OldVersion", "complete"}));
        // Clears the log but not the batch, so the next SendRequests sends the same five requests
        // again.
        log.lines.clear();
        // Three errors, one fault: "OldVersion" wins although "UnknownContent" stands first. The
        // error with id 5 is not handed to the content callback.
        server->EnqueueResult(R"(<Data><ErrorResponse Code="UnknownContent" RequestId="5"/>)"
                              R"(<ErrorResponse Code="OldVersion"/><ErrorResponse Code="Other"/></Data>)");
        c.SendRequests();
        QTRY_VERIFY(log.lines.endsWith("complete"));
        QCOMPARE(log.lines, QStringList({"sent", "fault:OldVersion", "complete"}));
    }

    // With debug off, each kind of failure is reported as "ServiceError"; with debug on, the fault
    // carries the detailed message instead.
    void failureCode_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("code");
        QTest::newRow("SOAP fault") << Kind::SoapFault << QByteArray("boom") << false << "ServiceError";
        QTest::newRow("SOAP fault, debug")
            << Kind::SoapFault << QByteArray("boom") << true << "SOAP fault: boom";
        QTest::newRow("HTTP 500") << Kind::HttpError << QByteArray() << false << "ServiceError";
        // The Open element is not closed, so the HTTP exchange succeeds and the failure arises
        // when the answer is parsed.
        QTest::newRow("answer not XML")
            << Kind::Result << QByteArray("<Data><Open></Data>") << false << "ServiceError";
        QTest::newRow("empty answer, debug")
            << Kind::Result << QByteArray() << true
            << "The answer is not well-formed XML: No document element found at offset 0";
    }
    void failureCode()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, payload);
        QFETCH(bool, debug);
        QFETCH(QString, code);
        GlobalSettings::DebugEnabled = debug;
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        Log log(c);
        server->Enqueue({kind, payload, 0});
        c.SendRequest(std::make_shared<ContentViewRequest>(), log.Recorder("content"));
        QTRY_VERIFY(log.Done());
        // Leaves time for a stray "complete" to arrive; the exact comparison below would then
        // fail.
        QTest::qWait(50);
        // No completion follows a failure.
        QCOMPARE(log.lines, QStringList({"sent", "fault:" + code}));
    }

    // The retry of a failed batch: the same text, the same ids, the same callbacks.
    void retrySendsTheSameBatch()
    {
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        Log log(c);
        server->Enqueue({Kind::HttpError, {}, 0});
        server->EnqueueResult(
            R"(<Data><ContentViewResponse RequestId="2"><Content/></ContentViewResponse></Data>)");
        c.SendRequest(std::make_shared<ContentViewRequest>(), log.Recorder("content"));
        QTRY_VERIFY(log.Done());
        // SendRequests without a new InitializeRequest sends the batch the controller still holds,
        // callbacks included.
        c.SendRequests();
        QTRY_VERIFY(log.lines.endsWith("complete"));
        QCOMPARE(log.lines, QStringList({"sent", "fault:ServiceError", "sent",
                                         "content:ContentViewResponse#2", "complete"}));
        const QStringList batches = server->ReceivedBatches();
        QCOMPARE(batches.size(), 2);
        QCOMPARE(batches[1], batches[0]);
        // Two fetches for two sends: the service description is loaded again after the failure.
        QCOMPARE(server->WsdlRequests(), 2);
    }

    void timeOutIsAServiceError()
    {
        GlobalSettings::ServiceRequestTimeout = 0.3;
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        Log log(c);
        // The server gives no answer, so the time limit alone can end this request.
        server->Enqueue({Kind::Never, {}, 0});
        c.SendRequest(std::make_shared<ContentViewRequest>(), log.Recorder("content"));
        QTRY_VERIFY_WITH_TIMEOUT(log.Done(), 5000);
        QCOMPARE(log.lines, QStringList({"sent", "fault:ServiceError"}));
    }

    // A callback that refuses its record must not escape into the event loop or leave the batch
    // hanging: the failure is traced and reported.
    void callbackErrorBecomesAFault_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QString>("code");
        QTest::newRow("release") << false << "ServiceError";
        QTest::newRow("debug") << true << "ContentViewResponse is expected!";
    }
    void callbackErrorBecomesAFault()
    {
        QFETCH(bool, debug);
        QFETCH(QString, code);
        GlobalSettings::DebugEnabled = debug;
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        Log log(c);
        // A well-formed record with the right id, so it is routed to expectContent, which rejects
        // its kind. The second answer is for the resend at the end of the test.
        server->EnqueueResult(R"(<Data><SuccessResponse RequestId="2"/></Data>)");
        server->EnqueueResult(
            R"(<Data><ContentViewResponse RequestId="2"><Content/></ContentViewResponse></Data>)");
        c.SendRequest(std::make_shared<ContentViewRequest>(), expectContent);
        QTRY_VERIFY(log.Done());
        QTest::qWait(50);
        QCOMPARE(log.lines, QStringList({"sent", "fault:" + code}));
        // The trace holds the real message in both rows, even where the fault says just
        // "ServiceError".
        QVERIFY(trace.join('\n').contains("ContentViewResponse is expected!"));
        // The service is ready for the next batch.
        QCOMPARE(Tavlo::ServiceAccess::DataService::Instance().WebServiceState(),
                 Tavlo::ServiceAccess::DataService::SERVICE_LOADED);
        // The same batch and the same callback again; this time the record has the expected kind
        // and the batch completes.
        c.SendRequests();
        QTRY_VERIFY(log.lines.endsWith("complete"));
    }

    // A batch handed over while another is in flight is refused without harm to the one in flight.
    void secondBatchWhileSending()
    {
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        Log log(c);
        server->EnqueueResult(
            R"(<Data><ContentViewResponse RequestId="2"><Content/></ContentViewResponse></Data>)", 300);
        auto first = std::make_shared<ContentViewRequest>();
        first->SetContentId(1);
        c.SendRequest(first, log.Recorder("first"));
        // The batch is not yet in this state when SendRequest returns, so the test waits for it
        // before it offers the second one.
        QTRY_COMPARE(Tavlo::ServiceAccess::DataService::Instance().WebServiceState(),
                     Tavlo::ServiceAccess::DataService::SERVICE_SENDING);
        auto second = std::make_shared<ContentViewRequest>();
        second->SetContentId(2);
        c.SendRequest(second, log.Recorder("second"));
        QVERIFY(trace.contains(
            "Controller:SendRequests: DataService::ProcessXmlRequest - There is already an active request!"));
        // Index 0 holds the credentials, index 1 the request. The comparison is by pointer: the
        // list is still the first batch, not a rebuilt one with equal content.
        QCOMPARE(c.RequestList().At(1), TransferDataPtr(first));
        QTRY_VERIFY(log.Done());
        // The refusal shows in the trace only: no second "sent", no fault, and the "second"
        // callback is not called.
        QCOMPARE(log.lines, QStringList({"sent", "first:ContentViewResponse#2", "complete"}));
        QCOMPARE(server->ReceivedBatches().size(), 1);
    }

    // A callback may start the next batch at once; the rest of the answer is still routed by the
    // batch it belongs to.
    void callbackSendsTheNextBatch()
    {
        Controller& c = Controller::Instance();
        c.SetCredentials(deviceCredentials());
        Log log(c);
        server->EnqueueResult(
            R"(<Data><SuccessResponse RequestId="2"/><SuccessResponse RequestId="3"/></Data>)");
        c.InitializeRequest();
        c.AddRequest(std::make_shared<AppClientDataPostRequest>(), [&](const TransferDataPtr&) {
            log.lines << "post";
            // Replaces the controller's current batch while the first answer is still being worked
            // through. The new batch has no request with id 3, so record 3 can reach "other" only
            // through the callbacks of the first batch.
            c.SendRequest(std::make_shared<ContentViewRequest>(), log.Recorder("next"));
        });
        c.AddRequest(std::make_shared<AppClientDataPostRequest>(), log.Recorder("other"));
        c.SendRequests();
        // Counts both completions, because Done would already be true after the first.
        QTRY_COMPARE(log.lines.count("complete"), 2);
        QCOMPARE(log.lines,
                 QStringList({"sent", "post", "sent", "other:SuccessResponse#3", "complete", "complete"}));
    }
};

// Runs the tests with a QCoreApplication: an event loop for network and timers, but no display
// needed.
QTEST_GUILESS_MAIN(TstController)
#include "tst_controller.moc"
