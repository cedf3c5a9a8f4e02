#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: a Qt application (event loop, text codecs), a folder
// of the process's own for the files a reader opens, and the check that ends the
// run with the input saved when a property does not hold.
namespace fuzz {

inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// In memory where the machine offers it: the writers sync every file they replace,
// which on a disk would make each input take milliseconds.
inline QString folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tarnwell-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tarnwell-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    return dir.path();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

[[noreturn]] inline void fail(const char* property, const QByteArray& detail) {
    std::fprintf(stderr, "fuzz: property broken: %s\n%s\n", property, detail.constData());
    std::abort();
}

} // namespace fuzz

// Aborts, so that libFuzzer keeps the input, when condition is false.
#define FUZZ_REQUIRE(condition, detail)                                                            \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzz::fail(#condition, detail);                                                        \
    } while (false)
