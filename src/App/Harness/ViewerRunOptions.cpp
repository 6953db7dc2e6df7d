/*
 * Turns the command line into one ViewerRunOptions value, or into a message that says why it
 * cannot. Parse declares the options, lets QCommandLineParser split the arguments, then checks the
 * values one after another and returns at the first that does not hold. Options are filled as the
 * checks go, but the caller gets them only when all of them passed. Nothing is applied here:
 * ViewerRunner later copies the values into the global settings and the device, and picks the run
 * by the mode.
 */
#include "ViewerRunOptions.h"

#include "Util/GlobalSettings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Tavlo::App {

// Both refusals and --help give nullopt; what tells them apart is which of the two strings was
// written. Neither pointer is tested for null, so the caller has to pass both.
std::optional<ViewerRunOptions> ViewerRunOptions::Parse(const QStringList& arguments, QString* error,
                                                        QString* help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the client's app against a content service."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help."));
    // The address stands in the help text only and is no default value of the option. Without
    // --wsdl the value is therefore empty, and ViewerRunner leaves ServiceWSDL as it is.
    const QCommandLineOption wsdl(QStringLiteral("wsdl"),
                                  QStringLiteral("Address of the service description (default %1).")
                                      .arg(Util::GlobalSettings::ServiceWSDL),
                                  QStringLiteral("URL"));
    // This option, --dpi and --size carry default values, so their checks below run on "android",
    // "240" and "480x800" when nothing is given. A changed default must pass those checks too.
    const QCommandLineOption build(QStringLiteral("build"),
                                   QStringLiteral("Build to run: android or iphone."),
                                   QStringLiteral("android|iphone"), QStringLiteral("android"));
    const QCommandLineOption dpi(QStringLiteral("dpi"),
                                 QStringLiteral("Screen density class (default 240: content at 1.2)."),
                                 QStringLiteral("N"), QStringLiteral("240"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size (default 480x800)."),
                                  QStringLiteral("WxH"), QStringLiteral("480x800"));
    const QCommandLineOption preview(QStringLiteral("preview"),
                                     QStringLiteral("Preview mode: no cache, no submissions."));
    const QCommandLineOption debug(QStringLiteral("debug"),
                                   QStringLiteral("Debug mode: debug messages and raw fault codes."));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Writes the debug trace to stderr."));
    const QCommandLineOption reduceMotion(
        QStringLiteral("reduce-motion"),
        QStringLiteral("No animations: screens change and boxes open at once (also TAVLO_REDUCE_MOTION=1)."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Writes a picture of the window once the start content is "
                       "drawn and exits (1 and the fault code on a fault)."),
        QStringLiteral("FILE"));
    const QCommandLineOption crawl(
        QStringLiteral("crawl"),
        QStringLiteral("Visits every screen reachable from the start content, writes DIR/NNN-<contentId>.png "
                       "and DIR/site.json and exits (1 and the fault code on a fault)."),
        QStringLiteral("DIR"));
    const QCommandLineOption compare(
        QStringLiteral("compare"),
        QStringLiteral("With --crawl: compares the crawl with the one in OLD, writes DIR/report.html and "
                       "exits 3 when a screen was added, removed or changed (0 when none)."),
        QStringLiteral("OLD"));
    const QCommandLineOption script(
        QStringLiteral("script"),
        QStringLiteral("Plays the journey in FILE (a JSON list of steps: wait, tap, type/into, back, box, "
                       "picture) offscreen and exits (1 with the failed step and the reason)."),
        QStringLiteral("FILE"));
    const QCommandLineOption nmea(QStringLiteral("nmea"),
                                  QStringLiteral("Replays an NMEA log as the device's position."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption appId(
        QStringLiteral("app-id"),
        QStringLiteral("Runs as the client with this app id instead of the build's (development)."),
        QStringLiteral("N"));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("Asks for the contents in this language instead of the device's preferred ones."),
        QStringLiteral("de|en"));
    // An option missing from this list is unknown to the parser, and giving it ends in the error
    // below.
    parser.addOptions({helpOption, wsdl, build, dpi, size, preview, debug, trace, reduceMotion, screenshot,
                       crawl, compare, script, nmea, appId, language});
    // parse only reports a failure, where process would print it and end the program itself. It
    // skips the first argument as the program's name.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Asked before any value is checked, so "--help --dpi abc" still shows the help. An unknown
    // option has already failed above.
    if (parser.isSet(helpOption)) {
        *help = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }

    ViewerRunOptions options;
    options.wsdl = parser.value(wsdl);
    const QString buildName = parser.value(build).toLower();
    if (buildName == u"android")
        options.build = BuildKind::Android;
    else if (buildName == u"iphone")
        options.build = BuildKind::IPhone;
    else {
        *error = QStringLiteral("--build must be android or iphone");
        return std::nullopt;
    }
    bool ok = false;
    // toInt gives 0 and clears ok for text that is not wholly a number, such as "240dpi".
    options.densityClass = parser.value(dpi).toInt(&ok);
    if (!ok || options.densityClass < 40 || options.densityClass > 1000) {
        *error = QStringLiteral("--dpi must be a density class between 40 and 1000");
        return std::nullopt;
    }
    // Anchored at both ends, with at most five digits a side, so the toInt calls below cannot
    // overflow. "480x800" gives 480 and 800; "480X800" or "480x800px" does not match.
    static const QRegularExpression sizeForm(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto m = sizeForm.match(parser.value(size));
    if (!m.hasMatch()) {
        *error = QStringLiteral("--size must be WIDTHxHEIGHT, e.g. 480x800");
        return std::nullopt;
    }
    options.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    options.preview = parser.isSet(preview);
    options.debug = parser.isSet(debug);
    options.trace = parser.isSet(trace);
    options.reduceMotion = parser.isSet(reduceMotion);
    if (parser.isSet(nmea)) {
        options.nmeaFile = parser.value(nmea);
        // Checked now, so a mistyped path ends the run before a window is made. The log's content
        // is not looked at here.
        if (!QFileInfo(options.nmeaFile).isReadable()) {
            *error = QStringLiteral("--nmea: cannot read ") + options.nmeaFile;
            return std::nullopt;
        }
    }
    if (parser.isSet(appId)) {
        options.appId = parser.value(appId).toInt(&ok);
        // 0 is refused because appId uses it for "the build's client", which is also what stays
        // when the option is absent.
        if (!ok || options.appId < 1) {
            *error = QStringLiteral("--app-id must be a whole number from 1");
            return std::nullopt;
        }
    }
    if (parser.isSet(language)) {
        // Lower-cased first, so "DE" is accepted and stored as "de".
        options.language = parser.value(language).toLower();
        if (options.language != u"de" && options.language != u"en") {
            *error = QStringLiteral("--language must be de or en");
            return std::nullopt;
        }
    }
    if (parser.isSet(screenshot)) {
        options.mode = RunMode::Screenshot;
        options.screenshotFile = parser.value(screenshot);
    }
    // Each isSet counts as 0 or 1: --screenshot with --crawl makes 2 and is refused. It has to
    // come before the crawl and script branches, which would otherwise overwrite the mode set
    // above, and the last one would win silently.
    if (int(parser.isSet(screenshot)) + int(parser.isSet(crawl)) + int(parser.isSet(script)) > 1) {
        *error = QStringLiteral("--screenshot, --crawl and --script are different runs: give one");
        return std::nullopt;
    }
    if (parser.isSet(crawl)) {
        options.mode = RunMode::Crawl;
        options.crawlDir = parser.value(crawl);
    }
    if (parser.isSet(compare)) {
        if (!parser.isSet(crawl)) {
            *error = QStringLiteral("--compare goes with --crawl");
            return std::nullopt;
        }
        options.compareDir = parser.value(compare);
        // A crawl writes site.json into its folder, so that file marks an earlier crawl. Testing
        // it here refuses a wrong folder before the new crawl has visited any screen.
        if (!QFileInfo(QDir(options.compareDir).filePath(QStringLiteral("site.json"))).isReadable()) {
            *error = QStringLiteral("--compare: no crawl in ") + options.compareDir;
            return std::nullopt;
        }
    }
    if (parser.isSet(script)) {
        options.mode = RunMode::Script;
        options.scriptFile = parser.value(script);
    }
    return options;
}

} // namespace Tavlo::App
