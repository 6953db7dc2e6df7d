#pragma once
// Before the application object, in programs that show web pages: the web engine shares the scene
// graph's GL contexts and is initialised; its sandbox refuses to run as root, so only then is it
// switched off. Header-only, so only programs that include it link the web view module.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtWebView/QtWebView>
#include <unistd.h>

namespace Tavlo::App {

inline void PrepareWebView()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Through the engine's own switch: the variable QTWEBENGINE_DISABLE_SANDBOX would make it say so
    // on every start. A switch or flags set by whoever runs us are kept; flags without the switch
    // get the variable.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (flags.trimmed().isEmpty())
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        else if (!flags.simplified().split(' ').contains("--no-sandbox"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QtWebView::initialize();
    // The engine lists its start-up parameters at info level on every start; its warnings stay.
    // QT_LOGGING_RULES still decides over this, for whoever wants the list.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace Tavlo::App
