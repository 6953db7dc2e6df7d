#include "QtSound.h"

#include "Services.h"
#include "Util/Trace.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <QtEndian>

namespace Tavlo::Core::Platform {

namespace {
constexpr qint64 kMaxHeadBytes = 64 * 1024;        // a WAV header fits well within this
constexpr qint64 kMaxWholeFile = 64 * 1024 * 1024; // other formats are kept whole to measure them

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}
} // namespace

bool QtSound::ParseWavHeader(const QByteArray& head, qint64* byteRate, qint64* dataOffset, qint64* dataSize)
{
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return false;
    qint64 pos = 12;
    qint64 rate = 0;
    while (pos + 8 <= head.size()) {
        const QByteArray id = head.mid(pos, 4);
        const qint64 size = le32(head.constData() + pos + 4);
        if (id == "fmt ") {
            if (pos + 8 + 12 > head.size()) return false;
            rate = le32(head.constData() + pos + 8 + 8);
        } else if (id == "data") {
            if (rate <= 0) return false;
            *byteRate = rate;
            *dataOffset = pos + 8;
            *dataSize = size;
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    return false;
}

QtSound::QtSound(const QUrl& url, QObject* parent) : ISound(parent), _Url(url)
{
    _Reply = Services::Instance().NetworkAccessManager()->get(QNetworkRequest(url));
    connect(_Reply, &QNetworkReply::readyRead, this, &QtSound::onData);
    connect(_Reply, &QNetworkReply::finished, this, &QtSound::onFinished);
}

QtSound::~QtSound()
{
    if (_Reply) {
        _Reply->disconnect(this);
        _Reply->abort();
        _Reply->deleteLater();
    }
}

void QtSound::report(double seconds)
{
    if (seconds <= _SecondsLoaded) return;
    _SecondsLoaded = seconds;
    emit loadProgress(seconds);
}

void QtSound::onData()
{
    const QByteArray chunk = _Reply->readAll();
    _Received += chunk.size();
    if (!_HeaderChecked) {
        _Head += chunk;
        if (ParseWavHeader(_Head, &_ByteRate, &_DataOffset, &_DataSize)) {
            _HeaderChecked = _IsWav = true;
            _Head.clear();
        } else if (_Head.size() >= 12 && !_Head.startsWith("RIFF")) {
            _HeaderChecked = true; // another format: measured when complete
        } else if (_Head.size() > kMaxHeadBytes) {
            _HeaderChecked = true;
        }
    } else if (!_IsWav && _Head.size() < kMaxWholeFile) {
        _Head += chunk;
    }
    if (_IsWav) {
        qint64 bytes = _Received - _DataOffset;
        if (_DataSize >= 0) bytes = std::min(bytes, _DataSize);
        if (bytes > 0) report(double(bytes) / double(_ByteRate));
    }
}

void QtSound::onFinished()
{
    QNetworkReply* reply = _Reply;
    _Reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit loadError(reply->errorString());
        return;
    }
    if (!_IsWav) probeDuration();
}

void QtSound::probeDuration()
{
    _File = std::make_unique<QTemporaryFile>();
    if (_Head.isEmpty() || !_File->open() || _File->write(_Head) != _Head.size()) {
        emit loadError(QStringLiteral("Cannot keep the sound"));
        return;
    }
    _File->flush();
    _Head.clear();
    _Probe = new QMediaPlayer(this);
    connect(_Probe, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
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
    // The measurement has done its job; the player streams the address itself (or plays the copy).
    if (_Reply) {
        _Reply->disconnect(this);
        _Reply->abort();
        _Reply->deleteLater();
        _Reply = nullptr;
    }
    _Player = new QMediaPlayer(this);
    _Output = new QAudioOutput(this);
    _Player->setAudioOutput(_Output);
    connect(_Player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString& text) {
        Util::Trace::Write(QStringLiteral("Sound: ") + text);
    });
    _Player->setSource(_File ? QUrl::fromLocalFile(_File->fileName()) : _Url);
    _Player->setLoops(loops);
    _Player->play();
}

void QtSound::Stop()
{
    if (_Player) _Player->stop();
    _Playing = false;
}

} // namespace Tavlo::Core::Platform
