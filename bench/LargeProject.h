/*
 * Makes the input for the large-project benchmarks and measures what they are compared with. The
 * project is built from loop counters and fixed text, so two calls with the same name give equal
 * content. The copy timers run cp on an existing file through bestOf and return seconds, which can
 * go to printRatio as the peer's figure.
 */
#pragma once

// The large project of the project-save and project-load benchmarks: seven days of
// 32,767 messages with 1 KB bodies and batches of 1,000 entries.

#include "project/Project.h"

#include "BestOf.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace bench {

inline constexpr int kMessagesPerDay = 32767;
// Counted in UTF-16 units, two bytes each in a QString, so the bodies of all seven days take about
// 448 MiB in memory.
inline constexpr int kBodyChars = 1024;
inline constexpr int kBatchEntries = 1000;

// The first line makes each body different; the filler is then added past the limit and cut back
// to exactly kBodyChars. For day 0, index 0: 20 characters plus 16 lines of 65 make 1060, cut to
// 1024.
inline QString bodyFor(int day, int index) {
    static const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, "
                                               "caf\u00e9 \u20ac 0123456789.\r\n");
    QString body = QStringLiteral("Message %1 of day %2\r\n").arg(index + 1).arg(day);
    while (body.size() < kBodyChars)
        body += line;
    body.truncate(kBodyChars);
    return body;
}

inline Project buildLargeProject(const QString& name) {
    Project p;
    p.Name = name;
    p.Config = {QStringLiteral("news.example.org"),
                QStringLiteral("user"),
                QStringLiteral("secret"),
                QStringLiteral("me@example.org"),
                QStringLiteral("Example"),
                1,
                0};
    for (int i = 0; i < 200; ++i)
        p.WorkGroups << QStringLiteral("alt.test.group%1").arg(i);
    p.Senders = {QStringLiteral("a@example.org"), QStringLiteral("b@example.org")};
    p.Organizations = {QStringLiteral("Org A"), QStringLiteral("Org B")};
    p.DownloadFilter = {1000, 10000};
    for (int i = 0; i < RecentSubjectSlots; ++i)
        p.RecentSubjects[i] = QStringLiteral("Recent subject %1").arg(i + 1);
    const QString groups = QStringLiteral("alt.test,misc.test");
    for (int day = 0; day < DayCount; ++day) {
        QList<Message>& messages = p.Days[day].Messages;
        messages.clear();
        messages.reserve(kMessagesPerDay);
        for (int i = 0; i < kMessagesPerDay; ++i)
            messages.append({groups, QStringLiteral("Subject %1").arg(i + 1), bodyFor(day, i)});
        // Entry numbers count from 1 and match the subjects above, as in "1<Subject
        // 1>alt.test,misc.test", so kBatchEntries must not exceed kMessagesPerDay.
        for (int i = 0; i < kBatchEntries; ++i)
            p.Days[day].Batch << QStringLiteral("%1<Subject %1>%2").arg(i + 1).arg(groups);
    }
    return p;
}

// The peer: copying the same file with cp.
inline double copyTime(int runs, const QString& from, const QString& to) {
    return bestOf(runs, [&] {
        QFile::remove(to);
        if (QProcess::execute(QStringLiteral("cp"), {from, to}) != 0)
            std::fprintf(stderr, "cp failed\n");
    });
}

// The peer of a save, which makes its file durable: copying the file with cp and
// then syncing the copy to the disk, as our save's commit does.
inline double durableCopyTime(int runs, const QString& from, const QString& to) {
    return bestOf(runs, [&] {
        QFile::remove(to);
        if (QProcess::execute(QStringLiteral("cp"), {from, to}) != 0)
            std::fprintf(stderr, "cp failed\n");
        // Syncing through a new handle works because fsync covers the file's data, whichever
        // process wrote it. ReadWrite keeps the content, where WriteOnly alone would empty it.
        QFile copy(to);
        if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
            std::fprintf(stderr, "fsync of the copy failed\n");
    });
}

// Below 1 means ours took less: 1.5 against 2.0 prints 0.75. Both values must share the unit,
// which is only a label.
inline void printRatio(const char* name, double ours, double peer, double target,
                       const char* unit = "s", const char* peerWord = "peer") {
    std::printf("bench %s: ratio %.2f (target %g) -- ours %.3f %s, %s %.3f %s\n", name, ours / peer,
                target, ours, unit, peerWord, peer, unit);
    std::fflush(stdout);
}

} // namespace bench
