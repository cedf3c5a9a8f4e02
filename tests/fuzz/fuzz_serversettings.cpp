// The per-host choices in the settings file (TWL.conf), which the user may edit by
// hand: the input is a host text, a line break, then the file. Whatever the file
// holds, a trusted fingerprint reads as one in the program's form or as none, and the
// choices read, written back by the program, read the same.

#include "FuzzSupport.h"
#include "nntp/ServerSettings.h"

#include <QDateTime>

namespace {

QString settingsFile() {
    return fuzz::folder() + QStringLiteral("/TWL/TWL.conf");
}

bool isFingerprintForm(const QString& text) {
    if (text.size() != 95)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
        if (i % 3 == 2 ? c != u':' : !hex)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The settings go to the fuzz folder, never the user's: set before any is read.
    qputenv("XDG_CONFIG_HOME", fuzz::folder().toUtf8());
    fuzz::application();
    QDir().mkpath(fuzz::folder() + QStringLiteral("/TWL"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QString hostText = QString::fromUtf8(input.left(lineEnd < 0 ? 0 : lineEnd));
    fuzz::writeFile(settingsFile(), lineEnd < 0 ? input : input.mid(lineEnd + 1));
    // Qt reads a settings file again only when its size or time has changed.
    static qint64 stamp = 0;
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::fromSecsSinceEpoch(++stamp),
                          QFileDevice::FileModificationTime))
        fuzz::fail("the settings file's time is set", settingsFile().toUtf8());
    file.close();

    const ServerChoices choices = readServerChoices(hostText);
    const ServerSettings settings = readServerSettings(choices.address.name);
    const QByteArray shown = input.toPercentEncoding();
    FUZZ_REQUIRE(settings.trustedFingerprint.isEmpty() ||
                     isFingerprintForm(settings.trustedFingerprint),
                 shown);
    FUZZ_REQUIRE(normalizeFingerprint(settings.trustedFingerprint) == settings.trustedFingerprint,
                 shown);
    FUZZ_REQUIRE(choices.security == effectiveSecurity(choices.address, settings) &&
                     choices.allowPlainLogin == settings.allowPlainLogin,
                 shown);
    if (!choices.address.valid)
        return 0;

    writeServerChoices(hostText, choices.security, choices.allowPlainLogin);
    trustCertificate(choices.address.name, settings.trustedFingerprint);
    const ServerChoices again = readServerChoices(hostText);
    FUZZ_REQUIRE(again.security == choices.security &&
                     again.allowPlainLogin == choices.allowPlainLogin,
                 shown);
    FUZZ_REQUIRE(readServerSettings(choices.address.name).trustedFingerprint ==
                     settings.trustedFingerprint,
                 shown);
    return 0;
}
