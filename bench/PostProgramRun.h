#pragma once

// tarnwell-post timed from the start of its process to its exit, against a Python
// peer posting the same articles with nntplib, also from start to exit: both with
// STARTTLS and log-on, to the local news server that scripts/news-server runs.
#include "BenchServer.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace bench {

inline const QString PostProgram = QStringLiteral(TARNWELL_BINARY_DIR "/src/cli/tarnwell-post");

// The project "bench", batchProject(count), saved in the data folder for tarnwell-post.
inline Project benchProject(int count) {
    Project project = batchProject(count);
    project.Name = QStringLiteral("bench");
    return project;
}

inline bool writeBenchProject(const QString& dataDir, int count) {
    const QString projects = dataDir + QStringLiteral("projects/");
    return QDir().mkpath(projects) &&
           SaveProject(benchProject(count), projects, [](const QString&) {}).ok;
}

// tarnwell-post's arguments for the project "bench" in dataDir, with more.
inline QStringList postArguments(const QString& dataDir, const QStringList& more) {
    return QStringList{QStringLiteral("--data-dir"), dataDir, QStringLiteral("--project"),
                       QStringLiteral("bench")} +
           more + QStringList{QStringLiteral("--ca-file"), serverCaFile()};
}

// Seconds from start to exit; negative when the program failed, which the bench
// named benchName says on stderr.
inline double timedRun(const char* benchName, const QString& program, const QStringList& arguments,
                       int timeoutMs) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "bench %s: %s failed (exit %d)\n", benchName, qPrintable(program),
                     process.exitCode());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

// The Python peer bench/SCRIPT, given the server, its log-on and CA file, then more.
inline double timedPeer(const char* benchName, const QString& script, const QStringList& more,
                        int timeoutMs) {
    return timedRun(benchName, QStringLiteral("python3"),
                    QStringList{QStringLiteral("-W"), QStringLiteral("ignore"),
                                QStringLiteral(TARNWELL_SOURCE_DIR "/bench/") + script,
                                QStringLiteral("127.0.0.1"), QString::number(serverPortBase() + 1),
                                ServerUser, ServerPassword, serverCaFile()} +
                        more,
                    timeoutMs);
}

} // namespace bench
