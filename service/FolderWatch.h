#pragma once
// FolderWatch: serve --watch DIR. The client folder is imported at start and again a moment after
// its files change, through the same checks as `import`. An edit that does not pass is refused with
// its problems on stderr, and the version imported last stays served.
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace Tavlo::Service {

class Database;

class FolderWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int SettleMs = 300; // changes this close together are one edit
    static constexpr int PollMs = 2000;  // also looked at this often, where change notices fail

    FolderWatch(Database& db, const QString& dir, QObject* parent = nullptr);
    // Imports the folder now and starts watching it.
    void Start();

private:
    void Changed();
    void Settled();
    void Poll();
    void Rewatch();
    QByteArray Fingerprint() const;
    void ImportNow();

    Database& _Db;
    QString _Dir;
    QFileSystemWatcher _Watcher;
    QTimer _Settle, _Poll;
    QByteArray _Seen; // the folder's fingerprint at the last import attempt
};

} // namespace Tavlo::Service
