#pragma once
// A streamed sound. Seconds loaded are measured by the sound itself, not by the media backend
// (whose duration of a partial stream is unreliable): for WAV, bytes received past the header
// divided by the header's byte rate; for any other format, the full duration once the whole file
// has arrived. Playback streams the address through QMediaPlayer.
#include "ISoundPlayer.h"

#include <QPointer>
#include <memory>

class QNetworkReply;
class QMediaPlayer;
class QAudioOutput;
class QTemporaryFile;

namespace Tavlo::Core::Platform {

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

    // Byte rate and offset of the sample data of a WAV header; false when the bytes are not
    // (yet) a complete WAV header.
    static bool ParseWavHeader(const QByteArray& head, qint64* byteRate, qint64* dataOffset,
                               qint64* dataSize);

private:
    void onData();
    void onFinished();
    void probeDuration();
    void report(double seconds);

    QUrl _Url;
    QPointer<QNetworkReply> _Reply;
    QByteArray _Head; // bytes kept until the WAV header is parsed, or the whole file for other formats
    qint64 _Received = 0;
    qint64 _ByteRate = 0;
    qint64 _DataOffset = 0;
    qint64 _DataSize = -1;
    bool _HeaderChecked = false;
    bool _IsWav = false;
    double _SecondsLoaded = 0;
    bool _Playing = false;
    QMediaPlayer* _Player = nullptr;
    QAudioOutput* _Output = nullptr;
    QMediaPlayer* _Probe = nullptr;
    std::unique_ptr<QTemporaryFile> _File;
};

} // namespace Tavlo::Core::Platform
