// What the service's threads share: the feed warm-up that every content worker runs when a client
// gets a new revision, and the worker pool that network threads hand requests to while it stops.
// Meant to run under ThreadSanitizer too (the tsan preset), where a missing lock is reported even
// when the run happens to come out right.
#include "FeedFiller.h"
#include "FeedFixtures.h"
#include "WorkerPool.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Tavlo::Service;

class ConcurrencyTest : public QObject
{
    Q_OBJECT

private slots:
    // Content workers see each new revision at about the same time (after an import, or when the
    // service starts). Each revision is warmed, its feed fetched once, and the claims of one
    // worker never get in the way of another's.
    void warmUpOfNewRevisionsFromManyWorkers()
    {
        constexpr int Workers = 4;
        constexpr int Revisions = 300;
        FeedFiller::Settings settings;
        settings.feedBase = QUrl(QStringLiteral("http://feeds.test/"));
        FeedFiller feeds(settings);
        std::mutex fetchedMutex;
        QHash<QString, int> fetched;
        feeds.SetLocalResolver([&](const QUrl& url) {
            std::lock_guard lock(fetchedMutex);
            ++fetched[url.path()];
            FeedFetcher::Result feed;
            feed.ok = true;
            feed.body = FeedFixtures::Rss;
            return std::optional<FeedFetcher::Result>(feed);
        });

        // One content naming a feed of its own per revision.
        std::vector<ClientSnapshot> revisions(Revisions);
        for (int r = 0; r < Revisions; ++r) {
            ClientSnapshot& client = revisions[size_t(r)];
            client.appId = 245;
            client.revision = r + 1;
            const qint64 key = ClientSnapshot::ContentKey(1, 1);
            client.contents.insert(key, Tavlo::Util::XmlElement::Parse(
                                            QByteArray("<Content contentId=\"1\"><RSS feed=\"r") +
                                            QByteArray::number(r + 1) + ".xml\"/></Content>"));
            client.withFeeds.insert(key);
        }

        std::atomic<int> ready{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < Workers; ++w)
            workers.emplace_back([&] {
                ++ready;
                while (ready.load() < Workers) std::this_thread::yield();
                for (const ClientSnapshot& client : revisions)
                    feeds.Warm(client);
            });
        for (std::thread& t : workers)
            t.join();

        QCOMPARE(fetched.size(), Revisions);
        for (auto it = fetched.cbegin(); it != fetched.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + QStringLiteral(" fetched %1 times").arg(it.value())));
    }

    // Network threads go on handing requests to a pool while it stops: each one is either taken
    // and run, or refused at once (the caller answers 503); none is taken and lost. After Stop
    // the pool is still there to refuse.
    void submitWhileStopping()
    {
        constexpr int Submitters = 3;
        std::atomic<int> ran{0}, taken{0}, takenAfterStop{0};
        std::atomic<bool> stopped{false};
        WorkerPool pool(QStringLiteral("test"), 2, 8);
        std::vector<std::thread> submitters;
        for (int s = 0; s < Submitters; ++s)
            submitters.emplace_back([&] {
                // Until the pool refuses after Stop returned, and a while before it.
                for (int i = 0;; ++i) {
                    const bool after = stopped.load();
                    if (pool.TrySubmit([&] { ++ran; })) {
                        ++taken;
                        if (after) ++takenAfterStop;
                    }
                    if (after) return;
                    if (i % 64 == 0) std::this_thread::yield();
                }
            });
        QTest::qWait(50);
        // Stopped from a thread of its own, as the service's main thread stops it, and apart from
        // the test library's thread.
        std::thread([&] {
            pool.Stop();
            stopped = true;
        }).join();
        for (std::thread& t : submitters)
            t.join();
        QVERIFY(taken.load() > 0);
        QCOMPARE(ran.load(), taken.load());
        QCOMPARE(takenAfterStop.load(), 0);
    }
};

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
