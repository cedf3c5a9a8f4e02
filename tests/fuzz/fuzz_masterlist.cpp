// The master list file: any bytes read without fault, and the items read are
// written and read back the same.

#include "FuzzSupport.h"
#include "newsgroups/MasterList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::folder() + QStringLiteral("/newslist.dat");
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    const QStringList items = readMasterList(path);

    const QString copy = fuzz::folder() + QStringLiteral("/copy.dat");
    FUZZ_REQUIRE(writeMasterList(copy, items).ok, QByteArray("write failed"));
    FUZZ_REQUIRE(readMasterList(copy) == items, items.join(u'|').toUtf8());
    return 0;
}
