// bench-libs: TavloServiceCore
// A start-up batch whose content names a weather place and a news feed (both answered from the
// service's feed caches) against the same batch whose content holds the same data inline, in the
// same run and process. Prints one ratio line: the time per feed batch over the time per inline one.
#include "BatchProcessor.h"
#include "Database.h"
#include "FeedFiller.h"
#include "Importer.h"
#include "Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Tavlo::Service;

namespace {

// The body the resolver in main hands out for the forecast address. The four arrays under daily
// run parallel, five entries each, so a day added to one has to be added to the others.
const QByteArray Forecast =
    "{\"current\": {\"time\": \"2026-12-24T10:00\", \"temperature_2m\": -3.4, "
    "\"relative_humidity_2m\": 62, \"weather_code\": 1, \"wind_speed_10m\": 11.9, "
    "\"wind_direction_10m\": 305}, \"daily\": {\"time\": [\"2026-12-24\", \"2026-12-25\", "
    "\"2026-12-26\", \"2026-12-27\", \"2026-12-28\"], \"weather_code\": [1, 71, 73, 2, 0], "
    "\"temperature_2m_max\": [0.8, -1.2, -2.6, 1.4, 2.9], "
    "\"temperature_2m_min\": [-7.1, -6.4, -9.3, -8.8, -9.9]}}";

// Ten items, numbered 0 to 9. The markup inside each description is entity-escaped, so the RSS
// stays well-formed and the HTML arrives as text. main looks for "Neuigkeit 9", so with fewer
// items its check of the answers fails.
QByteArray News()
{
    QByteArray rss = "<rss version=\"2.0\"><channel><title>News</title>";
    for (int i = 0; i < 10; ++i)
        rss += "<item><title>Neuigkeit " + QByteArray::number(i) + "</title><link>https://hotel.test/n/" +
               QByteArray::number(i) +
               "</link><pubDate>Tue, 22 Dec 2026 09:00:00 +0100</pubDate>"
               "<description>&lt;p&gt;Ein Absatz mit &lt;b&gt;fettem&lt;/b&gt; Text und einem "
               "&lt;a href=\"https://hotel.test\"&gt;Link&lt;/a&gt;.&lt;/p&gt;</description>"
               "<enclosure url=\"https://hotel.test/i/" +
               QByteArray::number(i) + ".jpg\" type=\"image/jpeg\"/></item>";
    return rss + "</channel></rss>";
}

// Creates the missing folders on the way and replaces an existing file. A file that can't be
// opened ends the run, as there would be nothing sensible to measure.
void Write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(data);
}

