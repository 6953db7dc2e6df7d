// tavlo-service: serve | import DIR | check DIR | export newsletter|sweepstake|coupons | strings | reference
// | new DIR --app N
#include "ClientFolderCheck.h"
#include "ClientFolderReference.h"
#include "CsvExport.h"
#include "Database.h"
#include "FolderWatch.h"
#include "HttpServer.h"
#include "Importer.h"
#include "Probes.h"
#include "PublicOrigin.h"
#include "ServiceServer.h"
#include "Store.h"
#include "StringKeyCheck.h"
#include "TermSignal.h"
#include "TlsFiles.h"
#include "Util/BuiltInTexts.h"
#include "Util/Trace.h"
#include "Util/Xml.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/resource.h>

using namespace Tavlo::Service;

namespace {

// Goes to stderr with exit code 2 when the command is missing or unknown, and to stdout with exit
// code 0 when help was asked for.
constexpr char Usage[] =
    "Usage: tavlo-service serve|import|check|export|strings|reference|new [options]   (--help after a "
    "command for its options)\n";

// Shared, through Prepare(), by the commands that open a database: serve, import and export.
QCommandLineOption DbOption()
{
    return QCommandLineOption(QStringLiteral("db"),
                              QStringLiteral("SQLite file, or postgresql://user@host:port/dbname "
                                             "(default: %1).")
                                  .arg(Database::DefaultFile()),
                              QStringLiteral("db"));
}

QCommandLineOption VerboseOption()
{
    return QCommandLineOption(QStringLiteral("verbose"),
                              QStringLiteral("Trace requests and answers to stderr."));
}

// Call it after adding the command's own options: process() parses at once, and an option it does
// not know yet ends the program with an error. The commands that need no database call process()
// themselves and so do not accept --db.
void Prepare(QCommandLineParser& p, const QString& description, const QStringList& args)
{
    p.setApplicationDescription(description);
    p.addHelpOption();
    p.addOption(DbOption());
    p.addOption(VerboseOption());
    // Does not return for --help or a bad option; it prints its text and exits.
    p.process(args);
    if (p.isSet(QStringLiteral("verbose"))) Tavlo::Util::Trace::SetEnabled(true);
}

// A serve option with a whole-number value and its default.
struct Limit
{
    const char* name;
    // Holds a %1 that Serve() fills with the fallback, so the help text and the real default
    // cannot drift apart.
    const char* help;
    long long fallback;
    // Both ends are allowed values.
    long long min, max;
};

// The contents (app id -> content ids) that name a weather place for the service to fill: a
// "Weather" element with no data of its own.
std::map<int, std::set<qint64>> WeatherPlaces(Database& db)
{
    // The LIKE in the query is a coarse filter that spares parsing most contents; it also matches
    // longer element names beginning with Weather. The XPath below decides.
    std::map<int, std::set<qint64>> places;
    QSqlQuery q(db.Connection());
    if (!q.exec(QStringLiteral("SELECT app_id, content_id, xml FROM contents WHERE xml LIKE '%<Weather%'")))
        return places;
    while (q.next()) {
        const Tavlo::Util::XmlElement content = Tavlo::Util::XmlElement::Parse(q.value(2).toString());
        // Content that does not parse is passed over, as this list serves only a hint at start.
        if (!content) continue;
        // Takes Weather elements at any depth that have no child elements, and counts them only
        // when both coordinates are given. The set keeps a content id once, however many places
        // that content names.
        for (const pugi::xpath_node& w : content.Node().select_nodes("//Weather[not(*)]"))
            if (w.node().attribute("latitude") && w.node().attribute("longitude"))
                places[q.value(0).toInt()].insert(q.value(1).toLongLong());
    }
    return places;
}

// What a folder check found that does not stop an import, one line each.
void PrintWarnings(const QStringList& warnings)
{
    for (const QString& w : warnings)
        std::fprintf(stderr, "%s\n", qPrintable(w));
}

// --log-format json: every log line a JSON object of its own, for log shippers.
void JsonLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The order follows the numeric values of QtMsgType, where info comes last with 4 although it
    // is less severe than a warning. A value outside the table is logged as info.
    static const char* const levels[] = {"debug", "warning", "critical", "fatal", "info"};
    QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("level"), QLatin1String(type >= 0 && type <= QtInfoMsg ? levels[type] : "info")},
        {QStringLiteral("message"), message},
    };
    // Qt calls the category of plain qDebug() or qWarning() lines "default"; it says nothing, so
    // it is left out.
    if (context.category && std::strcmp(context.category, "default") != 0)
        line.insert(QStringLiteral("category"), QLatin1String(context.category));
    // Compact JSON has no line breaks of its own and escapes those in the message, so one entry
    // stays one line. Text and newline go out in a single fwrite, which keeps lines from different
    // threads from mixing.
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

