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
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebView::initialize();
    // The engine lists its start-up parameters at info level on every start; warnings stay.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace Tavlo::App
