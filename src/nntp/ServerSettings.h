#pragma once

#include "common/Result.h"
#include "nntp/ServerAddress.h"

#include <QSslCertificate>
#include <QString>

#include <optional>

// The per-host choices that the project file has no room for, kept in the per-user
// settings (application "TWL", group "servers/<host name>") so that the window and
// tarnwell-post share them.
struct ServerSettings {
    // A security choice that the host text cannot carry; none: the host text decides.
    std::optional<ServerSecurity> security;
    // Log on (user name and password) over a connection without TLS.
    bool allowPlainLogin = false;
    // The SHA-256 fingerprint of a certificate the user trusts for this host even
    // though it does not verify; empty when there is none.
    QString trustedFingerprint;
};

ServerSettings readServerSettings(const QString& hostName);

// The security of a connection to the address: nntps:// always means TLS from the
// start; otherwise a stored choice wins over what the port implies.
ServerSecurity effectiveSecurity(const ServerAddress& address, const ServerSettings& settings);

// Stores the choices of the configuration window for the host of hostText; the
// stored security is dropped where the host text already says it.
Result<> writeServerChoices(const QString& hostText, ServerSecurity security, bool allowPlainLogin);
// The choices of the configuration window for a host text, as stored.
struct ServerChoices {
    ServerAddress address;
    ServerSecurity security = ServerSecurity::StartTlsWhenOffered;
    bool allowPlainLogin = false;
};
ServerChoices readServerChoices(const QString& hostText);

Result<> trustCertificate(const QString& hostName, const QString& fingerprint);

// "AB:CD:...": 32 pairs of upper-case hex digits.
QString certificateFingerprint(const QSslCertificate& certificate);
// A fingerprint as the user may type it (any case, with or without colons or blanks)
// in the form above; empty when it is not 64 hex digits.
QString normalizeFingerprint(const QString& text);
