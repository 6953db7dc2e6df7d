/*
 * Imports a client folder at start and again whenever its files change. Notices from the file
 * watcher and differences found by the poll both lead to Changed, which restarts the settle timer;
 * when that runs out, Settled renews the watches, takes a new fingerprint and imports. Everything
 * is driven by Qt signals, so the thread that owns the object needs a running event loop.
 */
#include "FolderWatch.h"

#include "ClientFolderCheck.h"
#include "Database.h"
#include "Importer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdio>

namespace Tavlo::Service {

// Only connects the signals; no path is watched and no timer runs until Start. The path is made
// absolute, so a later change of working directory does not matter.
FolderWatch::FolderWatch(Database& db, const QString& dir, QObject* parent)
    : QObject(parent), _Db(db), _Dir(QFileInfo(dir).absoluteFilePath())
{
    _Settle.setSingleShot(true);
    _Settle.setInterval(SettleMs);
    _Poll.setInterval(PollMs);
    connect(&_Watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatch::Changed);
    connect(&_Watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::Changed);
    connect(&_Settle, &QTimer::timeout, this, &FolderWatch::Settled);
    connect(&_Poll, &QTimer::timeout, this, &FolderWatch::Poll);
}

void FolderWatch::Start()
{
    Rewatch();
    // Taken before the import, so a file changed while the import runs differs from it and is
    // found by the next poll.
    _Seen = Fingerprint();
    ImportNow();
    _Poll.start();
}

void FolderWatch::Changed()
{
    _Settle.start(); // restarted by each notice: the import waits for the edit to settle
}

void FolderWatch::Settled()
{
    Rewatch(); // files an editor replaced and new folders are watched from now on
    _Seen = Fingerprint();
    ImportNow();
}

void FolderWatch::Poll()
{
    // With the settle timer running an import is already due, and another start would only delay
    // it.
    if (_Settle.isActive() || Fingerprint() == _Seen) return;
    Changed();
}

void FolderWatch::Rewatch()
{
    // Qt prints a warning when removePaths is given an empty list, hence the tests.
    if (!_Watcher.files().isEmpty()) _Watcher.removePaths(_Watcher.files());
    if (!_Watcher.directories().isEmpty()) _Watcher.removePaths(_Watcher.directories());
    // The iterator lists only what lies below the folder, so the folder itself is added by hand.
    QStringList paths{_Dir};
    QDirIterator it(_Dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    _Watcher.addPaths(paths);
}

// Stands for the folder's state by path, size and modification time, without reading any file's
// content.
QByteArray FolderWatch::Fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QDirIterator it(_Dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        lines.append(info.filePath() + u' ' + QString::number(info.size()) + u' ' +
                     QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    // QDirIterator promises no order, and an unchanged folder must give the same hash each time.
    lines.sort();
    for (const QString& line : lines)
        hash.addData(line.toUtf8());
    return hash.result();
}

// Failures end here as log lines. The fingerprint is already stored by then, so a refused folder
// is not tried again until something in it changes.
void FolderWatch::ImportNow()
{
    const QByteArray dir = _Dir.toLocal8Bit();
    try {
        QStringList warnings;
        const int appId = Importer(_Db).Import(_Dir, &warnings);
        for (const QString& w : warnings)
            std::fprintf(stderr, "%s\n", qPrintable(w));
        std::fprintf(stderr, "watch: imported app %d from %s\n", appId, dir.constData());
    } catch (const FolderFaults& e) {
        std::fprintf(stderr, "watch: %s refused, %d problem(s); the last good version stays served:\n",
                     dir.constData(), int(e.problems.size()));
        for (const QString& problem : e.problems)
            std::fprintf(stderr, "%s\n", qPrintable(problem));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "watch: %s refused; the last good version stays served: %s\n", dir.constData(),
                     e.what());
    }
    std::fflush(stderr);
}

} // namespace Tavlo::Service
