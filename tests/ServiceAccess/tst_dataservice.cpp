// The data service against real SOAP endpoints on loopback: the state table, every kind of
// failure, the time-out, and a second, independently written service of the same form.
#include "ServiceAccess/Service/DataService.h"
#include "ServiceAccess/Service/SoapClient.h"
#include "ServiceAccess/Service/WsdlReader.h"
#include "SoapTestServer.h"
#include "Util/GlobalSettings.h"
#include "Util/Trace.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

using namespace Tavlo::ServiceAccess;
using Tavlo::TestSupport::SoapTestServer;
using Tavlo::Util::GlobalSettings;
using Tavlo::Util::XmlElement;
using Kind = SoapTestServer::Kind;

// Lets QVariant hold the enum, which addColumn and QFETCH need for the "kind" column of
// failureThenReload. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SoapTestServer::Kind)

namespace {
// Gives the tests a parsed element from literal text, so they can compare its ToString() with what
// the server received.
XmlElement batch(const char* text)
{
    return XmlElement::Parse(QByteArray(text));
}

// Collects what the data service reports.
struct Outcomes
{
    QStringList answers; // answer texts
    QStringList faults;
    // The lambdas hold this object's address and the connections last as long as the service, so
    // an Outcomes must stay where it was built while signals can still arrive.
    explicit Outcomes(DataService& s)
    {
        QObject::connect(&s, &DataService::serviceResponse, &s,
                         [this](const XmlElement& a) { answers << a.ToString(); });
        QObject::connect(&s, &DataService::serviceFault, &s, [this](const QString& e) { faults << e; });
    }
    // Counts both kinds, so a wait ends on whichever comes first. A test that expects an answer
    // then fails at once on a fault instead of waiting for its limit.
    int Count() const { return int(answers.size() + faults.size()); }
};

// Port 0 makes the system choose a free port. The number is read before the listener closes, and a
// connection to it afterwards finds nobody listening.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}
} // namespace

// Drives the DataService singleton through its states: a first batch loads the service description
// and is then sent, later ones are sent directly, and a failure returns to SERVICE_NOTLOADED. Most
// tests point GlobalSettings at a local server, queue its answers before the request, and let
// Outcomes collect the signals while a QTRY macro runs the event loop. As singleton, settings and
// trace sink are shared by all tests, init() and cleanup() put them back around each one. The last
// two tests check WsdlReader and SoapClient without any network.
class TstDataService : public QObject
{
    Q_OBJECT
private slots:
    // A proxy set up on the machine could otherwise take the loopback requests.
    void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    void init()
    {
        // The service is a singleton, so without this a loaded description or a pending request
        // would carry over from the previous test.
        DataService::ResetForTest();
        // In seconds. traceKeepsSecretsOut expects this very value in its trace line; timeOut and
        // endlessAnswers set their own.
        GlobalSettings::ServiceRequestTimeout = 10;
        GlobalSettings::DebugEnabled = false;
    }
    // Runs even when a check has ended the test early. The sink in traceKeepsSecretsOut refers to
    // a local list, which is gone by then.
    void cleanup() { Tavlo::Util::Trace::SetSink({}); }

