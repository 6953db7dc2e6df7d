// bench-libs: TavloServiceCore
// New picture sizes per second through the image service (crop, exact scale, PNG), against a plain
// loop of QImage load, crop, smooth scale and PNG save of the same pictures and sizes, in one process.
#include "Database.h"
#include "ImageService.h"
#include "Importer.h"
#include "Store.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace Tavlo::Service;

namespace {
constexpr int Rounds = 60;

struct Job
{
    int id;
    int width, height;
};

QString ClientFolder()
{
    const QString root = QStringLiteral(TAVLO_SOURCE_DIR);
    return QDir(root + QStringLiteral("/demo")).exists(QStringLiteral("client.json"))
               ? root + QStringLiteral("/demo")
               : root + QStringLiteral("/tests/service/fixtures/client");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("bench.db")));
    Importer(db).Import(ClientFolder());
    Store store(db);
    // The client's pictures, each asked for at new sizes: a crop of its upper part, scaled.
    QList<int> pictures;
    for (const QString& name : QDir(ClientFolder() + QStringLiteral("/images")).entryList(QDir::Files))
        pictures << name.section(u'.', 0, 0).toInt();
    std::vector<Job> jobs;
    for (int i = 0; i < Rounds; ++i)
        for (int id : pictures)
            jobs.push_back({id, 200 + i * 7, 100 + i * 3});

    ImageService images(store);
    QElapsedTimer clock;
    // CPU time of all threads as well: the service may spread one picture over several.
    std::clock_t cpu = std::clock();
    clock.start();
    for (const Job& j : jobs) {
        HttpRequest r;
        r.query.setQuery(QStringLiteral("id=%1&cropX=0&cropY=0&cropWidth=600&cropHeight=300&width=%2&height=%3&type=png")
                             .arg(j.id)
                             .arg(j.width)
                             .arg(j.height));
        if (images.Handle(r).status != 200) {
            std::fprintf(stderr, "bench_image: picture %d not made\n", j.id);
            return 1;
        }
    }
    const double serviceRate = jobs.size() * 1000.0 / std::max<qint64>(1, clock.elapsed());
    const double serviceCpu = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC / double(jobs.size());

    QHash<int, QByteArray> stored;
    for (int id : pictures)
        stored.insert(id, store.MediaData(id));
    cpu = std::clock();
    clock.restart();
    for (const Job& j : jobs) {
        QImage picture = QImage::fromData(stored.value(j.id));
        picture = picture.copy(QRect(0, 0, 600, 300).intersected(picture.rect()));
        picture = picture.scaled(j.width, j.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const double plainRate = jobs.size() * 1000.0 / std::max<qint64>(1, clock.elapsed());
    const double plainCpu = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC / double(jobs.size());
    std::fprintf(stderr, "figure image-scale-cold %.1f per-second (QImage loop %.1f); CPU %.2f ms a picture (QImage loop %.2f)\n",
                 serviceRate, plainRate, serviceCpu, plainCpu);
    std::printf("ratio image-scale-cold %.3f goal >= 2.0\n", serviceRate / plainRate);
    return 0;
}
