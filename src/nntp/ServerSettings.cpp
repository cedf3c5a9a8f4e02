/*
 * Keeps the choices for each host in QSettings and combines them with what the host text says.
 * Reading and writing both build their keys with groupOf, so a change there loses sight of stored
 * entries. Security is stored only where it differs from the host text's own meaning, and
 * effectiveSecurity joins the two again on reading. Fingerprints are brought into one form both
 * when stored and when read, so they can be compared as plain strings.
 */
#include "ServerSettings.h"

#include "common/SettingsWrite.h"

#include <QCryptographicHash>
#include <QSettings>

namespace {

struct SecurityName {
    ServerSecurity security;
    const char* name;
};
// These names are what the settings hold: after renaming one, values stored under the old name
// would match nothing and count as no choice.
constexpr SecurityName SecurityNames[] = {
    {ServerSecurity::TlsFromStart, "tls"},
    {ServerSecurity::StartTlsWhenOffered, "starttls-when-offered"},
    {ServerSecurity::StartTlsRequired, "starttls-required"},
    {ServerSecurity::None, "none"},
};

// Case and outer blanks do not matter: " News.Example" and "news.example" both give
// "servers/news.example/". The closing slash lets callers append the key name directly.
QString groupOf(const QString& hostName) {
    // QSettings would read a "/" in a key as a subgroup; host names hold none, but a
    // typed text might.
    QString key = hostName.trimmed().toLower();
    key.replace(u'/', u'_');
    return QStringLiteral("servers/") + key + u'/';
}

} // namespace

ServerSettings readServerSettings(const QString& hostName) {
    ServerSettings s;
    if (hostName.trimmed().isEmpty())
        return s;
    const QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    const QString group = groupOf(hostName);
    // A missing or unknown value matches no entry and leaves security unset, so the host text
    // decides.
    const QString security = settings.value(group + QStringLiteral("security")).toString();
    for (const SecurityName& n : SecurityNames) {
        if (security == QLatin1String(n.name))
            s.security = n.security;
    }
    // A missing entry reads as false, so logging on without TLS has to be chosen explicitly.
    s.allowPlainLogin = settings.value(group + QStringLiteral("allowPlainLogin")).toBool();
    s.trustedFingerprint = normalizeFingerprint(
        settings.value(group + QStringLiteral("trustedCertificate")).toString());
    return s;
}

ServerSecurity effectiveSecurity(const ServerAddress& address, const ServerSettings& settings) {
    if (address.tlsScheme)
        return ServerSecurity::TlsFromStart;
    return settings.security.value_or(address.impliedSecurity());
}

Result<> writeServerChoices(const QString& hostText, ServerSecurity security,
                            bool allowPlainLogin) {
    const ServerAddress address = parseServerAddress(hostText);
    if (!address.valid)
        return Result<>::success(); // no server named: nothing to keep for it
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    const QString group = groupOf(address.name);
    // Empty settings make effectiveSecurity answer from the host text alone. For
    // "news.example:563", TlsFromStart is that answer and removes the entry, while
    // StartTlsRequired is stored as "starttls-required".
    if (effectiveSecurity(address, {}) == security) {
        settings.remove(group + QStringLiteral("security"));
    } else {
        for (const SecurityName& n : SecurityNames) {
            if (n.security == security)
                settings.setValue(group + QStringLiteral("security"), QLatin1String(n.name));
        }
    }
    if (allowPlainLogin)
        settings.setValue(group + QStringLiteral("allowPlainLogin"), true);
    else
        settings.remove(group + QStringLiteral("allowPlainLogin"));
    return writeSettingsNow(settings);
}

ServerChoices readServerChoices(const QString& hostText) {
    ServerChoices c;
    c.address = parseServerAddress(hostText);
    // A text without a host name has no entries to read, and the defaults apply.
    const ServerSettings stored = readServerSettings(c.address.name);
    c.security = effectiveSecurity(c.address, stored);
    c.allowPlainLogin = stored.allowPlainLogin;
    return c;
}

Result<> trustCertificate(const QString& hostName, const QString& fingerprint) {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    // Each host has one such entry, so trusting a new certificate replaces the one trusted before.
    settings.setValue(groupOf(hostName) + QStringLiteral("trustedCertificate"),
                      normalizeFingerprint(fingerprint));
    return writeSettingsNow(settings);
}

QString certificateFingerprint(const QSslCertificate& certificate) {
    if (certificate.isNull())
        return QString();
    // Gives the same form as normalizeFingerprint, which a comparison with a stored fingerprint
    // depends on.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString normalizeFingerprint(const QString& text) {
    QString hex;
    for (QChar c : text) {
        if (c == u':' || c == u' ')
            continue;
        const QChar lower = c.toLower();
        // One character that is neither a hex digit nor a separator refuses the whole text;
        // skipping it could turn a mistyped fingerprint into another one.
        if (!(lower >= u'0' && lower <= u'9') && !(lower >= u'a' && lower <= u'f'))
            return QString();
        hex += c.toUpper();
    }
    // A SHA-256 digest has 32 bytes, hence 64 digits; a SHA-1 fingerprint with its 40 is refused.
    if (hex.size() != 64)
        return QString();
    QString pairs;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        if (i > 0)
            pairs += u':';
        pairs += hex.mid(i, 2);
    }
    return pairs;
}
