/*
 * Converts between a host text and its name, port and security. Parsing takes off the scheme, the
 * path and the port in that order and sets valid last, so an early return leaves an invalid
 * address whose other fields may be partly filled.
 */
#include "ServerAddress.h"

quint16 defaultPort(ServerSecurity security) {
    return security == ServerSecurity::TlsFromStart ? NntpsPort : NntpPort;
}

ServerSecurity ServerAddress::impliedSecurity() const {
    return tlsScheme || port == NntpsPort ? ServerSecurity::TlsFromStart
                                          : ServerSecurity::StartTlsWhenOffered;
}

ServerAddress parseServerAddress(const QString& text) {
    ServerAddress a;
    QString h = text.trimmed();
    if (h.startsWith(QLatin1String("nntps://"), Qt::CaseInsensitive)) {
        a.tlsScheme = true;
        h = h.mid(8);
    } else if (h.startsWith(QLatin1String("nntp://"), Qt::CaseInsensitive)) {
        h = h.mid(7);
    }
    h = h.section(u'/', 0, 0);
    QString portText;
    if (h.startsWith(u'[')) {
        const qsizetype close = h.indexOf(u']');
        if (close < 0)
            return a;
        const QString rest = h.mid(close + 1);
        if (rest.startsWith(u':'))
            portText = rest.mid(1);
        else if (!rest.isEmpty())
            return a;
        h = h.mid(1, close - 1);
    } else if (h.count(u':') == 1) {
        // Exactly one colon separates a port. A text with more, such as "::1", is an IPv6 address
        // without brackets and is taken whole as the name.
        portText = h.section(u':', 1);
        h = h.section(u':', 0, 0);
    }
    // No host name or address holds a blank or a bracket: such a name could not be
    // written back as a host text that reads the same.
    for (const QChar c : std::as_const(h))
        if (c.isSpace() || c == u'[' || c == u']')
            return a;
    a.name = h;
    // "host:" lands here too and gets the default port, with portGiven left false.
    if (portText.isEmpty()) {
        a.port = a.tlsScheme ? NntpsPort : NntpPort;
    } else {
        bool ok = false;
        // Read as a wider number, so that 70000 is refused instead of wrapping to 4464.
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return a;
        a.port = static_cast<quint16>(port);
        a.portGiven = true;
    }
    a.valid = !a.name.isEmpty();
    return a;
}

QString composeHostText(const QString& name, quint16 port, ServerSecurity security) {
    const bool tls = security == ServerSecurity::TlsFromStart;
    QString text = tls ? QStringLiteral("nntps://") : QString();
    // The brackets keep an IPv6 address apart from its port: "::1" with port 8119 gives
    // "[::1]:8119".
    text += name.contains(u':') ? u'[' + name + u']' : name;
    if (port != defaultPort(security))
        text += u':' + QString::number(port);
    return text;
}