// "HOST:PORT" with a numeric host (or localhost); nullopt otherwise.
std::optional<std::pair<QHostAddress, quint16>> ParseListen(const QString& listen)
{
    // The last colon, because an IPv6 host has colons itself: [::1]:8245 splits into [::1] and
    // 8245, and the brackets are taken off below.
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    const uint port = listen.mid(colon + 1).toUInt(&portOk);
    QString hostText = colon > 0 ? listen.left(colon) : QString();
    if (hostText.startsWith(u'[') && hostText.endsWith(u']')) hostText = hostText.mid(1, hostText.size() - 2);
    // QHostAddress parses numbers and looks up no names, so a host name gives a null address and
    // is refused further down; localhost is the one name handled, as 127.0.0.1.
    const QHostAddress address =
        hostText == u"localhost" ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(hostText);
    // A text without a colon and one that starts with it, such as :8245, both fail the first test.
    // The port is checked before it is narrowed to 16 bits, where 70000 would turn into 4464. Port
    // 0 passes and asks the system for a free port.
    if (colon <= 0 || !portOk || port > 65535 || address.isNull()) return std::nullopt;
    return std::pair{address, quint16(port)};
}

// An IPv6 address gets brackets so that a port can follow it, as in [::1]:8245.
QString Shown(const QHostAddress& address)
{
    return address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']'
                                                               : address.toString();
}

