#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

// A server certificate that failed verification, described for the user: plain
// values, so that it crosses threads in a queued signal.
struct CertificateProblem {
    QString hostName; // the host as configured, the key under which trust is kept
    QString subject;
    QString issuer;
    QDateTime validFrom;
    QDateTime validUntil;
    QString fingerprint;        // SHA-256 of the certificate the server presented
    QString trustedFingerprint; // the one trusted before, when the certificate changed
    QString reason;             // why it was refused, one sentence or more

    bool certificateChanged() const { return !trustedFingerprint.isEmpty(); }
};
Q_DECLARE_METATYPE(CertificateProblem)

CertificateProblem describeCertificateProblem(const QString& hostName,
                                              const QSslCertificate& certificate,
                                              const QList<QSslError>& errors,
                                              const QString& trustedFingerprint);
