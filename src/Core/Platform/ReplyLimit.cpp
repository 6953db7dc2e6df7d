#include "ReplyLimit.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace Tavlo::Core::Platform {

namespace {
// The bytes taken out of a reply so far, and why it was cut off; a child of the reply.
constexpr char TakenName[] = "tavloReplyLimit";

class Taken : public QObject
{
public:
    explicit Taken(QNetworkReply* reply) : QObject(reply) { setObjectName(QLatin1String(TakenName)); }
    QByteArray body;
    QString cutOff;
};

Taken* TakenOf(const QNetworkReply* reply)
{
    // Found by name: a cast by type needs meta-object data this small holder does without.
    return static_cast<Taken*>(
        reply->findChild<QObject*>(QLatin1String(TakenName), Qt::FindDirectChildrenOnly));
}

void Cut(QNetworkReply* reply, Taken* taken, const QString& why)
{
    if (reply->isFinished() || !taken->cutOff.isEmpty()) return;
    taken->cutOff = why;
    taken->body.clear();
    reply->abort();
}
} // namespace

void ReplyLimit::Apply(QNetworkReply* reply, qint64 maxBytes, int totalMs)
{
    auto* taken = new Taken(reply);
    reply->setReadBufferSize(ChunkBytes);
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, taken, [reply, taken, maxBytes, tooLarge] {
        if (!taken->cutOff.isEmpty()) return;
        taken->body += reply->readAll();
        if (taken->body.size() > maxBytes) Cut(reply, taken, tooLarge);
    });
    // A length announced past the cap ends the transfer before its body comes.
    QObject::connect(reply, &QNetworkReply::downloadProgress, taken,
                     [reply, taken, maxBytes, tooLarge](qint64, qint64 total) {
                         if (total > maxBytes) Cut(reply, taken, tooLarge);
                     });
    auto* timer = new QTimer(taken);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, taken, [reply, taken, totalMs] {
        Cut(reply, taken, QStringLiteral("not complete within %1 ms").arg(totalMs));
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(totalMs);
}

QByteArray ReplyLimit::ReadAll(QNetworkReply* reply)
{
    Taken* taken = TakenOf(reply);
    if (!taken) return reply->readAll();
    if (!taken->cutOff.isEmpty()) return {};
    return std::exchange(taken->body, {}) + reply->readAll();
}

QString ReplyLimit::CutOff(const QNetworkReply* reply)
{
    const Taken* taken = TakenOf(reply);
    return taken ? taken->cutOff : QString();
}

} // namespace Tavlo::Core::Platform