    // Follows one batch through all states, then a second one that finds the description loaded.
    void firstBatchLoadsDescriptionThenSends()
    {
        SoapTestServer server;
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        DataService& s = DataService::Instance();
        Outcomes out(s);
        // Characters that need escaping inside the SOAP text argument, a CR among them.
        const XmlElement b =
            batch("<Data><DeviceCredentials AppId=\"245\" Version=\"a &amp; &lt;b&gt; &quot;c&quot;\"/>"
                  "<X>1 &lt; 2 &amp;&amp; line&#13;end</X></Data>");
        // Queued before the request, because the server answers as soon as the batch arrives.
        server.EnqueueResult(R"(<Data><SuccessResponse RequestId="2"/></Data>)");
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_NOTLOADED);
        s.ProcessXmlRequest(b);
        // The state changes inside the call itself; the event loop has not run yet.
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_LOADING);
        QTRY_COMPARE(out.Count(), 1);
        QCOMPARE(out.answers, QStringList{R"(<Data><SuccessResponse RequestId="2"/></Data>)"});
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_LOADED);
        QCOMPARE(server.WsdlRequests(), 1);
        // Compared with the element's own text, not the literal above, as writing it out may
        // choose other escapes. An unescaped CR would be read back as a line feed and show up
        // here.
        QCOMPARE(server.ReceivedBatches(), QStringList{b.ToString()});
        // The quotes are part of the SOAPAction header's value in SOAP 1.1.
        QCOMPARE(server.ReceivedSoapActions(), QList<QByteArray>{"\"http://tempuri.org/ProcessXmlRequest\""});

        // Loaded: the next batch goes out at once, without another description load.
        s.ProcessXmlRequest(batch("<Data><Second/></Data>"));
        // Going straight to SENDING, past LOADING, shows that the description was kept; the
        // request count of 1 below confirms it.
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_SENDING);
        QTRY_COMPARE(out.Count(), 2);
        QCOMPARE(server.WsdlRequests(), 1);
        QCOMPARE(server.ReceivedBatches().last(), QString("<Data><Second/></Data>"));
    }

    void firstBatchGoesOutWhileThisThreadIsBusy()
    {
        // The first batch follows the description from the network thread: it reaches a service on
        // a thread of its own while this thread does not return to its event loop.
        QThread serverThread;
        // Started first so that the server has a running event loop as soon as it is moved there.
        serverThread.start();
        auto* server = new SoapTestServer;
        // Everything on the server is set up before moveToThread; afterwards it belongs to the
        // other thread.
        server->EnqueueResult("<Data><A/></Data>");
        GlobalSettings::ServiceWSDL = server->WsdlUrl();
        // Written on the server's thread and read on this one, hence atomic.
        std::atomic<bool> received = false;
        // A direct connection runs the lambda in the thread that emits. A queued one would need an
        // event loop and could be late.
        connect(server, &SoapTestServer::callReceived, server, [&received] { received = true; },
                Qt::DirectConnection);
        server->moveToThread(&serverThread);
        // Also runs when a check returns early. The server is deleted in its own thread, and the
        // blocking call ensures that this is done before the loop quits. wait() comes last because
        // a QThread must not be destroyed while it runs.
        auto stop = qScopeGuard([&] {
            QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
            serverThread.quit();
            serverThread.wait();
        });
        DataService& s = DataService::Instance();
        Outcomes out(s);
        s.ProcessXmlRequest(batch("<Data><First/></Data>"));
        const QDeadlineTimer busy(3000);
        // Sleeps without handling events, so nothing that needs this thread's loop can help the
        // batch along. Three seconds bound the wait.
        while (!received && !busy.hasExpired())
            QThread::msleep(2);
        QVERIFY(received);
        // Only here does the event loop run again and deliver the answer to Outcomes.
        QTRY_COMPARE(out.Count(), 1);
        QCOMPARE(out.answers, QStringList{"<Data><A/></Data>"});
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_LOADED);
    }

    // While the description loads there is room for one waiting batch. A second call takes its
    // place without an error, so two calls lead to one request and one outcome.
    void batchWhileLoadingReplacesTheWaitingOne()
    {
        SoapTestServer server;
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        DataService& s = DataService::Instance();
        Outcomes out(s);
        s.ProcessXmlRequest(batch("<Data><First/></Data>"));
        s.ProcessXmlRequest(batch("<Data><Later/></Data>"));
        QTRY_COMPARE(out.Count(), 1);
        // Gives a stray first batch time to arrive before the received ones are compared.
        QTest::qWait(50);
        QCOMPARE(server.ReceivedBatches(), QStringList{"<Data><Later/></Data>"});
        QCOMPARE(server.WsdlRequests(), 1);
    }

    // Once a batch has been sent it can no longer be replaced: the next call throws at once and
    // leaves the running request alone.
    void secondBatchInFlightIsRefused()
    {
        SoapTestServer server;
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        DataService& s = DataService::Instance();
        Outcomes out(s);
        server.EnqueueResult("<Data><A/></Data>", 200);
        s.ProcessXmlRequest(batch("<Data><First/></Data>"));
        // The wait runs the event loop so that the load can finish; the second call must come
        // while the first batch is still unanswered.
        QTRY_COMPARE(s.WebServiceState(), DataService::SERVICE_SENDING);
        try {
            s.ProcessXmlRequest(batch("<Data><Second/></Data>"));
            QFAIL("no error raised");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString(e.what()),
                     QString("DataService::ProcessXmlRequest - There is already an active request!"));
        }
        // The refusal adds no fault: the one outcome is the answer to the first batch.
        QTRY_COMPARE(out.Count(), 1);
        QCOMPARE(out.answers, QStringList{"<Data><A/></Data>"});
        QCOMPARE(server.ReceivedBatches(), QStringList{"<Data><First/></Data>"});
    }

    // Here the result arrives as child elements instead of escaped text. Receivers must get the
    // same answer text either way.
    void resultAsStructure()
    {
        SoapTestServer server;
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        DataService& s = DataService::Instance();
        Outcomes out(s);
        server.Enqueue({Kind::StructuredResult, R"(<Data><SuccessResponse RequestId="2"/></Data>)", 0});
        s.ProcessXmlRequest(batch("<Data/>"));
        QTRY_COMPARE(out.Count(), 1);
        QCOMPARE(out.answers, QStringList{R"(<Data><SuccessResponse RequestId="2"/></Data>)"});
    }

    void failureThenReload_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("message"); // part of the failure's text

        QTest::newRow("HTTP 500") << Kind::HttpError << QByteArray() << "HTTP 500";
        // The "&" has to survive being escaped in the envelope and read back, since the message
        // shows it plain.
        QTest::newRow("SOAP fault") << Kind::SoapFault << QByteArray("Server was unable & gave up")
                                    << "SOAP fault: Server was unable & gave up";
        QTest::newRow("garbage instead of an envelope")
            << Kind::Garbage << QByteArray("\x01\x02 not xml") << "Malformed SOAP answer";
        // A well-formed envelope that lacks the expected element, so parsing succeeds and the
        // search for the result fails.
        QTest::newRow("envelope without result")
            << Kind::Garbage << SoapTestServer::ResultEnvelope("<Other/>") << "no ProcessXmlRequestResult";
        // The envelope is sound and only the text inside it is broken: Open is never closed. This
        // is found in the second parse, that of the answer itself.
        QTest::newRow("answer text not well-formed")
            << Kind::Result << QByteArray("<Data><Open></Data>") << "not well-formed";
        // Empty text has no root element, so it counts as malformed and not as an empty answer.
        QTest::newRow("empty answer text") << Kind::Result << QByteArray() << "not well-formed";
    }
    // Each row fails one request, then proves that the service recovers by itself with the next
    // batch.
    void failureThenReload()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, payload);
        QFETCH(QString, message);
        SoapTestServer server;
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        DataService& s = DataService::Instance();
        Outcomes out(s);
        // Answers are used in the order they were queued: the failure for batch One, the good one
        // for batch Two.
        server.Enqueue({kind, payload, 0});
        server.EnqueueResult("<Data/>");
        s.ProcessXmlRequest(batch("<Data><One/></Data>"));
        QTRY_COMPARE(out.Count(), 1);
        QCOMPARE(out.faults.size(), 1);
        QVERIFY2(out.faults[0].contains(message), qPrintable(out.faults[0]));
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_NOTLOADED);

        // The next batch loads the description again before it is sent.
        s.ProcessXmlRequest(batch("<Data><Two/></Data>"));
        // The count runs on over both batches: one fault plus one answer makes 2.
        QTRY_COMPARE(out.Count(), 2);
        QCOMPARE(out.answers, QStringList{"<Data/>"});
        // Two loads for two batches, because the failure discarded the description.
        QCOMPARE(server.WsdlRequests(), 2);
    }

    void descriptionFailures_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("host unreachable") << false;
        QTest::newRow("description missing") << true;
    }
    void descriptionFailures()
    {
        QFETCH(bool, reachable);
        SoapTestServer server;
        // Set for both rows. In the unreachable row this server is not addressed at all and only
        // serves the final check.
        server.SetWsdlAvailable(false);
        GlobalSettings::ServiceWSDL =
            reachable ? server.WsdlUrl()
                      : QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(closedPort());
        DataService& s = DataService::Instance();
        Outcomes out(s);
        s.ProcessXmlRequest(batch("<Data><One/></Data>"));
        QTRY_COMPARE(out.Count(), 1);
        QCOMPARE(out.faults.size(), 1);
        QVERIFY(!out.faults[0].isEmpty());
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_NOTLOADED);
        QVERIFY(server.ReceivedBodies().isEmpty()); // the waiting batch is not sent after a failure
    }

    void timeOut()
    {
        SoapTestServer server;
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        // 0.3 seconds keeps the test short; the setting takes fractions.
        GlobalSettings::ServiceRequestTimeout = 0.3;
        DataService& s = DataService::Instance();
        Outcomes out(s);
        server.Enqueue({Kind::Never, {}, 0});
        QElapsedTimer clock;
        // Started before the request, so the measured time covers the description load as well.
        clock.start();
        s.ProcessXmlRequest(batch("<Data/>"));
        QTRY_COMPARE_WITH_TIMEOUT(out.Count(), 1, 5000);
        QCOMPARE(out.faults.size(), 1);
        QVERIFY2(out.faults[0].contains("timed out"), qPrintable(out.faults[0]));
        // A fault that came sooner would have another cause than the time-out. The bound lies
        // below 300 ms to leave room for timers that fire slightly early.
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_NOTLOADED);
    }

    // A description or an answer that never ends is cut off at its limit, long before the time-out.
    void endlessAnswers_data()
    {
        QTest::addColumn<bool>("endlessWsdl");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<qint64>("limit");
        // The payload stays empty because the request ends at the description and no batch is
        // sent.
        QTest::newRow("description") << true << QByteArray() << SoapClient::MaxWsdlBytes;
        QTest::newRow("answer") << false << QByteArray() << SoapClient::MaxAnswerBytes;
        QTest::newRow("answer of an announced length") << false << QByteArray("announced")
                                                       << SoapClient::MaxAnswerBytes;
    }
    void endlessAnswers()
    {
        QFETCH(bool, endlessWsdl);
        QFETCH(QByteArray, payload);
        QFETCH(qint64, limit);
        SoapTestServer server;
        server.SetWsdlEndless(endlessWsdl);
        server.Enqueue({Kind::Endless, payload, 0});
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        // Twice the 30 seconds waited below, so that the time-out cannot produce the fault this
        // test looks for.
        GlobalSettings::ServiceRequestTimeout = 60;
        DataService& s = DataService::Instance();
        Outcomes out(s);
        s.ProcessXmlRequest(batch("<Data/>"));
        QTRY_COMPARE_WITH_TIMEOUT(out.Count(), 1, 30000);
        QCOMPARE(out.faults.size(), 1);
        // The message names the limit in bytes, which tells the cut-off from any other fault and
        // the description's limit from the answer's.
        QVERIFY2(out.faults[0].contains(QString::number(limit)), qPrintable(out.faults[0]));
        QCOMPARE(s.WebServiceState(), DataService::SERVICE_NOTLOADED);
    }

    // Puts one secret into the answer and one into the request, then searches the whole trace for
    // both values. The lines themselves must still appear, so leaving out the trace would not
    // pass.
    void traceKeepsSecretsOut()
    {
        SoapTestServer server;
        GlobalSettings::ServiceWSDL = server.WsdlUrl();
        QStringList trace;
        Tavlo::Util::Trace::SetSink([&](const QString& l) { trace << l; });
        DataService& s = DataService::Instance();
        Outcomes out(s);
        server.EnqueueResult(
            R"(<Data><SettingsResponse RequestId="3"><Setting key="TwitterConsumerSecret" value="s3cr3t"/></SettingsResponse></Data>)");
        s.ProcessXmlRequest(batch(
            R"(<Data><AppSettingsPostRequest><Setting key="FacebookAppKey" value="k3y"/></AppSettingsPostRequest></Data>)"));
        QTRY_COMPARE(out.Count(), 1);
        // Joined, so that one search covers every line.
        const QString all = trace.join('\n');
        QVERIFY(all.contains("LoadWebService: WSDL=" + server.WsdlUrl() + "; TimeOut=10"));
        // Looks for a list entry that equals the 29 signs, not for a line that merely contains
        // them.
        QVERIFY(trace.contains(QString(29, '=')));
        QVERIFY(all.contains("DataService::Request: <Data><AppSettingsPostRequest>"));
        QVERIFY(all.contains("DataService::Result:<Data><SettingsResponse"));
        QVERIFY2(!all.contains("s3cr3t") && !all.contains("k3y"), qPrintable(all));
        // The answer itself is handed on unchanged.
        QVERIFY(out.answers[0].contains("s3cr3t"));
    }

    // A service of the same form written without our code: other namespace, element names,
    // SOAPAction and endpoint, unqualified members, a structured result.
    void independentService()
    {
        QProcess service;
        service.setProgram("python3");
        service.setArguments({QStringLiteral(TAVLO_TEST_SUPPORT_DIR "/asmx_service.py"), "--lifetime", "60"});
        service.start();
        QVERIFY2(service.waitForStarted(5000), "python3 is needed for this test");
        // The port is known only once the service has printed a complete line, so wait for that
        // and not just for the process to start.
        QTRY_VERIFY_WITH_TIMEOUT(service.canReadLine(), 10000);
        const QByteArray line = service.readLine().trimmed();
        QVERIFY2(line.startsWith("PORT "), line.constData());
        // The number follows the five characters of "PORT ": "PORT 8080" would give 8080.
        GlobalSettings::ServiceWSDL =
            QStringLiteral("http://127.0.0.1:%1/Service.asmx?WSDL").arg(line.mid(5).toInt());

        DataService& s = DataService::Instance();
        Outcomes out(s);
        s.ProcessXmlRequest(batch(
            R"(<Data><DeviceCredentials ApplicationKey="App" AppId="245" OS="Linux" Version="1.2.4825 - 11.09.2012" Identifier="x"/>)"
            R"(<ConfigureLanguageRequest AppId="245" PreferredLanguages="de-AT;en" RequestId="2"/><AppSettingsRequest AppId="245" RequestId="3"/>)"
            R"(<AppStringTableRequest AppId="245" RequestId="4"/><ContentViewRequest RequestId="5"/></Data>)"));
        QTRY_COMPARE_WITH_TIMEOUT(out.Count(), 1, 10000);
        // Checked before answers[0] is read: after a fault that list would be empty, and this
        // comparison prints the fault's text.
        QCOMPARE(out.faults, QStringList{});
        QCOMPARE(
            out.answers[0],
            QString(
                R"(<Data><SelectedLanguageResponse SelectedLanguageId="2" RequestId="2"/>)"
                R"(<SettingsResponse RequestId="3"><Setting key="viewBGColor" value="0xFFFFFF"/></SettingsResponse>)"
                R"(<StringTableResponse LoadedLanguageId="2" RequestId="4"><String key="Hello" value="Hello &amp; welcome"/></StringTableResponse>)"
                R"(<ContentViewResponse RequestId="5"><Content contentId="1" title="Start"/></ContentViewResponse></Data>)"));
        // Asks the process to end and forces it only after three seconds. On an early return the
        // QProcess destructor kills it.
        service.terminate();
        if (!service.waitForFinished(3000)) service.kill();
    }

    void descriptionRead_data()
    {
        QTest::addColumn<QByteArray>("wsdl");
        QTest::addColumn<QString>("endpoint"); // empty: expect an error containing `error`
        QTest::addColumn<QString>("error");

        // Nothing listens on port 8245; the description is only text here, and each later row
        // changes one detail in a copy of it.
        const QByteArray full = SoapTestServer::Wsdl(8245);
        QTest::newRow("SOAP 1.1 port beside a 1.2 one")
            << full << "http://127.0.0.1:8245/Service.asmx" << QString();
        // The address has no host, so it is resolved against the URL the description came from.
        // That is why port 9000 appears in the result instead of 8245.
        QByteArray relative = full;
        relative.replace("location=\"http://127.0.0.1:8245/Service.asmx\"", "location=\"/svc/Service.asmx\"");
        QTest::newRow("relative address")
            << relative << "http://127.0.0.1:9000/svc/Service.asmx" << QString();
        QByteArray only12 = full;
        only12.replace("<soap:binding ", "<soap12:binding ");
        QTest::newRow("no SOAP 1.1 binding") << only12 << QString() << "no SOAP 1.1 binding";
        QByteArray other = full;
        // The closing ">" in the pattern limits the change to elements where the name is the last
        // attribute.
        other.replace("name=\"ProcessXmlRequest\">", "name=\"Something\">");
        QTest::newRow("operation missing")
            << other << QString() << "no SOAP 1.1 binding of operation ProcessXmlRequest";
        QByteArray noMember = full;
        // Spoils the attribute's name, so the wrapper's element is still there but has no name to
        // read.
        noMember.replace("name=\"xmlRequest\"", "nom=\"xmlRequest\"");
        QTest::newRow("wrapper without member") << noMember << QString() << "has no member";
        // Well-formed XML with the wrong root, unlike the next row, which fails in the parser.
        QTest::newRow("not a description")
            << QByteArray("<html><body>Hello</body></html>") << QString() << "no definitions element";
        QTest::newRow("not XML") << QByteArray("{}") << QString() << "WSDL: ";
    }
    void descriptionRead()
    {
        QFETCH(QByteArray, wsdl);
        QFETCH(QString, endpoint);
        QFETCH(QString, error);
        QString message;
        const auto op = WsdlReader::Read(wsdl, "ProcessXmlRequest",
                                         QUrl("http://127.0.0.1:9000/Service.asmx?WSDL"), &message);
        // An empty endpoint marks the rows that must fail. They end here, since there is no
        // operation to look into.
        if (endpoint.isEmpty()) {
            QVERIFY(!op);
            QVERIFY2(message.contains(error), qPrintable(message));
            return;
        }
        // Returns on failure, with the reader's message, before op is dereferenced below.
        QVERIFY2(op, qPrintable(message));
        QCOMPARE(op->Endpoint.toString(), endpoint);
        QCOMPARE(op->SoapAction, QString("http://tempuri.org/ProcessXmlRequest"));
        QCOMPARE(op->RequestNamespace, QString("http://tempuri.org/"));
        QCOMPARE(op->RequestElement + "/" + op->ParameterElement, QString("ProcessXmlRequest/xmlRequest"));
        QVERIFY(op->ParameterQualified);
        QCOMPARE(op->ResponseElement + "/" + op->ResultElement,
                 QString("ProcessXmlRequestResponse/ProcessXmlRequestResult"));
    }

    // Compares the envelope byte for byte, so a change in spacing, prefixes or escaping shows up
    // here.
    void envelopeShape()
    {
        SoapOperation op;
        // The "&" must come out as &amp; inside the namespace attribute.
        op.RequestNamespace = "urn:a&b";
        op.RequestElement = "Call";
        op.ParameterElement = "arg";
        // Unqualified means that arg is written without the m: prefix. As no default namespace is
        // declared, it is then in none, while Call is in the operation's.
        op.ParameterQualified = false;
        QCOMPARE(
            SoapClient::BuildEnvelope(op, "<Data a=\"1\"/>"),
            QByteArray(
                R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
                R"(<soap:Body><m:Call xmlns:m="urn:a&amp;b"><arg>&lt;Data a=&quot;1&quot;/&gt;</arg></m:Call></soap:Body></soap:Envelope>)"));
    }
};

// Sockets, timers and signals need an event loop but no display, so the core application is
// enough.
QTEST_GUILESS_MAIN(TstDataService)
#include "tst_dataservice.moc"
