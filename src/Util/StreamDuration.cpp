/*
 * Measures how much sound a growing byte array holds without decoding it. Update runs Detect until
 * the leading bytes settle the format, then calls the reader for that format. The Ogg and MP3
 * readers resume at _Pos and keep their findings in members, while the WAV reader works from the
 * total size each time. An object therefore serves one stream, and each call must pass the bytes
 * from the start, with the earlier ones unchanged.
 */
#include "StreamDuration.h"

#include <QtEndian>
#include <algorithm>

namespace Tavlo::Util {

namespace {
constexpr qint64 kMaxHeadBytes = 64 * 1024; // a header (or ID3 tag) is looked for within this

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}
quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint8 byteAt(const QByteArray& data, qint64 i)
{
    return quint8(data.at(i));
}

// One MPEG audio frame header: its length in bytes and its play time; false when not a header.
bool Mp3Frame(const QByteArray& data, qint64 pos, qint64* length, double* seconds)
{
    if (pos + 4 > data.size()) return false;
    const quint32 h = qFromBigEndian<quint32>(data.constData() + pos);
    if ((h & 0xFFE00000u) != 0xFFE00000u) return false;
    const int version = (h >> 19) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h >> 17) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = (h >> 12) & 15;
    const int rateIndex = (h >> 10) & 3;
    const int padding = (h >> 9) & 1;
    // These field values are reserved or, for bitrate index 0, leave the bitrate open, so no frame
    // length could be worked out.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    static const int rates[3] = {44100, 48000, 32000};
    // The table holds the MPEG 1 rates; version 2 halves them and version 2.5 quarters them, so
    // 44100 becomes 22050 or 11025.
    const int sampleRate = rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    static const int v1l1[] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
    static const int v1l2[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const int v1l3[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int v2l1[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    static const int v2l23[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const bool v1 = version == 3;
    const int kbps = layer == 3   ? (v1 ? v1l1 : v2l1)[bitrateIndex]
                     : layer == 2 ? (v1 ? v1l2 : v2l23)[bitrateIndex]
                                  : (v1 ? v1l3 : v2l23)[bitrateIndex];
    int samples = 1152;
    if (layer == 3) samples = 384;
    if (layer == 1 && !v1) samples = 576;
    if (layer == 3)
        *length = (12 * kbps * 1000 / sampleRate + padding) * 4;
    else
        *length = qint64(samples / 8) * kbps * 1000 / sampleRate + padding;
    *seconds = double(samples) / sampleRate;
    return *length > 4;
}
} // namespace

// The outputs are written only on success, so after a failed try the members passed by Detect keep
// their initial values.
bool StreamDuration::ParseWavHeader(const QByteArray& head, qint64* byteRate, qint64* dataOffset,
                                    qint64* dataSize)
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
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
    }
    return false;
}

void StreamDuration::Detect(const QByteArray& data)
{
    if (data.size() < 4) return;
    if (data.startsWith("RIFF")) {
        // A header cut short leaves the format Unknown, so the next Update tries again; past the
        // limit the stream counts as Other.
        if (ParseWavHeader(data, &_ByteRate, &_DataOffset, &_DataSize))
            _Format = Format::Wav;
        else if (data.size() > kMaxHeadBytes)
            _Format = Format::Other;
        return;
    }
    if (data.startsWith("OggS")) {
        _Format = Format::Ogg;
        return;
    }
    if (data.startsWith("ID3")) {
        if (data.size() < 10) return;
        // A tag before the first frame: its size is four 7-bit bytes, plus a footer when flagged.
        qint64 size = 10 + ((byteAt(data, 6) & 0x7F) << 21 | (byteAt(data, 7) & 0x7F) << 14 |
                            (byteAt(data, 8) & 0x7F) << 7 | (byteAt(data, 9) & 0x7F));
        if (byteAt(data, 5) & 0x10) size += 10;
        // _Pos may lie beyond the bytes received; UpdateMp3 then waits until the stream reaches
        // it.
        _Pos = size;
        _Format = Format::Mp3;
        return;
    }
    qint64 length = 0;
    double seconds = 0;
    _Format = Mp3Frame(data, 0, &length, &seconds) ? Format::Mp3 : Format::Other;
}

double StreamDuration::Update(const QByteArray& received)
{
    if (_Format == Format::Unknown) Detect(received);
    switch (_Format) {
    case Format::Wav:
        // The maximum keeps the reported time from going back between calls.
        _Seconds = std::max(_Seconds, UpdateWav(received));
        break;
    case Format::Ogg:
        _Seconds = std::max(_Seconds, UpdateOgg(received));
        break;
    case Format::Mp3:
        _Seconds = std::max(_Seconds, UpdateMp3(received));
        break;
    default:
        break;
    }
    return _Seconds;
}

double StreamDuration::UpdateWav(const QByteArray& data)
{
    // With data at offset 44 and a byte rate of 176400, 352844 bytes received give 352800 / 176400
    // = 2 seconds.
    qint64 bytes = data.size() - _DataOffset;
    if (_DataSize >= 0) bytes = std::min(bytes, _DataSize);
    return bytes > 0 ? double(bytes) / double(_ByteRate) : 0;
}

double StreamDuration::UpdateOgg(const QByteArray& data)
{
    double seconds = _Seconds;
    // Whole pages only: "OggS", version, type, granule (8), serial, sequence, CRC, segment table.
    while (_Pos + 27 <= data.size()) {
        const char* page = data.constData() + _Pos;
        if (qstrncmp(page, "OggS", 4) != 0) break; // not a page: nothing more to measure
        const int segments = quint8(page[26]);
        if (_Pos + 27 + segments > data.size()) break;
        qint64 body = 0;
        for (int i = 0; i < segments; ++i)
            body += quint8(page[27 + i]);
        // An incomplete page leaves _Pos at its start, so the next call reads it again in full.
        if (_Pos + 27 + segments + body > data.size()) break;
        const char* payload = page + 27 + segments;
        if (_SampleRate == 0 && body >= 16 && qstrncmp(payload, "\x01vorbis", 7) == 0)
            _SampleRate = le32(payload + 12);
        else if (_SampleRate == 0 && body >= 12 && qstrncmp(payload, "OpusHead", 8) == 0) {
            _SampleRate = 48000; // Opus counts granules at 48 kHz, after the pre-skip
            _PreSkip = le16(payload + 10);
        }
        const qint64 granule = qFromLittleEndian<qint64>(page + 6);
        // A granule of -1, on a page where no packet ends, fails this test and keeps the earlier
        // time. With Opus, a pre-skip of 312 and a granule of 48312 give 48000 / 48000 = 1 second.
        if (_SampleRate > 0 && granule > _PreSkip) seconds = double(granule - _PreSkip) / double(_SampleRate);
        _Pos += 27 + segments + body;
    }
    return seconds;
}

double StreamDuration::UpdateMp3(const QByteArray& data)
{
    while (_Pos + 4 <= data.size()) {
        qint64 length = 0;
        double seconds = 0;
        if (!Mp3Frame(data, _Pos, &length, &seconds)) {
            ++_Pos; // lost the frame sync: look for the next header
            continue;
        }
        if (_Pos + length > data.size()) break; // the frame is still arriving
        // Time and _Pos move on together, so a later call does not add the same frame again.
        _Mp3Seconds += seconds;
        _Pos += length;
    }
    return _Mp3Seconds;
}

} // namespace Tavlo::Util
