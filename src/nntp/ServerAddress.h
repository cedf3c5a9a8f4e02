#pragma once

#include <QString>

// How the connection to the news server is secured. The host text of the project
// ("nntps://host:port", "host:port") carries the first two; the per-user settings
// carry the others (see ServerSettings.h).
enum class ServerSecurity {
    TlsFromStart,        // implicit TLS, port 563 by default
    StartTlsWhenOffered, // upgrade when the server lists STARTTLS; plain otherwise
    StartTlsRequired,    // upgrade, or give up
    None,                // never encrypt
};

constexpr quint16 NntpPort = 119;
constexpr quint16 NntpsPort = 563;

quint16 defaultPort(ServerSecurity security);

// A host text taken apart: "host", "host:port", "[v6]:port", with an optional
// "nntp://" or "nntps://" in front and anything after a "/" ignored. A name with a
// blank or a bracket in it is not valid.
struct ServerAddress {
    QString name;
    quint16 port = 0;
    bool tlsScheme = false; // written as nntps://
    bool portGiven = false;
    bool valid = false;

    // What the text alone says: nntps:// or port 563 mean TLS from the start.
    ServerSecurity impliedSecurity() const;
};

ServerAddress parseServerAddress(const QString& text);

// The shortest host text the client reads back as name, port and security; the two
// choices that a host text cannot carry come out as "host[:port]".
QString composeHostText(const QString& name, quint16 port, ServerSecurity security);
