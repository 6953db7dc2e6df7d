// tavlo-viewer: the client's app on a desktop (a window, or offscreen without a display).
#include "Harness/ViewerRunner.h"
#include "WebViewSetup.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    using namespace Tavlo::App;
    // A journey runs offscreen even where there is a display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--script") == 0 || std::strncmp(argv[i], "--script=", 9) == 0)
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ViewerRunner::PrepareEnvironment();
    PrepareWebView();
    QGuiApplication app(argc, argv);

    QString error, help;
    const auto options = ViewerRunOptions::Parse(app.arguments(), &error, &help);
    if (!options) {
        if (!help.isEmpty()) {
            std::fputs(qPrintable(help), stdout);
            return 0;
        }
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    ViewerRunner runner(*options);
    if (!runner.Start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return runner.Run();
}
