/*
 * Reads the certificate and the key into memory and has GnuTLS load them once as a trial, so the
 * caller receives only a pair that GnuTLS accepted. Load goes from the cheapest test to the
 * dearest: key file mode, reading both files, then the trial. The first step to fail writes its
 * message to *error and ends the call with nullopt.
 */
#include "TlsFiles.h"

#include <QFile>

#include <gnutls/gnutls.h>
#include <sys/stat.h>

namespace Tavlo::Service {

namespace {
std::optional<QByteArray> ReadAll(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Certificate chains and keys are a few kilobytes; anything far larger is no PEM file of them.
    QByteArray text = file.read(1024 * 1024 + 1);
    // The read asks for one byte past the limit, so 1048576 bytes pass and 1048577 are refused
    // without loading the rest of a huge file.
    if (text.size() > 1024 * 1024) {
        *error = QStringLiteral("%1 is larger than 1 MiB: no PEM certificate or key").arg(path);
        return std::nullopt;
    }
    return text;
}
} // namespace

std::optional<TlsFiles> TlsFiles::Load(const QString& certificateFile, const QString& keyFile, QString* error)
{
    struct stat st
    {
    };
    // Any group or other bit refuses the key: 0640 & 077 leaves 040, so it is reported as mode
    // 0640, while 0600 passes. When stat itself fails, the test is passed over and ReadAll below
    // reports the unreadable file.
    if (::stat(QFile::encodeName(keyFile).constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO))) {
        *error = QStringLiteral("the key file %1 may be read by others than its owner (mode %2); "
                                "allow only its owner: chmod 600 %1")
                     .arg(keyFile)
                     .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'));
        return std::nullopt;
    }
    const auto certificate = ReadAll(certificateFile, error);
    if (!certificate) return std::nullopt;
    auto key = ReadAll(keyFile, error);
    if (!key) return std::nullopt;

    gnutls_certificate_credentials_t credentials = nullptr;
    if (gnutls_certificate_allocate_credentials(&credentials) < 0) {
        *error = QStringLiteral("cannot set up TLS");
        return std::nullopt;
    }
    const gnutls_datum_t c{reinterpret_cast<unsigned char*>(const_cast<char*>(certificate->constData())),
                           unsigned(certificate->size())};
    const gnutls_datum_t k{reinterpret_cast<unsigned char*>(key->data()), unsigned(key->size())};
    const int rc = gnutls_certificate_set_x509_key_mem(credentials, &c, &k, GNUTLS_X509_FMT_PEM);
    // The credentials serve only the trial, so they are freed before rc is looked at, which covers
    // both outcomes.
    gnutls_certificate_free_credentials(credentials);
    if (rc < 0) {
        *error = QStringLiteral("%1 and %2 are no PEM certificate and matching key: %3")
                     .arg(certificateFile, keyFile, QString::fromUtf8(gnutls_strerror(rc)));
        return std::nullopt;
    }
    return TlsFiles{*certificate, *key};
}

} // namespace Tavlo::Service
