#pragma once

// The local news server that scripts/bench starts (scripts/news-server), its log-on,
// and the day's batch that the posting benchmarks send to it.

#include "project/Project.h"

#include <QString>
#include <QtGlobal>

namespace bench {

// The log-on of scripts/news-server.
inline const QString ServerUser = QStringLiteral("tester");
inline const QString ServerPassword = QStringLiteral("Tw-post-2417");
inline const QString BatchGroup = QStringLiteral("local.test");

inline int serverPortBase() {
    bool ok = false;
    const int base = qEnvironmentVariableIntValue("TARNWELL_NNTP_PORT_BASE", &ok);
    return ok && base > 0 ? base : 11119;
}

inline QString serverRoot() {
    const QString root = qEnvironmentVariable("INN_ROOT");
    return root.isEmpty() ? QStringLiteral("/tmp/tarnwell-inn-%1").arg(serverPortBase()) : root;
}

inline QString serverCaFile() {
    return serverRoot() + QStringLiteral("/etc/ca.pem");
}

// A project whose Monday holds count small articles to BatchGroup, all of them in
// the batch, posted with STARTTLS and log-on.
inline Project batchProject(int count) {
    Project project;
    project.Config.Host = QStringLiteral("127.0.0.1:%1").arg(serverPortBase() + 1);
    project.Config.UserName = ServerUser;
    project.Config.Password = ServerPassword;
    project.Config.SenderAddress = QStringLiteral("Bench <bench@poster.example>");
    project.Config.Organization = QStringLiteral("Bench Org");
    DaySlot& day = project.Days[0];
    day.Messages.clear();
    for (int i = 1; i <= count; ++i) {
        day.Messages.append({BatchGroup, QStringLiteral("Bench article %1").arg(i),
                             QStringLiteral("Body of bench article %1\r\nsecond line").arg(i)});
        day.Batch.append(QStringLiteral("%1<Bench article %1>%2").arg(i).arg(BatchGroup));
    }
    return project;
}

} // namespace bench
