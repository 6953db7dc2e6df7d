// tavlo-viewer: the client's app on a desktop (a window, or offscreen without a display).
#include "ViewerRunner.h"
#include "WebViewSetup.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace Tavlo::App;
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
