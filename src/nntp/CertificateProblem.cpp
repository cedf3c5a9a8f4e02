/*
 * Turns a refused certificate and its TLS errors into plain text and dates to show the user. A
 * certificate that differs from the trusted one is reported as changed; otherwise the reason is
 * put together from the errors.
 */
#include "CertificateProblem.h"

#include "nntp/ServerSettings.h"

#include <QStringList>

namespace {

// Joins the parts that are present, for example "CN=news.example, O=Example"; a part without
// values is left out, label included.
QString describeName(const QSslCertificate& certificate, bool issuer) {
    QStringList parts;
    const auto field = [&](QSslCertificate::SubjectInfo info, const char* label) {
        const QStringList values =
            issuer ? certificate.issuerInfo(info) : certificate.subjectInfo(info);
        if (!values.isEmpty())
            parts.append(QLatin1String(label) + values.join(QStringLiteral(", ")));
    };
    field(QSslCertificate::CommonName, "CN=");
    field(QSslCertificate::Organization, "O=");
    field(QSslCertificate::OrganizationalUnitName, "OU=");
    field(QSslCertificate::CountryName, "C=");
    return parts.join(QStringLiteral(", "));
}

} // namespace

CertificateProblem describeCertificateProblem(const QString& hostName,
                                              const QSslCertificate& certificate,
                                              const QList<QSslError>& errors,
                                              const QString& trustedFingerprint) {
    CertificateProblem p;
    p.hostName = hostName;
    p.subject = describeName(certificate, false);
    p.issuer = describeName(certificate, true);
    p.validFrom = certificate.effectiveDate();
    p.validUntil = certificate.expiryDate();
    p.fingerprint = certificateFingerprint(certificate);
    // A changed certificate takes precedence, and the TLS errors are then not listed. Setting
    // trustedFingerprint here is what makes certificateChanged() true, so it stays empty on the
    // other path.
    if (!trustedFingerprint.isEmpty() && trustedFingerprint != p.fingerprint) {
        p.trustedFingerprint = trustedFingerprint;
        p.reason = QStringLiteral("The server's certificate has changed. The certificate trusted "
                                  "for %1 has the SHA-256 fingerprint %2; the server presented "
                                  "one with %3.")
                       .arg(hostName, trustedFingerprint, p.fingerprint);
        return p;
    }
    QStringList texts;
    for (const QSslError& e : errors) {
        // Several certificates of a chain can raise the same error; its text is given once. An
        // empty error list leaves the reason empty.
        if (!texts.contains(e.errorString()))
            texts.append(e.errorString());
    }
    p.reason = texts.join(QStringLiteral("; "));
    return p;
}
