#pragma once
// JourneyRunner: the --script mode of tavlo-viewer. Plays a journey, a JSON list of steps, against
// the running app, as a guest would:
//   {"wait": 1007}                       the screen of content 1007 is shown and nothing loads
//   {"tap": "Jetzt mitmachen"}           taps the element whose visible text, accessible name or
//                                        skin part name is that text
//   {"type": "Anna", "into": "txtFirstName"}  types into the input of that skin part name or label
//   {"back": true}                       the device's back key
//   {"box": "OK"}                        presses that button of the open message box
//   {"picture": "after.png"}             writes a picture of the window once its pictures are in
//   {"swipe": "left"}                    a finger drawn across the middle (left, right, up, down);
//                                        fails when it moved nothing
//   {"pinch": 2.0}                       two fingers spread (or closed) by that factor at the middle
//   {"scroll": "end"}                    swipes until the list under the middle is at its end (start)
//   {"longpress": "Webcam"}              holds a finger on that element for 800 ms
// Swipe, pinch and scroll take "on": a part name or text, to act on that element's middle. A tap
// also finds a picture or a map by its part name, and is then a finger's tap. Gestures are touch
// events of a touch screen and end once nothing moves any more.
// Each step waits for its condition up to a limit. The first step that cannot be done ends the run:
// its number (from 1), the step and the reason go to stderr and the exit code is 1; 0 when every
// step was done. Nothing a step taps may leave the app: the addresses are recorded, not opened,
// and written, with the number of the step that was running, to opened.json in the folder of the
// first picture (the current folder when the journey writes none) as the journey ends:
//   {"opened": [{"step": 4, "url": "tel:+43 5412 1234"}], "refused": [...]}
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QQuickItem;

namespace Tavlo::App {

class ViewerRunner;

class JourneyRunner : public QObject
{
    Q_OBJECT

public:
    JourneyRunner(ViewerRunner& runner, QString scriptFile, QObject* parent = nullptr);

    // Call before the event loop runs; the journey ends the loop with its exit code.
    void Start();

    // Reads a journey; an empty optional and the reason when the file is not one.
    static std::optional<QJsonArray> Read(const QString& file, QString* error);
    // Checks one step's form; the reason, or empty when it is well formed.
    static QString CheckStep(const QJsonObject& step);

private:
    void Next();
    // Polls `ready` every 50 ms until it gives true, then runs `act`; fails the step after limitMs.
    void WaitFor(int limitMs, const QString& waitingFor, std::function<bool()> ready,
                 std::function<void()> act);
    void Fail(const QString& reason);
    void Done();
    // Writes opened.json; false (and says so) when it cannot be written.
    bool WriteOpened();

    QQuickItem* FindTappable(const QString& name) const;
    QQuickItem* FindInput(const QString& name) const;
    // A named part a finger acts on (a picture, a map) whose middle is on the window.
    QQuickItem* FindTouchable(const QString& name) const;
    // Scrolls the list to the item; whether its middle is then on the window.
    bool BringIntoView(QQuickItem* item) const;
    // A button of that name, else a part a finger acts on.
    QQuickItem* FindTarget(const QString& name) const;
    // Plays a swipe, pinch or scroll step from `from` (window coordinates) and goes on once at rest.
    void Gesture(const QJsonObject& step, QPoint from);

    ViewerRunner& _Runner;
    QString _File;
    QJsonArray _Steps;
    int _Index = -1;
    QString _LastFault;
    bool _Finished = false;
    class Recorder;
    std::shared_ptr<Recorder> _Opener;
};

} // namespace Tavlo::App
