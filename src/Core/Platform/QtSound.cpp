/*
 * Downloads a sound into one byte array and plays from that same array, even before the download
 * has ended. onData appends what arrives, updates the measured seconds and wakes the GrowingStream
 * that an early first play reads from; onFinished tells that stream no more will come. Once the
 * bytes are complete, playback goes through a QBuffer instead, and onEndOfPlay makes that switch
 * when loops remain. The stream and the buffers read _Data in place, so it has to outlive the
 * player.
 */
#include "QtSound.h"

#include "Services.h"
#include "Util/Trace.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

namespace Tavlo::Core::Platform {

namespace {
constexpr qint64 kMaxKept = 64 * 1024 * 1024; // the sound is kept whole to play it again
} // namespace

// Read side of the bytes downloaded so far: sequential, it says more is coming until the
// download has ended, so the backend waits for data instead of ending the sound early.
class GrowingStream : public QIODevice
{
public:
    // Keeps a reference, not a copy, so bytes appended to the owner's array become readable here
    // without being handed over.
    GrowingStream(const QByteArray& data, QObject* parent) : QIODevice(parent), _Data(data)
    {
        // Unbuffered, so QIODevice does not read ahead into a buffer of its own and _Pos stays the
        // true read position.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void Grown() { emit readyRead(); }
    void Finish()
    {
        // Set before the signals, so a reader that reacts to them at once already gets the end of
        // the data.
        _Finished = true;
        emit readyRead();
        emit readChannelFinished();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return _Data.size() - _Pos + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return _Finished && _Pos >= _Data.size(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(_Data.size()) - _Pos);
        // Zero means nothing yet, -1 means the end. With 1000 bytes and _Pos at 900, a read of 256
        // returns 100; the next returns 0 while the download runs and -1 after Finish.
        if (n <= 0) return _Finished ? -1 : 0;
        memcpy(out, _Data.constData() + _Pos, size_t(n));
        _Pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& _Data;
    qint64 _Pos = 0;
    bool _Finished = false;
};

QtSound::QtSound(const QUrl& url, QObject* parent) : ISound(parent), _Url(url)
{
    _Reply = Services::Instance().NetworkAccessManager()->get(QNetworkRequest(url));
    connect(_Reply, &QNetworkReply::readyRead, this, &QtSound::onData);
    connect(_Reply, &QNetworkReply::finished, this, &QtSound::onFinished);
}

QtSound::~QtSound()
{
    if (_Reply) {
        // abort() emits finished, which would otherwise call onFinished on an object being
        // destroyed.
        _Reply->disconnect(this);
        _Reply->abort();
        _Reply->deleteLater();
    }
    // The player goes before the bytes it reads.
    delete _Player;
    _Player = nullptr;
}

void QtSound::report(double seconds)
{
    // The reported length only grows: after 2.0 seconds, an estimate of 1.5 is dropped without a
    // signal.
    if (seconds <= _SecondsLoaded) return;
    _SecondsLoaded = seconds;
    emit loadProgress(seconds);
}

void QtSound::onData()
{
    const QByteArray chunk = _Reply->readAll();
    // Tested before appending, so _Data never exceeds the limit; a total of exactly kMaxKept is
    // still accepted.
    if (_Data.size() + chunk.size() > kMaxKept) {
        _Reply->disconnect(this);
        _Reply->abort();
        emit loadError(QStringLiteral("The sound is too large"));
        return;
    }
    _Data += chunk;
    report(_Duration.Update(_Data));
    if (_Stream) _Stream->Grown();
}

void QtSound::onFinished()
{
    QNetworkReply* reply = _Reply;
    // Cleared first, so the destructor does not abort a finished reply; deleteLater because the
    // reply is still emitting its signal.
    _Reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit loadError(reply->errorString());
        return;
    }
    _Complete = true;
    if (_Stream) _Stream->Finish();
    if (!_Duration.MeasuresWhileStreaming()) probeDuration();
}

void QtSound::probeDuration()
{
    // Held in a member because the temporary file is removed with its object, while the probe
    // reads it by name.
    _File = std::make_unique<QTemporaryFile>();
    if (_Data.isEmpty() || !_File->open() || _File->write(_Data) != _Data.size()) {
        emit loadError(QStringLiteral("Cannot keep the sound"));
        return;
    }
    _File->flush();
    _Probe = new QMediaPlayer(this);
    connect(_Probe, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // A duration of 0 means it is not known yet; 2500 ms is reported as 2.5 seconds.
        if (ms > 0) report(ms / 1000.0);
    });
    connect(_Probe, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { emit loadError(text); });
    _Probe->setSource(QUrl::fromLocalFile(_File->fileName()));
}

void QtSound::Play(int loops)
{
    if (_Playing) return;
    _Playing = true;
    _Player = new QMediaPlayer(this);
    _Output = new QAudioOutput(this);
    _Player->setAudioOutput(_Output);
    connect(_Player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString& text) {
        Util::Trace::Write(QStringLiteral("Sound: ") + text);
    });
    connect(_Player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) onEndOfPlay();
    });
    if (_Complete) {
        playFromStart(new QBuffer(&_Data, this), loops);
        return;
    }
    // The first time through reads the download as it grows; the repetitions start once it is in.
    _LoopsLeft = loops - 1;
    _Stream = new GrowingStream(_Data, this);
    playFromStart(_Stream, 1);
}

void QtSound::playFromStart(QIODevice* source, int loops)
{
    if (!source->isOpen()) source->open(QIODevice::ReadOnly);
    _Player->setSourceDevice(source, _Url);
    _Player->setLoops(loops);
    _Player->play();
}

void QtSound::onEndOfPlay()
{
    // _Stream is null once the repetitions have begun, so their own end does not start another
    // round.
    if (!_Stream || !_Complete || _LoopsLeft <= 0 || !_Playing) return;
    QIODevice* finished = _Stream;
    _Stream = nullptr;
    playFromStart(new QBuffer(&_Data, this), _LoopsLeft);
    // Released only after the player has been given its new source.
    finished->deleteLater();
}

void QtSound::Stop()
{
    if (_Player) _Player->stop();
    _Playing = false;
}

} // namespace Tavlo::Core::Platform
