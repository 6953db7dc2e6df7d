/*
 * Keeps bodies in a recency list with a hash of iterators into it, both under one mutex; a miss
 * loads unlocked, then looks again, because another thread may have stored the key meanwhile.
 */
#include "SharedFiles.h"

namespace Tavlo::Service {

SharedFiles& SharedFiles::Process()
{
    static SharedFiles files;
    return files;
}

QByteArray SharedFiles::Get(const QByteArray& key, const std::function<QByteArray()>& load)
{
    {
        std::lock_guard lock(_Mutex);
        auto it = _Index.constFind(key);
        if (it != _Index.constEnd()) {
            _Order.splice(_Order.begin(), _Order, *it);
            return (*it)->bytes;
        }
    }
    QByteArray bytes = load();
    if (bytes.isEmpty() || bytes.size() > ItemLimit) return bytes;
    std::lock_guard lock(_Mutex);
    if (auto it = _Index.constFind(key); it != _Index.constEnd()) return (*it)->bytes; // loaded beside us
    _Order.push_front(Entry{key, bytes});
    _Index.insert(key, _Order.begin());
    _Held += bytes.size();
    // The new entry is at the front and at most a quarter of Budget, so it never evicts itself.
    while (_Held > Budget && !_Order.empty()) {
        _Held -= _Order.back().bytes.size();
        _Index.remove(_Order.back().key);
        _Order.pop_back();
    }
    return bytes;
}

} // namespace Tavlo::Service
