#pragma once
// A streamed sound, downloaded once. Seconds loaded are measured from the bytes as they arrive
// (StreamDuration: WAV, Ogg and MP3 while streaming; any other format by the backend once the
// whole file is in), never from the backend's duration of a partial stream. Playback reads the
// same bytes: while the download runs, from a stream that grows with it; repetitions, from the
// complete bytes.
#include "ISoundPlayer.h"
#include "Util/StreamDuration.h"

#include <QPointer>
#include <memory>

class QNetworkReply;
class QMediaPlayer;
class QAudioOutput;
class QTemporaryFile;
class QIODevice;

namespace Tavlo::Core::Platform {

class GrowingStream;

class QtSound : public ISound
{
    Q_OBJECT
public:
    QtSound(const QUrl& url, QObject* parent);
    ~QtSound() override;

    void Play(int loops) override;
    void Stop() override;
    double SecondsLoaded() const override { return _SecondsLoaded; }
    bool IsPlaying() const override { return _Playing; }

private:
    void onData();
    void onFinished();
    void probeDuration();
    void report(double seconds);
    void playFromStart(QIODevice* source, int loops);
    void onEndOfPlay();

    QUrl _Url;
    QPointer<QNetworkReply> _Reply;
    QByteArray _Data; // every byte received
    bool _Complete = false;
    Util::StreamDuration _Duration;
    double _SecondsLoaded = 0;
    bool _Playing = false;
    int _LoopsLeft = 0;
    QMediaPlayer* _Player = nullptr;
    QAudioOutput* _Output = nullptr;
    QMediaPlayer* _Probe = nullptr;
    GrowingStream* _Stream = nullptr; // the first play-through while the download runs
    std::unique_ptr<QTemporaryFile> _File;
};

} // namespace Tavlo::Core::Platform