// The two batches differ in the content id alone, so whatever the other requests cost is the same
// on both sides. The AppId has to be the appId written to client.json in main.
QByteArray Batch(int contentId)
{
    return "<Data><DeviceCredentials ApplicationKey=\"App\" AppId=\"245\" OS=\"Linux\" Version=\"1.2.4825 - "
           "11.09.2012\" Identifier=\"bench-device\"/><ConfigureLanguageRequest AppId=\"245\" "
           "PreferredLanguages=\"de-AT;en\" RequestId=\"2\"/><AppSettingsRequest AppId=\"245\" "
           "RequestId=\"3\"/>"
           "<AppStringTableRequest AppId=\"245\" RequestId=\"4\"/><ContentViewRequest ContentId=\"" +
           QByteArray::number(contentId) + "\" RequestId=\"5\"/></Data>";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    FeedFiller::Settings settings;
    settings.weatherUrl = QUrl(QStringLiteral("http://feeds.test/forecast"));
    FeedFiller feeds(settings);
    const QByteArray news = News();
    // Picks by path: /forecast, as set in weatherUrl, gets the forecast, and any other address
    // gets the news, which covers the news.xml named in the content.
    feeds.SetLocalResolver([&](const QUrl& url) {
        return std::optional<FeedFetcher::Result>(
            FeedFetcher::Result{true, url.path() == u"/forecast" ? Forecast : news, {}, {}});
    });

    // The content naming its feeds, and the same content with the data filled in once, inline.
    const QByteArray named =
        "<Content contentId=\"1\" title=\"Wetter und News\"><Text header=\"Hallo\">Text</Text>"
        "<Weather name=\"Sonnwies\" latitude=\"47.06\" longitude=\"11.31\"/>"
        "<RSS feed=\"http://feeds.test/news.xml\"/></Content>";
    Tavlo::Util::XmlElement inline_ = Tavlo::Util::XmlElement::Parse(named).DeepCopy();
    // Collect the references, prepare them against a deadline, then fill: Fill relies on the data
    // Prepare obtained. It gets the client's only language and the same host as the batches below,
    // so that text depending on either comes out alike in both answers.
    const auto refs = feeds.Refs(inline_, 245);
    feeds.Prepare(refs, feeds.DeadlineFromNow());
    feeds.Fill(inline_, 245, QStringLiteral("de"), QStringLiteral("http://127.0.0.1:1"));
    // A second id lets both contents sit side by side in one client, as 1.xml and 2.xml.
    inline_.SetAttribute("contentId", "2");

    const QString folder = dir.filePath(QStringLiteral("client"));
    Write(folder + "/client.json",
          "{\"appId\": 245, \"name\": \"Bench\", \"defaultLanguage\": \"de\", "
          "\"startContentId\": 1, \"languages\": [{\"id\": 1, \"code\": \"de\", \"name\": \"D\"}]}");
    Write(folder + "/contents/de/1.xml", named);
    Write(folder + "/contents/de/2.xml", inline_.ToUtf8());
    Database db(dir.filePath(QStringLiteral("bench.db")));
    // Reads the folder, so all the files above must be written by now.
    Importer(db).Import(folder);
    Store store(db);
    BatchProcessor batches(store);
    // The same filler that was prepared above, so its feeds are already fetched when the first
    // batch names them.
    batches.SetFeeds(&feeds);

    const QByteArray feedBatch = Batch(1), inlineBatch = Batch(2);
    const QString host = QStringLiteral("http://127.0.0.1:1");
    // Both answers must hold the same data.
    QByteArray a = batches.Answer(feedBatch, host), b = batches.Answer(inlineBatch, host);
    // The ids differ by design, so the start of each opening tag is cut before the comparison.
    a.replace("<Content contentId=\"1\"", "");
    b.replace("<Content contentId=\"2\"", "");
    // Equality alone would also hold if both answers lacked the news, hence the search for its
    // last item.
    if (!a.contains("Neuigkeit 9") || !a.contains("Sonnwies") || a != b) {
        std::fprintf(stderr, "bench_feed_batch: the two answers differ:\n%s\n%s\n", a.constData(),
                     b.constData());
        return 1;
    }

    // Mean microseconds per batch over n answers in a row.
    auto perBatch = [&](const QByteArray& batch, int n) {
        const auto start = std::chrono::steady_clock::now();
        // The summed sizes give the answers a use, and a total of zero aborts instead of passing
        // as a very fast run.
        qsizetype bytes = 0;
        for (int i = 0; i < n; ++i)
            bytes += batches.AnswerEscaped(batch, host).size();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (bytes == 0) std::abort();
        return us / n;
    };
    // Warm-up for both sides, with the times dropped.
    perBatch(feedBatch, 500);
    perBatch(inlineBatch, 500);
    std::vector<double> ratios;
    double feedUs = 0, inlineUs = 0;
    for (int round = 0; round < 9; ++round) {
        // Alternating, so a load spike on the machine hits both.
        const double f = perBatch(feedBatch, 3000);
        const double i = perBatch(inlineBatch, 3000);
        // One ratio per round, from two runs made right after each other.
        ratios.push_back(f / i);
        feedUs += f;
        inlineUs += i;
    }
    std::sort(ratios.begin(), ratios.end());
    // Means over the nine rounds, so the 9 must follow the loop's count. Their quotient can differ
    // from the ratio below, which is a median.
    std::fprintf(stderr, "figure feed-batch-us %.2f inline-batch-us %.2f\n", feedUs / 9, inlineUs / 9);
    // With nine sorted ratios this is index 4, the middle one, so a few disturbed rounds hardly
    // move it. The goal is only printed: a missed one still exits with 0.
    std::printf("ratio feed-batch %.3f goal <= 1.2\n", ratios[ratios.size() / 2]);
    return 0;
}
