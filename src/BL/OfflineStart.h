#pragma once
// OfflineStart: with TAVLO_OFFLINE_START=1, the answer of the last start-up that worked and the
// contents shown since are kept on the device (one file per client, at most MaxBytes), and a start
// that cannot reach the service is answered from them. Only answers are kept, never a request:
// nothing the guest typed or sent (submissions, the device's identifier) is written. Screens that are
// not kept and every submission still go to the service, and fail as they do without a copy.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Tavlo::BL {

class OfflineStart
{
public:
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;

    static OfflineStart& Instance();
    // Whether the deployment asks for it (TAVLO_OFFLINE_START=1).
    static bool Enabled();

    // The client whose copy is read and written (its app id); reads what is kept for it.
    void Open(double appId);
    // Where a client's copy is kept (tests read and break it).
    static QString FileFor(double appId);

    // True once a start was answered from the copy, for the rest of the run.
    bool Offline() const { return _Offline; }
    void SetOffline(bool offline) { _Offline = offline; }

    // shape: the kinds of the start-up batch's records, in order; the answer is only used for a
    // batch of the same shape.
    void KeepStartup(const QString& shape, const QByteArray& answer);
    std::optional<QByteArray> Startup(const QString& shape) const;
    // A content's answer record by the content and language asked for ("start" for the start content).
    void KeepContent(const QString& key, const QByteArray& record);
    std::optional<QByteArray> Content(const QString& key) const;
    // Writes what is kept (at once; the file is replaced whole).
    void Save();

    // For tests: forgets what was read and the offline state.
    void Reset();

private:
    void Trim();
    qint64 Size() const;

    QString _File;
    bool _Offline = false;
    QString _Shape;
    QByteArray _Startup;
    std::vector<std::pair<QString, QByteArray>> _Contents; // oldest first
};

} // namespace Tavlo::BL
