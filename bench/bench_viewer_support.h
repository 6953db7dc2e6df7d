#pragma once
// Shared by the viewer benchmarks: the demo client served by a local tavlo-service, waiting for
// a window's next frame, medians and the ratio line.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace Bench {

// The demo folder: above the build folder, next to bench/.
inline QString DemoDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 6; ++up) {
        if (QFile::exists(dir.filePath(QStringLiteral("demo/client.json"))))
            return dir.filePath(QStringLiteral("demo"));
        if (!dir.cdUp()) break;
    }
    return {};
}

inline QString ProgramPath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/") + name);
}

// Imports the demo (or a client in the demo's form) into a fresh SQLite file and serves it on a free loopback
// port; the WSDL address, or empty after saying so on stderr under the benchmark's name.
inline QString StartDemoService(QProcess& service, const QTemporaryDir& dir, const char* benchmark,
                                const QString& demoDir = DemoDir())
{
    auto fail = [benchmark] {
        std::fprintf(stderr, "%s: cannot start tavlo-service with the demo\n", benchmark);
        return QString();
    };
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    const QString program = ProgramPath(QStringLiteral("tavlo-service"));
    QProcess import;
    import.setStandardOutputFile(QProcess::nullDevice());
    import.start(program, {QStringLiteral("import"), demoDir, QStringLiteral("--db"), db});
    if (!import.waitForFinished(60000) || import.exitCode() != 0) return fail();
    service.start(program, {QStringLiteral("serve"), QStringLiteral("--listen"),
                            QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db});
    if (!service.waitForStarted(10000)) return fail();
    static const QRegularExpression line(QStringLiteral("listening on (http://\\S+)"));
    QString out;
    for (int i = 0; i < 100 && !line.match(out).hasMatch(); ++i) {
        service.waitForReadyRead(100);
        out += QString::fromUtf8(service.readAllStandardOutput());
    }
    const auto m = line.match(out);
    return m.hasMatch() ? m.captured(1) + QStringLiteral("/Service.asmx?WSDL") : fail();
}

inline void StopService(QProcess& service)
{
    service.terminate();
    if (!service.waitForFinished(5000)) service.kill();
}

// Runs the event loop until `ready` holds (checked every few ms) or the limit passes.
inline bool WaitUntil(const std::function<bool()>& ready, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Until the window has drawn one more frame.
inline bool WaitForFrame(QQuickWindow* window, int limitMs = 10000)
{
    bool swapped = false;
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->update();
    const bool ok = WaitUntil([&] { return swapped; }, limitMs);
    QObject::disconnect(connection);
    return ok;
}

inline double Median(QList<double> values)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One run of each side first (so both find the disk caches and the system's files warm), then
// `runs` alternating pairs; the medians of each side. False when any run failed (a negative time).
inline bool AlternatingMedians(int runs, const std::function<double()>& viewer,
                               const std::function<double()>& baseline, double* viewerMs, double* baselineMs)
{
    baseline();
    viewer();
    QList<double> v, b;
    for (int i = 0; i < runs; ++i) {
        b << baseline();
        v << viewer();
    }
    auto failed = [](double ms) { return ms < 0; };
    if (std::any_of(v.begin(), v.end(), failed) || std::any_of(b.begin(), b.end(), failed)) return false;
    *viewerMs = Median(v);
    *baselineMs = Median(b);
    return true;
}

// The process's resident memory (RSS) in megabytes.
inline double ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

inline void PrintRatio(const char* name, double value, const char* op, double target)
{
    std::printf("ratio %s %.3f goal %s %g\n", name, value, op, target);
    std::fflush(stdout);
}

} // namespace Bench
