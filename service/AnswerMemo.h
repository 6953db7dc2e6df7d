#pragma once
// AnswerMemo: kept SOAP answers, so the same batch (mostly the start-up batch every device of a client
// sends) is answered again without working it out. Entries are found by the batch text as decoded
// from the envelope and the host it was sent to; the whole text is kept with its answer and compared,
// so no two requests ever share an answer by a hash alone. Only batches up to ArgumentLimit are kept,
// within a byte budget (least recently used go first).
//
// A batch whose device id can be cut out cleanly is also kept without it, for every device: the
// answer is the same for all of them except for what is the device's own (its used coupons), which
// the caller checks against the asking device before it hands the answer out.
#include "BatchProcessor.h"

#include <QByteArray>
#include <QCache>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace Tavlo::Service {

class AnswerMemo
{
public:
    static constexpr qsizetype ArgumentLimit = 16 * 1024; // bytes of batch text; longer ones are not kept
    static constexpr qsizetype DeviceLimit = 256;         // a longer device id is kept per device only

    struct Key
    {
        QByteArray own;    // host and batch; empty when the batch is not kept
        QByteArray shared; // host and batch without the device id; empty when it cannot be cut out
        QString device;    // what was cut out of shared
    };
    // host: as checked for the answer. batchText: the decoded xmlRequest text.
    static Key KeyOf(const QString& host, const QByteArray& batchText);

    struct Entry
    {
        AnswerBasis basis;
        QByteArray answer;
    };
    using Hit = std::shared_ptr<const Entry>;

    // The envelope as sent with the device id cut out of its escaped batch text, and the Host and
    // SOAPAction headers as sent: found without reading the envelope once RawCutHolds has shown that
    // the cut is the device id. Views into the request, valid as long as it is.
    struct RawKey
    {
        QByteArrayView host, action, body;
        qsizetype start = 0, size = 0; // where the cut is; size 0 when nothing can be cut out
        QString device;

        bool IsEmpty() const { return size == 0; }
        QByteArray Key() const;
        bool Matches(const QByteArray& key) const; // the same as Key() == key, without making it

    private:
        struct Sizes
        {
            char host[8], action[8], where[8];
        };
        // The pieces of the key in order; the length fields are written into sizes.
        std::array<QByteArrayView, 8> Parts(Sizes& sizes) const;
    };
    static constexpr qsizetype RawHostLimit = 300; // a longer Host header is not part of a raw key
    static RawKey RawKeyOf(QByteArrayView hostHeader, QByteArrayView soapAction, QByteArrayView body);
    // True when any other plain device id in the cut's place makes the batch of key with that device
    // (and nothing else changed). Reads the envelope once more.
    static bool RawCutHolds(const RawKey& raw, const QString& host, const Key& key);

    explicit AnswerMemo(qsizetype budgetBytes);

    // The entry kept under that key (own or shared), or nullptr. On any thread.
    Hit Find(const QByteArray& key);
    // Keeps a fresh answer: for every device when it is the same for all of them, else for this one
    // batch; an answer that may not be kept drops what was kept for the batch. Returns the entry when
    // it is kept for every device.
    Hit Keep(const Key& key, const AnswerBasis& basis, QByteArray answer);

    // What a raw key leads to: nullptr when nothing is known of it, a null Hit when its cut is known
    // not to be the device id (the envelope has to be read), else the shared entry. Each thread
    // remembers the few it found last, so the start-up batches of a client's devices are found
    // without taking the lock until anything is kept anew. The pointer is valid until the thread's
    // next call.
    const Hit* FindRaw(const RawKey& raw);
    void KeepRaw(const RawKey& raw, Hit hit);

private:
    std::mutex _Mutex;
    QCache<QByteArray, Hit> _Entries;
    std::atomic<quint64> _Generation{0}; // bumped whenever entries change; what threads remember is older
};

} // namespace Tavlo::Service
