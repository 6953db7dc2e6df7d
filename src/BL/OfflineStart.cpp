/*
 * Holds one client's answers in memory and moves them to and from a JSON file. Open comes first,
 * since it picks and loads that file; the Keep methods then change memory alone until Save writes
 * everything out. Loading and each addition end in Trim, which holds the total to MaxBytes.
 */
#include "OfflineStart.h"

#include "Util/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace Tavlo::BL {

OfflineStart& OfflineStart::Instance()
{
    static OfflineStart store;
    return store;
}

bool OfflineStart::Enabled()
{
    return qEnvironmentVariable("TAVLO_OFFLINE_START") == u"1";
}

// The cast drops any fraction and keeps the name in plain digits: 1234567 gives app-1234567.json,
// where formatting the double itself would give 1.23457e+06. Empty when there is no writable
// folder, and Save then does nothing.
QString OfflineStart::FileFor(double appId)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty()) return {};
    return dir + QStringLiteral("/offline/app-") + QString::number(qint64(appId)) + QStringLiteral(".json");
}

void OfflineStart::Reset()
{
    _File.clear();
    _Offline = false;
    _Shape.clear();
    _Startup.clear();
    _Contents.clear();
}

void OfflineStart::Open(double appId)
{
    // Clearing first keeps another client's copy out of this one. A missing file or broken JSON
    // leaves the store empty, but _File stays set, so a later Save can create it.
    Reset();
    _File = FileFor(appId);
    QFile file(_File);
    if (_File.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    const QJsonObject kept = QJsonDocument::fromJson(file.read(MaxBytes * 2)).object();
    _Shape = kept.value(QStringLiteral("shape")).toString();
    _Startup = kept.value(QStringLiteral("startup")).toString().toUtf8();
    for (const QJsonValue& c : kept.value(QStringLiteral("contents")).toArray()) {
        const QJsonObject content = c.toObject();
        const QString key = content.value(QStringLiteral("key")).toString();
        const QByteArray record = content.value(QStringLiteral("record")).toString().toUtf8();
        if (!key.isEmpty() && !record.isEmpty()) _Contents.emplace_back(key, record);
    }
    Trim(); // a file written under a larger bound, or edited by hand
}

void OfflineStart::KeepStartup(const QString& shape, const QByteArray& answer)
{
    _Shape = shape;
    _Startup = answer;
    Trim();
}

std::optional<QByteArray> OfflineStart::Startup(const QString& shape) const
{
    if (_Startup.isEmpty() || shape != _Shape) return std::nullopt;
    return _Startup;
}

void OfflineStart::KeepContent(const QString& key, const QByteArray& record)
{
    // Erasing before appending leaves one record per key and makes it the newest: with a, b held,
    // keeping a again gives b, a, so b is dropped first.
    _Contents.erase(
        std::remove_if(_Contents.begin(), _Contents.end(), [&](const auto& c) { return c.first == key; }),
        _Contents.end());
    _Contents.emplace_back(key, record);
    Trim();
}

std::optional<QByteArray> OfflineStart::Content(const QString& key) const
{
    for (const auto& [k, record] : _Contents)
        if (k == key) return record;
    return std::nullopt;
}

qint64 OfflineStart::Size() const
{
    qint64 size = _Startup.size();
    for (const auto& [key, record] : _Contents)
        size += key.size() + record.size();
    return size;
}

// With a 1 MiB start-up answer and contents of 2 and 1.5 MiB, 4.5 MiB exceeds the 4 MiB bound: the
// older content goes and 2.5 MiB stay.
void OfflineStart::Trim()
{
    // The start-up answer goes last: without it nothing of the copy can be shown.
    while (!_Contents.empty() && Size() > MaxBytes)
        _Contents.erase(_Contents.begin());
    if (Size() > MaxBytes) {
        _Startup.clear();
        _Shape.clear();
    }
}

void OfflineStart::Save()
{
    if (_File.isEmpty()) return;
    QJsonArray contents;
    for (const auto& [key, record] : _Contents)
        contents.append(
            QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("record"), QString::fromUtf8(record)}});
    const QJsonObject kept{{QStringLiteral("shape"), _Shape},
                           {QStringLiteral("startup"), QString::fromUtf8(_Startup)},
                           {QStringLiteral("contents"), contents}};
    QDir().mkpath(QFileInfo(_File).absolutePath());
    // QSaveFile replaces the target only at commit, so a failed write leaves the earlier copy in
    // place.
    QSaveFile file(_File);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        Util::Trace::Write(QStringLiteral("OfflineStart: cannot write ") + _File);
}

} // namespace Tavlo::BL
