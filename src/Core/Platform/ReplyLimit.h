#pragma once
// ReplyLimit: keeps a download to a size and a total time, enforced where its bytes arrive. Qt is
// told to buffer only a small chunk (setReadBufferSize: it then stops reading from the connection,
// however late the event loop comes round), each chunk is taken out and counted as it arrives, and
// the reply is aborted once past the cap, or once its time is up while bytes keep coming (the
// transfer time-out of a request counts only silence). An aborted reply finishes with an error,
// like any failed download; its consumer reads the body with ReadAll instead of the reply's own.
#include <QByteArray>
#include <QString>

class QNetworkReply;

namespace Tavlo::Core::Platform {

class ReplyLimit
{
public:
    static constexpr qint64 ChunkBytes = 64 * 1024; // what Qt holds for the reply at most

    // Call right after the request is sent, before the event loop runs.
    static void Apply(QNetworkReply* reply, qint64 maxBytes, int totalMs);
    // The whole body of a finished reply (a reply without a limit: what it holds).
    static QByteArray ReadAll(QNetworkReply* reply);
    // Why the reply was cut off ("larger than N bytes", "not complete within N ms"); empty when it
    // was not.
    static QString CutOff(const QNetworkReply* reply);
};

} // namespace Tavlo::Core::Platform
