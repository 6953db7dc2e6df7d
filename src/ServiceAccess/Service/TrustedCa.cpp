/*
 * Builds the process-wide TLS default from the system's certificates, those already configured and
 * those in the named PEM file. Both failures return before that default is touched.
 */
#include "TrustedCa.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace Tavlo::ServiceAccess {

bool TrustExtraCa(QString* error)
{
    const QString path = qEnvironmentVariable("TAVLO_CA_FILE");
    if (path.isEmpty()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("TAVLO_CA_FILE: cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Reads at most 4 * 1024 * 1024 = 4194304 bytes; a certificate beyond that point is not seen.
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(file.read(4 * 1024 * 1024), QSsl::Pem);
    if (certificates.isEmpty()) {
        *error = QStringLiteral("TAVLO_CA_FILE: %1 holds no PEM certificate").arg(path);
        return false;
    }
    // Setting any CA stops the system's from being loaded when first needed: they are named here.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = QSslConfiguration::systemCaCertificates();
    // Keeps CAs set earlier in the process, without repeating those the system list already has.
    for (const QSslCertificate& c : configuration.caCertificates())
        if (!trusted.contains(c)) trusted.append(c);
    configuration.setCaCertificates(trusted + certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

} // namespace Tavlo::ServiceAccess
