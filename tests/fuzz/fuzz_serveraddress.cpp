// The host text of a project file ("host", "host:port", "[v6]:port", "nntps://host"):
// any text is refused or gives a host and a port in range, and the host text the
// program writes for that address reads back as the same host, port and security.

#include "FuzzSupport.h"
#include "nntp/ServerAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const ServerAddress address = parseServerAddress(text);
    if (!address.valid)
        return 0;
    const QByteArray shown = text.toUtf8();
    FUZZ_REQUIRE(!address.name.isEmpty() && address.port >= 1, shown);
    FUZZ_REQUIRE(address.portGiven || address.port == (address.tlsScheme ? NntpsPort : NntpPort),
                 shown);
    for (const QChar c : address.name)
        FUZZ_REQUIRE(!c.isSpace() && c != u'/' && c != u'[' && c != u']', shown);

    const ServerSecurity security = address.impliedSecurity();
    const QString written = composeHostText(address.name, address.port, security);
    const ServerAddress again = parseServerAddress(written);
    FUZZ_REQUIRE(again.valid && again.name == address.name && again.port == address.port &&
                     again.impliedSecurity() == security,
                 shown + " -> " + written.toUtf8());
    return 0;
}