// Every connection is a descriptor; the soft limit is often far below what the service may hold.
void RaiseDescriptorLimit()
{
    // A process may raise its soft limit up to the hard one without privileges. If that fails, the
    // service runs on with the limit it has.
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// Checks the options before it opens the database or binds a port, and returns 2 for a wrong
// option value, 1 when it cannot listen. After that it stays in the event loop until the
// termination signal has been handled.
int Serve(QCoreApplication& app, const QStringList& args)
{
    // A default-constructed ServeOptions supplies the fallbacks below, so defaults are changed
    // there and not here.
    const ServeOptions defaults;
    // The order matters: the values are read back by index further down, from value[0] for the
    // connections to value[8] for the picture queue. A new entry belongs at the end, or the
    // indexes after it must move along.
    const Limit limits[] = {
        {"max-connections", "Open connections in all (default %1).", defaults.http.connections, 1, 1000000},
        {"max-connections-per-address", "Open connections from one address (default %1).",
         defaults.http.connectionsPerAddress, 1, 1000000},
        {"timeout", "Seconds a connection may stay silent: idle, in its headers or its body (default %1).",
         defaults.http.timeoutSeconds, 1, 3600},
        {"connection-memory", "Bytes a connection may hold for its request line and headers (default %1).",
         (long long)defaults.http.connectionMemory, 8192, 16 * 1024 * 1024},
        {"network-threads", "Threads reading and writing connections (default %1).",
         defaults.http.networkThreads, 1, 256},
        {"workers",
         "Threads answering SOAP batches, each with its own database connection (default %1; 16 on "
         "PostgreSQL).",
         defaults.contentWorkers, 1, 256},
        {"queue", "Batches waiting for a worker before the service answers 503 (default %1).",
         defaults.contentQueue, 0, 1000000},
        {"picture-workers", "Threads scaling pictures (default %1).", defaults.pictureWorkers, 1, 256},
        {"picture-queue", "Pictures waiting for a worker before the service answers 503 (default %1).",
         defaults.pictureQueue, 0, 1000000},
    };
    QCommandLineParser p;
    // The fallback is registered as the option's default text, so an option that was not given
    // passes through the same parsing and range test as one that was.
    for (const Limit& l : limits)
        p.addOption({QString::fromLatin1(l.name), QString::fromLatin1(l.help).arg(l.fallback),
                     QStringLiteral("n"), QString::number(l.fallback)});
    p.addOption(
        {QStringLiteral("listen"),
         QStringLiteral("Address and port to listen on (default 127.0.0.1:8245; port 0 picks a free one)."),
         QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8245")});
    // Has no default value, so that isSet() can tell whether the setting from the environment is
    // to be replaced. The other feed options work the same way.
    p.addOption(
        {QStringLiteral("weather-url"),
         QStringLiteral("Forecast address (JSON, current weather and daily forecast) for contents that "
                        "name a place (default: TAVLO_WEATHER_URL; none: no weather is filled in)."),
         QStringLiteral("url")});
    p.addOption({QStringLiteral("feed-base"),
                 QStringLiteral("Address that relative news feed addresses resolve against (default: "
                                "TAVLO_FEED_BASE, else the client's own feeds/ on this service)."),
                 QStringLiteral("url")});
    p.addOption({QStringLiteral("feed-max-age"),
                 QStringLiteral(
                     "Seconds a fetched forecast or feed is used (default: TAVLO_FEED_MAX_AGE, else 1800)."),
                 QStringLiteral("seconds")});
    p.addOption({QStringLiteral("feed-items"),
                 QStringLiteral("Newest news items sent per feed (default: TAVLO_FEED_ITEMS, else 20)."),
                 QStringLiteral("count")});
    p.addOption(
        {QStringLiteral("allow-private-fetch"),
         QStringLiteral("Also fetch feeds and forecasts from loopback, private and link-local addresses "
                        "(by default only public ones are fetched).")});
    p.addOption(
        {QStringLiteral("access-log"),
         QStringLiteral("Append a line per finished request to FILE: its timings, how it was answered, "
                        "its status and target."),
         QStringLiteral("file")});
    p.addOption(
        {QStringLiteral("tls-cert"),
         QStringLiteral("Serve HTTPS (TLS 1.2 and 1.3) with this PEM certificate (chain); needs --tls-key."),
         QStringLiteral("file")});
    p.addOption(
        {QStringLiteral("tls-key"),
         QStringLiteral("The PEM private key of --tls-cert; the file must be readable only by its owner."),
         QStringLiteral("file")});
    p.addOption(
        {QStringLiteral("public-url"),
         QStringLiteral("The address devices reach this service at (https://host[:port]); every address "
                        "the service hands out starts with it."),
         QStringLiteral("url")});
    p.addOption(
        {QStringLiteral("trusted-proxy"),
         QStringLiteral("A proxy (ADDR or ADDR/BITS; repeatable) whose Forwarded, X-Forwarded-Proto and "
                        "X-Forwarded-Host headers are believed."),
         QStringLiteral("addr")});
    p.addOption(
        {QStringLiteral("admin-listen"),
         QStringLiteral("Serve /healthz, /readyz and /metrics on this HOST:PORT instead of the public "
                        "listener (where they answer loopback clients only)."),
         QStringLiteral("host:port")});
    p.addOption({QStringLiteral("log-format"),
                 QStringLiteral("text (default) or json: one JSON object per log line on stderr."),
                 QStringLiteral("format"), QStringLiteral("text")});
    p.addOption({QStringLiteral("watch"),
                 QStringLiteral("Import the client folder DIR at start and again whenever its files change "
                                "(an edit that does not pass the import's checks is refused with its "
                                "problems; the last good version stays served)."),
                 QStringLiteral("dir")});
    p.addOption({QStringLiteral("bench-routes"),
                 QStringLiteral("Add /bench/static, the last SOAP answer as a static page.")});
    Prepare(
        p,
        QStringLiteral(
            "tavlo-service serve: serves the SOAP endpoint /Service.asmx and the image service /Image.ashx."),
        args);

    // Settled first, so that whatever Qt logs from here on has the chosen form. The messages about
    // wrong options are written straight to stderr and stay plain text.
    const QString logFormat = p.value(QStringLiteral("log-format"));
    if (logFormat == u"json") {
        qInstallMessageHandler(&JsonLogLine);
    } else if (logFormat != u"text") {
        std::fprintf(stderr, "--log-format wants text or json\n");
        return 2;
    }
    const QString listen = p.value(QStringLiteral("listen"));
    const auto listenAt = ParseListen(listen);
    if (!listenAt) {
        std::fprintf(stderr, "--listen wants HOST:PORT with a numeric address, e.g. 127.0.0.1:8245\n");
        return 2;
    }
    const auto [address, port] = *listenAt;
    // Stays empty without --admin-listen; the probes then go on the public listener.
    std::optional<std::pair<QHostAddress, quint16>> adminAt;
    if (p.isSet(QStringLiteral("admin-listen"))) {
        adminAt = ParseListen(p.value(QStringLiteral("admin-listen")));
        if (!adminAt) {
            std::fprintf(stderr,
                         "--admin-listen wants HOST:PORT with a numeric address, e.g. 127.0.0.1:9245\n");
            return 2;
        }
    }
    PublicOrigin::Settings origin;
    if (p.isSet(QStringLiteral("public-url"))) {
        const auto url = PublicOrigin::ParsePublicUrl(p.value(QStringLiteral("public-url")));
        if (!url) {
            std::fprintf(
                stderr,
                "--public-url wants an absolute http or https address, e.g. https://app.example.org\n");
            return 2;
        }
        origin.publicUrl = *url;
    }
    // Yields nothing when the option is absent and one entry for each time it was given. A single
    // bad entry stops the start, so a proxy is not dropped in silence.
    for (const QString& proxy : p.values(QStringLiteral("trusted-proxy"))) {
        const auto subnet = PublicOrigin::ParseProxy(proxy);
        if (!subnet) {
            std::fprintf(stderr, "--trusted-proxy wants ADDR or ADDR/BITS, e.g. 10.0.0.0/8, not %s\n",
                         qPrintable(proxy));
            return 2;
        }
        origin.trustedProxies.append(*subnet);
    }
    std::optional<TlsFiles> tls;
    // True when exactly one of the two is given.
    if (p.isSet(QStringLiteral("tls-cert")) != p.isSet(QStringLiteral("tls-key"))) {
        std::fprintf(stderr, "--tls-cert and --tls-key go together\n");
        return 2;
    }
    if (p.isSet(QStringLiteral("tls-cert"))) {
        QString error;
        // Loaded before anything listens, so files that cannot be used end the start with the
        // reason in error.
        tls = TlsFiles::Load(p.value(QStringLiteral("tls-cert")), p.value(QStringLiteral("tls-key")), &error);
        if (!tls) {
            std::fprintf(stderr, "tavlo-service serve: %s\n", qPrintable(error));
            return 2;
        }
    }
    // The environment comes first and an option that was given replaces its value. Permission for
    // private addresses is the exception: it is set from the option alone, in both directions.
    FeedFiller::Settings feedSettings = FeedFiller::Settings::FromEnvironment();
    if (p.isSet(QStringLiteral("weather-url")))
        feedSettings.weatherUrl = QUrl(p.value(QStringLiteral("weather-url")));
    if (p.isSet(QStringLiteral("feed-base")))
        feedSettings.feedBase = QUrl(p.value(QStringLiteral("feed-base")));
    feedSettings.allowPrivateFetch = p.isSet(QStringLiteral("allow-private-fetch"));
    bool numberOk = false;
    if (p.isSet(QStringLiteral("feed-max-age"))) {
        const qint64 seconds = p.value(QStringLiteral("feed-max-age")).toLongLong(&numberOk);
        // Zero is a valid age; the option counts seconds, the setting milliseconds.
        if (!numberOk || seconds < 0) {
            std::fprintf(stderr, "--feed-max-age wants a number of seconds\n");
            return 2;
        }
        feedSettings.maxAgeMs = seconds * 1000;
    }
    if (p.isSet(QStringLiteral("feed-items"))) {
        const int items = p.value(QStringLiteral("feed-items")).toInt(&numberOk);
        if (!numberOk || items < 1) {
            std::fprintf(stderr, "--feed-items wants a count of at least 1\n");
            return 2;
        }
        feedSettings.maxItems = items;
    }
    long long value[std::size(limits)];
    // Tells of the first value out of range and stops. The ranges in the table also keep the casts
    // below exact: the largest bound, 16 MiB, fits an int, and no negative number gets through to
    // the unsigned fields.
    for (size_t i = 0; i < std::size(limits); ++i) {
        bool ok = false;
        value[i] = p.value(QString::fromLatin1(limits[i].name)).toLongLong(&ok);
        if (!ok || value[i] < limits[i].min || value[i] > limits[i].max) {
            std::fprintf(stderr, "--%s wants a whole number from %lld to %lld\n", limits[i].name,
                         limits[i].min, limits[i].max);
            return 2;
        }
    }
    ServeOptions options;
    options.http.connections = unsigned(value[0]);
    options.http.connectionsPerAddress = unsigned(value[1]);
    options.http.timeoutSeconds = unsigned(value[2]);
    options.http.connectionMemory = size_t(value[3]);
    options.http.networkThreads = int(value[4]);
    // A count given with --workers holds on either database. The test below uses isSet() and not
    // the value, because the default number typed by the user must still win over the PostgreSQL
    // default.
    options.contentWorkers = int(value[5]);
    // PostgreSQL takes many writers at once (and commits them together); SQLite has one writer.
    if (!p.isSet(QStringLiteral("workers")) && Database::IsPostgres(p.value(QStringLiteral("db"))))
        options.contentWorkers = ServeOptions::PostgresContentWorkers;
    options.contentQueue = int(value[6]);
    options.pictureWorkers = int(value[7]);
    options.pictureQueue = int(value[8]);
    options.benchRoutes = p.isSet(QStringLiteral("bench-routes"));
    options.http.accessLog = p.value(QStringLiteral("access-log"));
    if (tls) {
        options.http.tlsCertificate = tls->certificate;
        options.http.tlsKey = tls->key;
    }
    options.origin = origin;
    // Once the check below has passed, an empty watchDir means that --watch was not given, as an
    // empty argument is refused there. The later tests rely on this.
    const QString watchDir = p.value(QStringLiteral("watch"));
    if (p.isSet(QStringLiteral("watch")) && !QFileInfo(watchDir).isDir()) {
        std::fprintf(stderr, "--watch wants a client folder, not %s\n", qPrintable(watchDir));
        return 2;
    }
    // Done before the listeners are made, as their connections draw on this limit.
    RaiseDescriptorLimit();

    // Opened here first, so a database that cannot be opened stops the start with its message. A
    // watched folder is imported into it, so there it is made when missing, as import makes it.
    const QString dbAddress = p.value(QStringLiteral("db"));
    Database db(dbAddress, watchDir.isEmpty() ? Database::Open::Existing : Database::Open::CreateIfMissing);
    // Neither the environment nor the option named a source. This only warns, naming the contents
    // concerned, and the start goes on.
    if (feedSettings.weatherUrl.isEmpty())
        for (const auto& [appId, contents] : WeatherPlaces(db)) {
            QStringList ids;
            for (qint64 id : contents)
                ids.append(QString::number(id));
            std::fprintf(stderr,
                         "serve: contents of app %d name weather places (%s), but no weather source is set "
                         "(--weather-url or TAVLO_WEATHER_URL): they go out without weather\n",
                         appId, qPrintable(ids.join(QStringLiteral(", "))));
        }
    // The server gets a pointer to this object. Locals are destroyed in reverse order, so feeds
    // has to stay declared above server.
    FeedFiller feeds(feedSettings);
    Probes probes(dbAddress); // outlives the listeners that serve it
    ServiceServer server(dbAddress, options);
    // Set before Listen(), so that the first request already finds it.
    server.SetFeeds(&feeds);
    probes.Watch(server);
    std::unique_ptr<HttpServer> admin;
    if (adminAt) {
        // A small listener of its own: one thread and 64 connections, all of which a single
        // monitoring host may use. It is given no certificate and therefore speaks plain HTTP even
        // when the public side uses TLS.
        HttpLimits adminLimits;
        adminLimits.networkThreads = 1;
        adminLimits.connections = 64;
        adminLimits.connectionsPerAddress = 64;
        admin = std::make_unique<HttpServer>(adminLimits);
        // The last argument is false here and true for the public listener, where the help of
        // --admin-listen promises answers to loopback clients only.
        probes.AddTo([&](const QString& path, HttpHandler h) { admin->Route("GET", path, std::move(h)); },
                     false);
    } else {
        probes.AddTo(
            [&](const QString& path, HttpHandler h) {
                server.Route("GET", path, std::move(h), ServiceServer::Pool::Network);
            },
            true);
    }
    // Gives the port really bound, which differs from the one asked for when that was 0; a result
    // of 0 means failure.
    const quint16 bound = server.Listen(address, port);
    if (!bound) {
        std::fprintf(stderr, "cannot listen on %s\n", qPrintable(listen));
        return 1;
    }
    quint16 adminBound = 0;
    // The assignment is meant: it keeps the bound port for the message below. Without an admin
    // server the test ends at the first operand, so adminAt is read only when it holds a value.
    if (admin && !(adminBound = admin->Listen(adminAt->first, adminAt->second))) {
        std::fprintf(stderr, "cannot listen on %s\n", qPrintable(p.value(QStringLiteral("admin-listen"))));
        return 1;
    }
    std::unique_ptr<FolderWatch> watch;
    // Comes after both listeners, so a port already in use ends the start before the folder is
    // imported. The watcher keeps using db, which is declared earlier and so lives longer.
    if (!watchDir.isEmpty()) {
        watch = std::make_unique<FolderWatch>(db, watchDir);
        watch->Start();
    }
    TermSignal term;
    // The handler uses Serve()'s locals by reference; that works because app.exec() runs inside
    // this function and the locals live until it returns.
    QObject::connect(&term, &TermSignal::received, &app, [&](int) {
        // New connections end first, so that the wait below is for work already accepted.
        server.StopListening();
        // Let the answers already written leave their sockets (for at most five seconds), then end.
        auto* drain = new QTimer(&app);
        // Shared, because the timer's handler runs long after this one has returned and has to
        // keep the clock alive; for the same reason the handler copies both it and the timer
        // pointer.
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(drain, &QTimer::timeout, &app, [&, drain, started] {
            // Waits at least 200 ms even when nothing is in flight, then ends at the first 50 ms
            // tick that finds no request open. If the last one finishes at 730 ms, the exit comes
            // at about 750 ms; a request that hangs holds it up for little more than five seconds.
            if ((started->elapsed() >= 200 && server.InFlight() == 0) || started->elapsed() > 5000) {
                drain->stop();
                app.exit(0);
            }
        });
        drain->start(50);
    });
    // Prints the bound port, the only place where a caller who asked for port 0 learns it.
    std::printf("listening on %s://%s:%u\n", tls ? "https" : "http", qPrintable(Shown(address)),
                unsigned(bound));
    if (admin)
        std::printf("admin on http://%s:%u\n", qPrintable(Shown(adminAt->first)), unsigned(adminBound));
    // When stdout is a pipe it is buffered, and the event loop below would leave these lines
    // unsent until the end.
    std::fflush(stdout);
    Tavlo::Util::Trace::Write(QStringLiteral("Service: database ") + db.Description());
    return app.exec();
}

// Has no handler of its own: main() reports a refused folder or a database error and turns it into
// exit code 1.
int Import(const QStringList& args)
{
    QCommandLineParser p;
    p.addPositionalArgument(
        QStringLiteral("DIR"),
        QStringLiteral(
            "The client folder (client.json, settings.xml, strings/, contents/, images/, media/)."));
    Prepare(p,
            QStringLiteral("tavlo-service import DIR: imports a client folder, replacing that client whole."),
            args);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "import wants one folder\n");
        return 2;
    }
    // Unlike export, import does not ask for an existing database, as it may be the command that
    // makes it.
    Database db(p.value(QStringLiteral("db")));
    QStringList warnings;
    // When the folder is refused this throws, and main() prints the warnings out of the exception;
    // the line below prints them for a successful import.
    const int appId = Importer(db).Import(p.positionalArguments().front(), &warnings);
    PrintWarnings(warnings);
    std::printf("imported app %d into %s\n", appId, qPrintable(db.Description()));
    return 0;
}

// Tells everything it finds before it decides on the exit code, so problems, warnings and gaps
// show up in one run. It opens no database, and so cannot see media ids taken by another client,
// which import refuses.
int Check(const QStringList& args)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The client folder."));
    p.setApplicationDescription(QStringLiteral(
        "tavlo-service check DIR: applies every rule of import to a client folder, writing nothing. Every "
        "problem is told in one pass, then the warnings (what imports but may not be meant); exit 1 when "
        "there is a problem."));
    p.addOption({QStringLiteral("strict"), QStringLiteral("Warnings refuse the folder too (exit 1).")});
    p.addHelpOption();
    p.process(args);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "check wants one folder\n");
        return 2;
    }
    const QString dir = p.positionalArguments().front();
    QStringList problems, warnings;
    try {
        // Assigned only when nothing is thrown. A refused folder brings both lists in the
        // exception, and other exceptions go on to main().
        warnings = Importer::Check(dir);
    } catch (const FolderFaults& e) {
        problems = e.problems;
        warnings = e.warnings;
    }
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "tavlo-service check: %d problem(s) in the client folder:\n",
                     int(problems.size()));
        for (const QString& problem : std::as_const(problems))
            std::fprintf(stderr, "%s\n", qPrintable(problem));
    }
    PrintWarnings(warnings);
    // Gaps in the string tables are the client's choice: said, not refused.
    const QStringList gaps = StringKeyCheck::Warnings(dir);
    // Gaps go to stdout, problems and warnings to stderr.
    for (const QString& warning : gaps)
        std::printf("warning: %s\n", qPrintable(warning));
    // Sent out before more is written to stderr, so the order holds when both lead to the same
    // place.
    std::fflush(stdout);
    if (!problems.isEmpty()) return 1;
    // Gaps count here like warnings: two warnings and one gap are refused as 3 warning(s). Without
    // --strict neither changes the exit code.
    if (p.isSet(QStringLiteral("strict")) && !(warnings.isEmpty() && gaps.isEmpty())) {
        std::fprintf(stderr, "tavlo-service check: %d warning(s), refused by --strict\n",
                     int(warnings.size() + gaps.size()));
        return 1;
    }
    std::printf("ok: %s can be imported\n", qPrintable(dir));
    return 0;
}

