// The action log: any bytes read without fault, and the lines read are written
// and read back the same.

#include "FuzzSupport.h"
#include "common/ActionLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::folder() + QStringLiteral("/log.txt");
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    const LogLines read = readLog(path);
    FUZZ_REQUIRE(read.ok, QByteArray("an existing file reads"));

    const QString copy = fuzz::folder() + QStringLiteral("/copy.txt");
    FUZZ_REQUIRE(writeLog(copy, read.lines).ok, QByteArray("write failed"));
    const LogLines again = readLog(copy);
    FUZZ_REQUIRE(again.ok && again.lines == read.lines, read.lines.join(u'|').toUtf8());
    return 0;
}
