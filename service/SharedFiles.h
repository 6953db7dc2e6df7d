#pragma once
// SharedFiles: the bodies of large answers (pages, media) held once for the whole process, so every
// connection that sends one sends the same bytes, however slowly it reads: memory follows the files,
// not the readers. The least recently used go first past the budget; a body already handed out
// stays alive until the last connection sending it is done.
#include <QByteArray>
#include <QHash>

#include <functional>
#include <list>
#include <mutex>

namespace Tavlo::Service {

class SharedFiles
{
public:
    static constexpr qsizetype Budget = 128 * 1024 * 1024;
    static constexpr qsizetype ItemLimit = 32 * 1024 * 1024; // larger bodies are not kept

    static SharedFiles& Process();

    // The bytes kept under key, else load()'s, kept for the next caller. The key must change with
    // the bytes (a revision or a digest in it). load() runs without the lock held.
    QByteArray Get(const QByteArray& key, const std::function<QByteArray()>& load);

private:
    struct Entry
    {
        QByteArray key, bytes;
    };
    std::mutex _Mutex;
    std::list<Entry> _Order; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> _Index;
    qsizetype _Held = 0;
};

} // namespace Tavlo::Service
