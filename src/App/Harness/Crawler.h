#pragma once
// Crawler: the --crawl mode of tavlo-viewer. Starts like the app, waits for the start content,
// then visits every screen reachable through menu buttons, text menu buttons, link buttons and
// in-app web links (each content once, back to the parent after each), waits for each screen's
// pictures (an in-app web screen: its page too, whose links are not followed) and writes
// DIR/NNN-<contentId>.png (the screen as the device shows it), for a screen taller than the device
// DIR/NNN-<contentId>-full.png (its whole content, scrolled part included), and DIR/site.json: every
// screen with its ids, title, title bar state, controls (class, state, visible texts, pictures
// asked for, their sizes and where they were drawn), the elements skipped (unknown or inactive)
// and path from the start, plus every batch the viewer sent, the faults met and what the
// accessibility check found on each screen (see AccessibilityCheck.h). Exit code 0 when every
// screen was drawn (3 with --compare when something changed); on a fault the code goes to stderr,
// what was written stays, and the code is 1.
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>

class QQuickItem;

namespace Tavlo::Viewer {
class ContentView;
}
namespace Tavlo::Core::Platform {
class FakeUrlOpener;
}

namespace Tavlo::App {

class ViewerRunner;

class Crawler : public QObject
{
    Q_OBJECT

public:
    Crawler(ViewerRunner& runner, const QString& dir, QObject* parent = nullptr);
    ~Crawler() override;

    // Call before the event loop runs; the crawl ends the loop with its exit code.
    void Start();
    // At its end, the crawl is compared with the one in dir (when not empty): DIR/report.html,
    // and the exit code 3 when a screen was added, removed or changed.
    void CompareWith(const QString& dir) { _CompareDir = dir; }

    // What a screen shows, in the form site.json holds (without "file" and "path").
    static QJsonObject DescribeScreen(Viewer::ContentView* view);

private:
    struct Target
    {
        enum Kind { Content, SubContent } kind = Content;
        int controlIndex = -1; // in the screen's controls
        int linkIndex = -1;    // for web links: which one inside that control
        int itemIndex = -1;    // for news items: which button of the list
        double contentId = 0;  // for Content
        QString key;
    };
    struct Frame
    {
        double contentId = 0;
        QList<double> path;
        QList<Target> targets;
        int next = 0;
    };

    void OnStartup();
    void Visit(const QList<double>& path);
    void Next();
    void Click(const Frame& frame, const Target& target);
    void GoBackTo(const Frame& frame);
    // Calls done once no in-app web page of the current screen is loading (bounded by limitMs).
    void WhenPagesLoaded(int limitMs, std::function<void()> done);
    void Write(const QList<double>& path);
    // Waits until a screen other than `previous` is shown (or `done(false)` after the limit, or as
    // soon as `givenUp` holds).
    void WaitForScreen(Viewer::ContentView* previous, int limitMs, std::function<void(bool)> done,
                       std::function<bool()> givenUp = {});
    // Writes the screen's whole content, scrolled part included, as one picture; done gets the file
    // that holds it (the frame's own when the content fits), empty on a fault.
    void WriteFullPicture(Viewer::ContentView* view, const QString& frameFile, const QString& fullFile,
                          std::function<void(const QString&)> done);
    // Starts writing the picture beside the crawl; false when there is nothing to write.
    bool SavePicture(const QImage& picture, const QString& file);
    QList<Target> TargetsOf(Viewer::ContentView* view, const QString& screenKey) const;
    void WriteSite();
    // Runs the accessibility check over what the window shows; its findings wait for the screen's
    // entry.
    void CheckAccessibility(Viewer::ContentView* view, const QImage& picture);
    // --debug: marks the end of a phase of the screen under way; the screen's line once written.
    void Mark(const char* phase);
    void TraceTimes(const QString& file);
    void Fail(const QString& code);
    void Finish(int code);

    ViewerRunner& _Runner;
    std::shared_ptr<Core::Platform::FakeUrlOpener> _Opener; // what taps hand outside the app
    QDir _Dir;
    QString _CompareDir;
    QList<Frame> _Stack;
    QSet<QString> _Visited;
    QJsonArray _Screens;
    QStringList _Batches;
    QStringList _Faults;
    QJsonArray _ErrorScreenTexts;
    QJsonArray _ScreenFindings; // of the screen under way
    QJsonArray _Accessibility;
    int _Index = 0;
    bool _Finished = false;
    QElapsedTimer _Clock; // --debug: where each screen's time went
    qint64 _PhaseStart = 0;
    QStringList _Phases;
    QThreadPool _Writers;
    QMutex _WriteFailuresLock;
    QStringList _WriteFailures;
};

} // namespace Tavlo::App
