// The floor of start-up on this stack: a program of its own that links only Qt Quick and shows
// a window with one Text, printing "frame" at its first frame. bench_startup times it beside the
// viewer; it is no benchmark itself (bench/run runs only bench_* programs).
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(480, 800);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { text: \"Hotel Glimmerhorn\"; font.pixelSize: 30 }", QUrl());
    auto* text = qobject_cast<QQuickItem*>(component.create());
    if (!text) return 1;
    text->setParentItem(window.contentItem());
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::printf("frame\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    window.show();
    return app.exec();
}