int Strings(const QStringList& args)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "tavlo-service strings: every string-table key the app reads with its built-in German and English "
        "text, as a Markdown table (--keys: the keys alone, one a line)."));
    p.addOption({QStringLiteral("keys"), QStringLiteral("The keys alone.")});
    p.addHelpOption();
    p.process(args);
    // The bare list suits scripts, with one key a line and no heading.
    if (p.isSet(QStringLiteral("keys"))) {
        for (const QString& key : Tavlo::Util::BuiltInTexts::Keys())
            std::printf("%s\n", qPrintable(key));
        return 0;
    }
    // Written as UTF-8 whatever the locale is, since the table holds German text.
    std::fputs(StringKeyCheck::Table().toUtf8().constData(), stdout);
    return 0;
}

int Reference(const QStringList& args)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "tavlo-service reference: what a client folder may hold, as Markdown: every content element with its "
        "attributes and children, every setting with its default, every string key with its built-in "
        "texts."));
    p.addHelpOption();
    // Run even though the command has no options of its own, so that --help works and an unknown
    // option is refused before anything is printed.
    p.process(args);
    std::fputs(ClientFolderReference::Markdown().toUtf8().constData(), stdout);
    return 0;
}

int New(const QStringList& args)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("The folder to make (missing or empty)."));
    p.addOption({QStringLiteral("app"), QStringLiteral("The client's app id."), QStringLiteral("id")});
    p.setApplicationDescription(QStringLiteral("tavlo-service new DIR --app N: writes a small client folder "
                                               "that passes check, German and English."));
    p.addHelpOption();
    p.process(args);
    bool ok = false;
    // A missing --app gives an empty text, which toInt() rejects, so it ends in the same message
    // as a wrong number. 0 is accepted as an id.
    const int appId = p.value(QStringLiteral("app")).toInt(&ok);
    if (p.positionalArguments().size() != 1 || !ok || appId < 0) {
        std::fprintf(stderr, "new wants one folder and --app with a client id\n");
        return 2;
    }
    ClientFolderReference::WriteStarter(p.positionalArguments().front(), appId);
    std::printf("wrote %s: check it with tavlo-service check %s\n",
                qPrintable(p.positionalArguments().front()), qPrintable(p.positionalArguments().front()));
    return 0;
}

