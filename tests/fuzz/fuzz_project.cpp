// The project file: any bytes load or are refused without fault, and a project that
// loads is saved and loaded again with the same content.

#include "FuzzSupport.h"
#include "project/ProjectFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    QDir().mkpath(fuzz::folder() + QStringLiteral("/in"));
    QDir().mkpath(fuzz::folder() + QStringLiteral("/out"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = fuzz::folder() + QStringLiteral("/in");
    const QString out = fuzz::folder() + QStringLiteral("/out");
    fuzz::writeFile(projectFilePath(in, QStringLiteral("fuzz")), fuzz::bytesOf(data, size));
    const auto quiet = [](const QString&) {};

    Project loaded;
    loaded.Name = QStringLiteral("fuzz");
    if (!LoadProject(loaded, in, quiet).ok)
        return 0;
    FUZZ_REQUIRE(SaveProject(loaded, out, quiet).ok, QByteArray("a loaded project saves"));
    Project again;
    again.Name = QStringLiteral("fuzz");
    FUZZ_REQUIRE(LoadProject(again, out, quiet).ok, QByteArray("a saved project loads"));
    FUZZ_REQUIRE(again == loaded, QByteArray("the reloaded project differs"));
    return 0;
}
