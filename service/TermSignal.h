#pragma once
// TermSignal: turns SIGTERM and SIGINT into a Qt signal on the event thread (self-pipe), so the
// service can stop listening and finish what it has in hand.
#include <QObject>

class QSocketNotifier;

namespace Tavlo::Service {

class TermSignal : public QObject
{
    Q_OBJECT
public:
    explicit TermSignal(QObject* parent = nullptr);
    ~TermSignal() override;

signals:
    void received(int signalNumber);

private:
    void Read();
    QSocketNotifier* _Notifier = nullptr;
};

} // namespace Tavlo::Service