// Only the CSV goes to stdout and messages go to stderr, so the output can be sent straight to a
// file.
int Export(const QStringList& args)
{
    QCommandLineParser p;
    p.addPositionalArgument(QStringLiteral("KIND"), QStringLiteral("newsletter, sweepstake or coupons."));
    p.addOption({QStringLiteral("app"), QStringLiteral("Only this client."), QStringLiteral("id")});
    Prepare(p, QStringLiteral("tavlo-service export KIND: writes submitted data as CSV to stdout."), args);
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "export wants one of newsletter, sweepstake, coupons\n");
        return 2;
    }
    // -1 stands for all clients. Negative ids are refused below, so it cannot be typed in by
    // mistake.
    int appId = -1;
    if (p.isSet(QStringLiteral("app"))) {
        bool ok = false;
        appId = p.value(QStringLiteral("app")).toInt(&ok);
        if (!ok || appId < 0) {
            std::fprintf(stderr, "--app wants a client id\n");
            return 2;
        }
    }
    // Open::Existing, so that a mistyped address fails instead of leaving a new, empty database
    // behind.
    Database db(p.value(QStringLiteral("db")), Database::Open::Existing);
    // Asked first, because an unknown id would otherwise look just like a client without any
    // submissions.
    if (appId >= 0 && !db.HasClient(appId)) {
        std::fprintf(stderr, "tavlo-service export: no client with app id %d in %s\n", appId,
                     qPrintable(db.Description()));
        return 1;
    }
    QTextStream out(stdout);
    CsvExport::Write(db, p.positionalArguments().front(), appId, out);
    // The stream has a buffer of its own, which must be emptied before the result is reported as a
    // success.
    out.flush();
    return 0;
}

} // namespace

