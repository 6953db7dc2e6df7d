#include "Core/Platform/QtServices.h"
#include "Core/Platform/QtSound.h"
#include "Core/Platform/ReplyLimit.h"
#include "TestPictures.h"
#include "Util/StreamDuration.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Tavlo::Core::Platform;

namespace {
// A WAV header: RIFF, an optional extra chunk, "fmt " with the byte rate, then "data".
QByteArray makeWav(quint32 byteRate, quint32 dataSize, bool extraChunk)
{
    // WAV stores its numbers in little-endian order, so they are converted explicitly and do not
    // depend on the byte order of the machine.
    auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size leaves out its own eight-byte prefix: the plain header has 44 bytes, hence 36
    // plus the sound data.
    QByteArray h = "RIFF" + le32(36 + dataSize) + "WAVE";
    // The chunk takes 8 + 3 + 1 = 12 bytes. The pad byte is not counted in its size of 3, so a
    // parser that forgets the padding looks for "fmt " one byte too early.
    if (extraChunk) h += "LIST" + le32(3) + "abc" + QByteArray(1, 0); // odd size is padded
    // PCM, two channels, 16 bits: one sample for both channels takes 4 bytes, so the sample rate
    // is a quarter of the byte rate, for example 176400 / 4 = 44100.
    h += "fmt " + le32(16) + le16(1) + le16(2) + le32(byteRate / 4) + le32(byteRate) + le16(4) + le16(16);
    h += "data" + le32(dataSize);
    return h;
}
// An Ogg Vorbis stream at 44.1 kHz: the identification page, then a page per second whose
// granule position counts the samples up to its end.
QByteArray makeOgg(int seconds)
{
    // Builds one page with a single packet in it. Flag 2 marks the first page of the stream, and
    // the four zero bytes after the sequence number stand where the checksum goes.
    auto page = [](qint64 granule, int sequence, const QByteArray& body) {
        QByteArray p = "OggS" + QByteArray(1, 0) + QByteArray(1, sequence == 0 ? 2 : 0);
        QByteArray g(8, 0);
        qToLittleEndian(granule, g.data());
        p += g + QByteArray("\x01\0\0\0", 4);
        QByteArray seq(4, 0);
        qToLittleEndian(quint32(sequence), seq.data());
        p += seq + QByteArray(4, 0);
        QByteArray lacing;
        qint64 left = body.size();
        // The packet length is written as a run of 255s closed by a smaller value: 1000 becomes
        // 255, 255, 255, 235. A length that is a multiple of 255 must still end with a 0, which is
        // why the last value is added outside the loop.
        while (left >= 255) {
            lacing += char(255);
            left -= 255;
        }
        lacing += char(left);
        return p + char(lacing.size()) + lacing + body;
    };
    // The identification packet carries the channel count and the sample rate, and a reader needs
    // that rate to turn granule positions into seconds.
    QByteArray ident = QByteArray("\x01vorbis", 7) + QByteArray(4, 0) + char(2);
    QByteArray rate(4, 0);
    qToLittleEndian(quint32(44100), rate.data());
    ident += rate + QByteArray(12, 0) + char(0xB8) + char(1);
    QByteArray ogg = page(0, 0, ident);
    // Page s ends at sample 44100 * s, so the last of 30 pages stands at 1323000 samples, which is
    // 30 seconds.
    for (int s = 1; s <= seconds; ++s)
        ogg += page(qint64(44100) * s, s, QByteArray(1000, 'x'));
    return ogg;
}

// MPEG-1 Layer III at 128 kbit/s and 44.1 kHz (417-byte frames of 1152 samples) after an ID3 tag.
QByteArray makeMp3(int seconds)
{
    QByteArray mp3 = QByteArray("ID3\x03\0\0\0\0\0\x0A", 10) + QByteArray(10, 0);
    const int frames = int(seconds * 44100.0 / 1152.0);
    QByteArray frame = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, 0);
    for (int i = 0; i < frames; ++i)
        mp3 += frame;
    return mp3;
}
// A server on a thread of its own, so that it keeps sending while the test's thread is busy: it
// answers one request with a body without end, as fast as the connection takes it or a byte every
// pauseMs, and counts what it has sent.
class EndlessServer
{
public:
    explicit EndlessServer(int pauseMs = 0)
    {
        _Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(_Listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(_Listener, 4) == 0 &&
            ::getsockname(_Listener, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            _Port = ntohs(address.sin_port);
        _Thread = std::thread([this, pauseMs] { Serve(pauseMs); });
    }
    ~EndlessServer()
    {
        _Stop = true;
        _Thread.join();
        ::close(_Listener);
    }
    quint16 Port() const { return _Port; }
    qint64 Sent() const { return _Sent.load(); }

private:
    void Serve(int pauseMs)
    {
        pollfd wait{_Listener, POLLIN, 0};
        while (!_Stop && ::poll(&wait, 1, 50) <= 0) {
        }
        const int s = _Stop ? -1 : ::accept4(_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) return;
        const timeval slice{0, 50000}; // blocking calls return now and then to look at _Stop
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
        std::string head;
        char buffer[4096];
        while (!_Stop && head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n == 0) break;
            if (n > 0) head.append(buffer, size_t(n));
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n";
        ::send(s, answer.data(), answer.size(), MSG_NOSIGNAL);
        const std::string chunk(pauseMs > 0 ? 1 : 64 * 1024, 'x');
        while (!_Stop) {
            const ssize_t n = ::send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break; // closed by the client
            if (n > 0) _Sent += n;
            if (pauseMs > 0) QThread::msleep(pauseMs);
        }
        ::close(s);
    }

    int _Listener = -1;
    quint16 _Port = 0;
    std::atomic<bool> _Stop{false};
    std::atomic<qint64> _Sent{0};
    std::thread _Thread;
};
} // namespace

class TestCorePlatform : public QObject
{
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths to separate test locations, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void wavHeader_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("offset");
        const QByteArray plain = makeWav(176400, 1000, false);
        const QByteArray extra = makeWav(88200, 1000, true);
        // The sound data starts after 12 bytes of RIFF header, 24 of "fmt " and 8 of "data"
        // prefix, which makes 44. The extra chunk in the next row moves it by 12 to 56.
        QTest::newRow("plain") << plain << true << qint64(176400) << qint64(44);
        QTest::newRow("extra chunk first") << extra << true << qint64(88200) << qint64(56);
        // Forty bytes end right after the "data" tag and before its size, so there is no complete
        // header to report.
        QTest::newRow("cut before data") << plain.left(40) << false << qint64(0) << qint64(0);
        QTest::newRow("not wav") << QByteArray("OggS0000000000000000") << false << qint64(0) << qint64(0);
    }
    void wavHeader()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, ok);
        QFETCH(qint64, rate);
        QFETCH(qint64, offset);
        qint64 gotRate = 0, gotOffset = 0, size = 0;
        QCOMPARE(Tavlo::Util::StreamDuration::ParseWavHeader(head, &gotRate, &gotOffset, &size), ok);
        // The outputs are compared only after a successful parse. The size is 1000 in both rows
        // that succeed.
        if (ok) {
            QCOMPARE(gotRate, rate);
            QCOMPARE(gotOffset, offset);
            QCOMPARE(size, qint64(1000));
        }
    }

    // Seconds loaded come from the bytes received while the stream is still arriving, for every
    // format the app streams; playing then reads those bytes, so the sound is downloaded once.
    void soundMeasuresSecondsLoaded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const quint32 rate = 8000; // bytes per second
        // At 8000 bytes per second, 240000 bytes of data last 30 seconds, the same length as the
        // other two streams, so one set of limits serves all rows.
        QTest::newRow("wav") << makeWav(rate, rate * 30, false) + QByteArray(rate * 30, '\x80');
        QTest::newRow("ogg vorbis") << makeOgg(30);
        QTest::newRow("mp3 after a tag") << makeMp3(30);
    }
    void soundMeasuresSecondsLoaded()
    {
        QFETCH(QByteArray, bytes);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Counts the complete requests that reach the server. It must still be 1 after playing has
        // begun.
        int requests = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, bytes, &requests] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                ++requests;
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n");
                socket->write(bytes.left(bytes.size() / 3)); // about 10 s, the rest a little later
                // The pause leaves the client with a third of the stream for a while, so a
                // progress report has to come from partial data. With the socket as context, the
                // timer does nothing if the connection has gone by then.
                QTimer::singleShot(300, socket, [socket, bytes] {
                    socket->write(bytes.mid(bytes.size() / 3));
                    socket->disconnectFromHost();
                });
            });
        });
        QtSound sound(QUrl(QStringLiteral("http://127.0.0.1:%1/media?id=1").arg(server.serverPort())),
                      nullptr);
        QList<double> seen;
        connect(&sound, &ISound::loadProgress, this, [&](double s) { seen << s; });
        QTRY_VERIFY_WITH_TIMEOUT(sound.SecondsLoaded() > 29.9, 10000);
        QVERIFY(sound.SecondsLoaded() < 30.1);
        // The first third holds about 10 seconds, so a first report above 11 would mean that
        // progress was not reported while the stream was still arriving.
        QVERIFY2(seen.first() <= 11.0, qPrintable(QString::number(seen.first())));
        // Progress may stand still but must not go backwards.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(!sound.IsPlaying());
        sound.Play(2);
        // Gives a second download, if playing started one, time to reach the server and be
        // counted.
        QTest::qWait(300);
        QCOMPARE(requests, 1);
    }

    // A picture larger than asked for, or a download without end, fails the load instead of filling
    // the memory.
    void bitmapDownloadLimits_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QSize>("served"); // an empty size: endless bytes without a length
        QTest::addColumn<bool>("loads");
        QTest::newRow("as asked") << "id=1&width=20&height=10" << QSize(20, 10) << true;
        QTest::newRow("one side asked") << "id=1&width=20&height=0" << QSize(20, 300) << true;
        QTest::newRow("larger than asked") << "id=1&width=20&height=10" << QSize(200, 100) << false;
        QTest::newRow("endless") << "id=1" << QSize() << false;
    }
    void bitmapDownloadLimits()
    {
        QFETCH(QString, query);
        QFETCH(QSize, served);
        QFETCH(bool, loads);
        const QByteArray png = served.isValid() ? Tavlo::Test::SolidPng(served, Qt::darkCyan) : QByteArray();
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, png] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                if (!png.isEmpty()) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png);
                    socket->disconnectFromHost();
                    return;
                }
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
                const QByteArray filler(256 * 1024, 'x');
                auto more = [socket, filler] {
                    while (socket->bytesToWrite() < 2 * filler.size())
                        socket->write(filler);
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
            });
        });
        QtBitmapLoader loader;
        std::unique_ptr<BitmapRequest> request(loader.Load(
            QUrl(QStringLiteral("http://127.0.0.1:%1/Image.ashx?%2").arg(server.serverPort()).arg(query)),
            nullptr));
        QSignalSpy completed(request.get(), &BitmapRequest::completed);
        QSignalSpy failed(request.get(), &BitmapRequest::failed);
        QTRY_COMPARE_WITH_TIMEOUT(completed.size() + failed.size(), 1, 20000);
        QCOMPARE(completed.size(), loads ? 1 : 0);
        if (loads) QCOMPARE(completed[0][0].value<QImage>().size(), served);
    }

    // A download is held to its size and total time where the bytes arrive: a flood is cut off
    // at the cap however long the event loop is busy meanwhile (Qt stops reading from the
    // connection), and a trickle that is never silent long enough for a transfer time-out ends
    // once its time is up.
    void replyLimits_data()
    {
        QTest::addColumn<int>("pauseMs"); // between the server's bytes; 0: as fast as it can
        QTest::addColumn<int>("busyMs");  // this thread busy after the request
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<QString>("cutOff");
        QTest::newRow("flood while busy") << 0 << 1500 << 8000 << "larger than 1048576 bytes";
        QTest::newRow("trickle") << 50 << 0 << 1500 << "not complete within 1500 ms";
    }
    void replyLimits()
    {
        QFETCH(int, pauseMs);
        QFETCH(int, busyMs);
        QFETCH(int, totalMs);
        QFETCH(QString, cutOff);
        EndlessServer server(pauseMs);
        QVERIFY(server.Port());
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/tile.png").arg(server.Port())));
        request.setTransferTimeout(5000); // counts silence only
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        ReplyLimit::Apply(reply.get(), 1024 * 1024, totalMs);
        QElapsedTimer clock;
        clock.start();
        if (busyMs > 0) {
            QTRY_VERIFY(server.Sent() > 0);
            QThread::msleep(ulong(busyMs));
        }
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(ReplyLimit::CutOff(reply.get()), cutOff);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(clock.elapsed() < totalMs + 2000);
        // What the connection and Qt's buffers hold, not what the server could send in that time.
        QVERIFY2(server.Sent() < 16 * 1024 * 1024, qPrintable(QString::number(server.Sent())));
    }

    // Held downloads stay pending without going out; on release those still wanted go out, and one
    // aborted meanwhile never does.
    void heldDownloadsGoOutOnRelease()
    {
        const QSize served(4, 4);
        const QByteArray png = Tavlo::Test::SolidPng(served, Qt::darkCyan);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QStringList asked;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, png, &asked] {
                const QByteArray head = socket->readAll();
                if (!head.contains("\r\n\r\n")) return;
                // Keeps just the request line, which shows the id that was asked for.
                asked << QString::fromLatin1(head.left(head.indexOf("\r\n")));
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                              QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png);
                socket->disconnectFromHost();
            });
        });
        // A query of its own per run, so no cached copy from an earlier run answers it.
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
        // The two addresses differ only in their id, so the recorded request lines tell which
        // download went out.
        auto address = [&](int id) {
            return QUrl(QStringLiteral("http://127.0.0.1:%1/Image.ashx?id=%2&run=%3")
                            .arg(server.serverPort())
                            .arg(id)
                            .arg(run));
        };
        QtBitmapLoader loader;
        // Pending downloads are compared with this starting count, so the test does not depend on
        // it being zero.
        const int before = loader.PendingCount();
        // The hold has to be in place before the loads are started, or they could go out at once.
        loader.HoldDownloads(true);
        std::unique_ptr<BitmapRequest> wanted(loader.Load(address(1), nullptr));
        std::unique_ptr<BitmapRequest> dropped(loader.Load(address(2), nullptr));
        QSignalSpy completed(wanted.get(), &BitmapRequest::completed);
        // Runs the event loop long enough for a request that slipped past the hold to arrive at
        // the server.
        QTest::qWait(200);
        QVERIFY(asked.isEmpty());
        QCOMPARE(loader.PendingCount(), before + 2);
        // Aborted while still held, so the release below must skip it and the pending count must
        // return to where it began.
        dropped->Abort();
        loader.HoldDownloads(false);
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 20000);
        QCOMPARE(completed[0][0].value<QImage>().size(), served);
        // Leaves time for the aborted download to show up as well before the list is checked for
        // exactly one request.
        QTest::qWait(100);
        QCOMPARE(asked, QStringList{QStringLiteral("GET /Image.ashx?id=1&run=%1 HTTP/1.1").arg(run)});
        QCOMPARE(loader.PendingCount(), before);
    }

    // The rows show a density going to a nearby class in either direction: 230 goes up to 240,
    // while 326 goes down to 320. A desktop screen of 96 falls into the lowest class listed, 120.
    void densityClass_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("cls");
        QTest::newRow("desktop 96") << 96.0 << 120;
        QTest::newRow("150") << 150.0 << 160;
        QTest::newRow("230") << 230.0 << 240;
        QTest::newRow("326") << 326.0 << 320;
        QTest::newRow("460") << 460.0 << 480;
    }
    void densityClass()
    {
        QFETCH(double, dpi);
        QFETCH(int, cls);
        QCOMPARE(QtDeviceInfo::DensityClassForDpi(dpi), cls);
    }

    // A density class set for a simulated device changes the class, not the screen's DPI.
    void densityClassIsNoDpi()
    {
        QtDeviceInfo device;
        const double screenDpi = QGuiApplication::primaryScreen()->physicalDotsPerInch();
        QCOMPARE(device.Dpi(), screenDpi);
        QCOMPARE(device.DensityClass(), QtDeviceInfo::DensityClassForDpi(screenDpi));
        const int other = device.DensityClass() == 320 ? 480 : 320;
        device.SetDensityClass(other);
        QCOMPARE(device.DensityClass(), other);
        QCOMPARE(device.Dpi(), screenDpi);
    }

    void uniqueIdForm()
    {
        // Five groups of upper-case hex digits, 8-4-4-4-12, with no braces around them. The
        // anchors make extra characters fail.
        static const QRegularExpression form(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QtUniqueId ids;
        const QString a = ids.NewId(), b = ids.NewId();
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(a != b);
    }

    void localStoreSurvivesReopen()
    {
        QtLocalStore store;
        // A run that failed midway leaves its file behind, since the removal at the end is then
        // not reached. Without this line the Contains check would find the old key.
        QFile::remove(QtLocalStore::FilePath(QStringLiteral("Sorvi-Tavlo-test")));
        {
            auto file = store.Open(QStringLiteral("Sorvi-Tavlo-test"));
            QVERIFY(!file->Contains(QStringLiteral("DeviceIdentifier")));
            file->Write(QStringLiteral("DeviceIdentifier"), QStringLiteral("X"));
            // Flush reports whether writing succeeded. The block then ends and releases the first
            // handle, so the value read below comes from a newly opened store.
            QVERIFY(file->Flush());
        }
        auto again = store.Open(QStringLiteral("Sorvi-Tavlo-test"));
        QCOMPARE(again->Read(QStringLiteral("DeviceIdentifier")).toString(), QStringLiteral("X"));
        QFile::remove(QtLocalStore::FilePath(QStringLiteral("Sorvi-Tavlo-test")));
    }

    // A store that cannot be written says so; one that cannot be read is neither read nor written
    // over; one whose text does not parse is replaced and its text kept beside it. (Tests run as
    // root, where permission bits stop nothing: the faults are a file where a folder belongs and a
    // folder where the file belongs.)
    void localStoreFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("readFailed");
        QTest::addColumn<bool>("written");
        QTest::newRow("no store yet") << "none" << false << true;
        QTest::newRow("folder is a file") << "folder is a file" << false << false;
        QTest::newRow("store is a folder") << "store is a folder" << true << false;
        QTest::newRow("store does not parse") << "store does not parse" << false << true;
    }
    void localStoreFaults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, readFailed);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QString folder = dir.filePath(QStringLiteral("data"));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/Sorvi-Tavlo.ini");
        static const char bytes[] = "\xff\xfe\x00[[[=\n\x00DeviceIdentifier";
        const QByteArray garbage(bytes, sizeof bytes - 1);
        if (fault == u"folder is a file") {
            QFile blocker(dir.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            folder = blocker.fileName() + QStringLiteral("/data");
        } else if (fault == u"store is a folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (fault == u"store does not parse") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        QtLocalStore store(folder);
        auto opened = store.Open(QStringLiteral("Sorvi-Tavlo"));
        QCOMPARE(opened->ReadFailed(), readFailed);
        QVERIFY(!opened->Contains(QStringLiteral("DeviceIdentifier")));
        opened->Write(QStringLiteral("DeviceIdentifier"), QStringLiteral("X"));
        QCOMPARE(opened->Flush(), written);
        // What the device holds (the process keeps what it read and wrote in memory as well).
        QFile onDevice(file);
        QCOMPARE(onDevice.open(QIODevice::ReadOnly) && onDevice.readAll().contains("DeviceIdentifier=X\n"),
                 written);
        if (fault == u"store is a folder") QVERIFY(QFileInfo(file).isDir());
        if (fault == u"store does not parse") {
            QFile kept(file + QStringLiteral(".unparsed"));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), garbage);
        }
        // Written whole through a file beside it, which does not stay.
        QCOMPARE(QDir(folder)
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral("Sorvi-Tavlo.ini"))
                     .size(),
                 !written                           ? 0
                 : fault == u"store does not parse" ? 2
                                                    : 1);
    }
};

QTEST_MAIN(TestCorePlatform)
#include "tst_coreplatform.moc"
