#pragma once

// Shared by the master list benchmarks: a 100,000-item "newslist.dat" and the
// floor they are measured against, reading the same file with cat.

#include "newsgroups/GroupLine.h"
#include "newsgroups/MasterList.h"

#include "BestOf.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace masterbench {

inline QStringList hundredThousandItems() {
    static const char* const top[] = {"alt", "comp", "misc", "news", "rec",
                                      "sci", "soc",  "talk", "de",   "fr"};
    QRandomGenerator random(42);
    QStringList items;
    items.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const QString name = QStringLiteral("%1.bench.h%2.g%3")
                                 .arg(QLatin1String(top[i % 10]))
                                 .arg(i / 1000, 3, 10, QLatin1Char('0'))
                                 .arg(i, 6, 10, QLatin1Char('0'));
        items.append(FormatMasterItem(name, std::int32_t(random.bounded(20000))));
    }
    return items;
}

inline double catSeconds(const QString& path) {
    return bestOf(5, [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), {path});
        cat.waitForFinished();
    });
}

// The target is one second; as a ratio over the floor it is 1 s / floor.
inline void report(const char* name, double ours, double peer) {
    std::printf("%s: ours %.3f s for 100,000 items (target: under 1 s)\n", name, ours);
    std::printf("bench %s: ratio %.1f (target %.1f) -- ours %.3f s, peer %.4f s\n", name,
                ours / peer, 1.0 / peer, ours, peer);
}

} // namespace masterbench