// Picks the command and is the last stop for exceptions. The exit code is 0 for success, 1 when
// the work failed and 2 when the command line was wrong.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavlo-service"));
    QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Takes the command out of the list and joins it to the program name, which the parsers skip.
    // From "tavlo-service import DIR" they get "tavlo-service import" and "DIR"; left in place,
    // the command would count as a positional argument and import would see two folders.
    const QString command = args.takeAt(1);
    args[0] = args[0] + u' ' + command;
    try {
        if (command == u"serve") return Serve(app, args);
        if (command == u"import") return Import(args);
        if (command == u"check") return Check(args);
        if (command == u"export") return Export(args);
        if (command == u"strings") return Strings(args);
        if (command == u"reference") return Reference(args);
        if (command == u"new") return New(args);
        if (command == u"--help" || command == u"-h" || command == u"help") {
            std::fputs(Usage, stdout);
            return 0;
        }
    } catch (const FolderFaults& e) {
        // Stands before the general handler so that each problem gets a line of its own. The check
        // command does not come here with a refused folder, as it catches this type itself.
        std::fprintf(stderr, "tavlo-service %s: %d problem(s) in the client folder:\n", qPrintable(command),
                     int(e.problems.size()));
        for (const QString& problem : e.problems)
            std::fprintf(stderr, "%s\n", qPrintable(problem));
        PrintWarnings(e.warnings);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavlo-service %s: %s\n", qPrintable(command), e.what());
        return 1;
    }
    // Reached only when no command matched, since each branch above returns.
    std::fputs(Usage, stderr);
    return 2;
}
