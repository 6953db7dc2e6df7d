#pragma once
#include <QObject>
#include <QUrl>

namespace Tavlo::Core::Platform {

// One streamed sound: reports how many seconds of it are loaded, plays looping on request.
class ISound : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Play(int loops) = 0;
    virtual void Stop() = 0;
    virtual double SecondsLoaded() const = 0;
    virtual bool IsPlaying() const = 0;

signals:
    void loadProgress(double secondsLoaded);
    void loadError(const QString& message);
};

class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    // Starts loading the address; the caller owns the sound.
    virtual ISound* Load(const QUrl& url, QObject* parent) = 0;
};

} // namespace Tavlo::Core::Platform
