// The client-folder importer: the input is the folder's text files, separated by NUL bytes, in the
// order of Files below; the pictures and sounds are the test client's. A folder it refuses is a
// std::runtime_error; anything else is a finding.
#include "../ServiceFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

using namespace Tavlo;

namespace {
const char* const Files[] = {"client.json",     "settings.xml",      "strings/de.xml",
                             "strings/en.xml", "contents/de/1.xml", "contents/en/1.xml"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ServiceFixture& fixture = Fuzz::ServiceFixture::Instance();
    static QTemporaryDir dir;
    static const bool prepared = [] {
        for (const char* sub : {"strings", "contents/de", "contents/en", "images", "media"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        for (const char* media : {"images/10.png", "images/11.jpg", "media/20.wav"})
            QFile::copy(QStringLiteral(TAVLO_FIXTURE_DIR "/") + QLatin1String(media),
                        dir.filePath(QString::fromLatin1(media)));
        return true;
    }();
    (void)prepared;
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    for (size_t i = 0; i < std::size(Files); ++i) {
        const QString path = dir.filePath(QString::fromLatin1(Files[i]));
        if (qsizetype(i) >= parts.size()) {
            QFile::remove(path);
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(parts[qsizetype(i)]);
    }
    try {
        Service::Importer(fixture.db).Import(dir.path());
    } catch (const std::runtime_error&) {
    }
    return 0;
}
