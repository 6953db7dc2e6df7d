// The device's copy for an offline start: its bound (the oldest contents go first, the start-up
// answer last; a copy exactly at the bound is kept whole), and what survives a write and a read,
// also from a file that is no copy.
#include "BL/OfflineStart.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Tavlo::BL::OfflineStart;

class OfflineStartTest : public QObject
{
    Q_OBJECT
    QTemporaryDir _Home;

private slots:
    void initTestCase() { qputenv("XDG_DATA_HOME", _Home.path().toUtf8()); }
    void init() { QFile::remove(OfflineStart::FileFor(7)); }

    void bound_data()
    {
        QTest::addColumn<qint64>("startup"); // bytes of the start-up answer
        QTest::addColumn<bool>("startupKept");
        QTest::addColumn<QStringList>("kept"); // the contents (of 1 MiB each, key and all) kept
        const qint64 content = 1024 * 1024;
        const qint64 room = OfflineStart::MaxBytes - 3 * content; // the start-up answer beside three contents
        QTest::newRow("all at the bound") << room << true << QStringList{"b", "c", "d"};
        // "b" was kept again after "c": "c" is the oldest.
        QTest::newRow("one byte past: the oldest goes") << room + 1 << true << QStringList{"b", "d"};
        QTest::newRow("start-up alone at the bound") << OfflineStart::MaxBytes << true << QStringList{};
        QTest::newRow("start-up alone past the bound")
            << OfflineStart::MaxBytes + 1 << false << QStringList{};
    }
    void bound()
    {
        QFETCH(qint64, startup);
        QFETCH(bool, startupKept);
        QFETCH(QStringList, kept);
        OfflineStart& store = OfflineStart::Instance();
        store.Open(7);
        // Three contents of 1 MiB (the key counts), one of them kept twice: still three, it the newest.
        for (const char* key : {"b", "c", "b", "d"})
            store.KeepContent(QString::fromLatin1(key), QByteArray(1024 * 1024 - 1, 'x'));
        store.KeepStartup(QStringLiteral("A,B"), QByteArray(startup, 's'));
        store.Save();

        store.Open(7); // read back from the file
        QCOMPARE(store.Startup(QStringLiteral("A,B")).has_value(), startupKept);
        QVERIFY(!store.Startup(QStringLiteral("A,C")));
        QStringList found;
        for (const char* key : {"b", "c", "d"})
            if (store.Content(QString::fromLatin1(key))) found << QString::fromLatin1(key);
        std::sort(kept.begin(), kept.end());
        QCOMPARE(found, kept);
        store.Reset();
    }

    void notACopy()
    {
        QFile file(OfflineStart::FileFor(7));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"startup\": 5, \"contents\": [1, {\"key\": \"\"}]");
        file.close();
        OfflineStart& store = OfflineStart::Instance();
        store.Open(7);
        QVERIFY(!store.Startup(QString()));
        QVERIFY(!store.Content(QStringLiteral("start")));
        store.Reset();
    }
};

QTEST_GUILESS_MAIN(OfflineStartTest)
#include "tst_offlinestart.moc"
