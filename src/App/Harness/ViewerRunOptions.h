#pragma once
// The command line of tavlo-viewer. A new way of running (e.g. visiting every screen offscreen)
// is a new RunMode with its options here and its branch in ViewerRunner::Run.
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace Tavlo::App {

enum class RunMode {
    Window,     // show the app until the user closes it
    Screenshot, // write a picture once the start content is drawn, then exit
    Crawl,      // visit every reachable screen, write a picture and a description of each, exit
    Script,     // play a journey of steps (taps, typing, pictures) offscreen, exit
};

enum class BuildKind { Android, IPhone };

struct ViewerRunOptions
{
    RunMode mode = RunMode::Window;
    BuildKind build = BuildKind::Android;
    QString wsdl; // empty: the build's ServiceWSDL
    int densityClass = 240;
    QSize size{480, 800};
    bool preview = false;
    bool debug = false;
    bool trace = false;
    bool reduceMotion = false; // no animations (also with TAVLO_REDUCE_MOTION=1)
    QString screenshotFile;
    QString crawlDir;
    QString compareDir; // --crawl: the earlier crawl to compare with (DIR/report.html)
    QString scriptFile;
    QString nmeaFile; // replayed as the device's position source
    int appId = 0;    // 0: the build's client
    QString language; // "de" or "en" in place of the device's preferred languages; empty: the device's

    // Parses the arguments (argv[0] first). On failure: nullopt and the message in *error; for
    // --help: nullopt and the help text in *help.
    static std::optional<ViewerRunOptions> Parse(const QStringList& arguments, QString* error, QString* help);
};

} // namespace Tavlo::App
