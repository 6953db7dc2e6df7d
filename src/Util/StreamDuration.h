#pragma once
// StreamDuration: how many seconds of a sound have arrived, read from the bytes themselves while
// they stream in: WAV by the header's byte rate, Ogg (Vorbis, Opus) by the granule position of the
// last complete page, MP3 by the frames received. The media backend's duration of a partial
// stream is not to be trusted; formats not known here are measured once they are complete.
#include <QByteArray>

namespace Tavlo::Util {

class StreamDuration
{
public:
    enum class Format { Unknown, Wav, Ogg, Mp3, Other };

    // All bytes received so far (the same array, grown); returns the seconds they hold.
    double Update(const QByteArray& received);
    Format DetectedFormat() const { return _Format; }
    // True once the format is known and is one this class measures while streaming.
    bool MeasuresWhileStreaming() const
    {
        return _Format == Format::Wav || _Format == Format::Ogg || _Format == Format::Mp3;
    }

    // Byte rate and offset of the sample data of a WAV header; false when the bytes are not
    // (yet) a complete WAV header.
    static bool ParseWavHeader(const QByteArray& head, qint64* byteRate, qint64* dataOffset,
                               qint64* dataSize);

private:
    void Detect(const QByteArray& data);
    double UpdateWav(const QByteArray& data);
    double UpdateOgg(const QByteArray& data);
    double UpdateMp3(const QByteArray& data);

    Format _Format = Format::Unknown;
    double _Seconds = 0;
    qint64 _Pos = 0; // next page or frame to read
    // WAV
    qint64 _ByteRate = 0, _DataOffset = 0, _DataSize = -1;
    // Ogg
    qint64 _SampleRate = 0, _PreSkip = 0;
    // MP3
    double _Mp3Seconds = 0;
};

} // namespace Tavlo::Util
