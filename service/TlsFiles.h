#pragma once
// TlsFiles: the certificate and key a TLS listener is started with, read from PEM files and checked
// before the listener starts, so a wrong file stops the start with a message that says what is wrong.
#include <QByteArray>
#include <QString>

#include <optional>

namespace Tavlo::Service {

struct TlsFiles
{
    QByteArray certificate, key; // PEM text

    // nullopt and *error when a file cannot be read, the key file is readable by anyone but its
    // owner, or the two do not make a usable pair.
    static std::optional<TlsFiles> Load(const QString& certificateFile, const QString& keyFile,
                                        QString* error);
};

} // namespace Tavlo::Service
