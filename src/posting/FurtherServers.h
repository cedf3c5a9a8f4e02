#pragma once

#include "common/Result.h"

#include <QList>
#include <QString>

// A news server a run may post to: its host text (as the client takes it, "host",
// "host:port", "nntps://host:port"; the security the text cannot carry is the host's
// choice in ServerSettings) and the log-on.
struct NewsServer {
    QString Host;
    QString UserName;
    QString Password;

    bool operator==(const NewsServer&) const = default;
};

// The servers a project's runs go on with, in order, when the project's own server
// (the project file's) cannot be reached, refuses the log-on, drops the connection or
// does not answer. Kept in the per-user settings (application "TWL", beside the
// project's posting choices) so that the project file's layout stays as it is; the
// settings file is made readable by its owner alone once it holds a password, as a
// project file is.
QList<NewsServer> loadFurtherServers(const QString& projectName);
Result<> saveFurtherServers(const QString& projectName, const QList<NewsServer>& servers);

// The server of a "--server HOST[:PORT]" given for one run: the log-on of the
// further server with that host text when there is one, of the project's own when the
// host is the project's; none otherwise, so that no password goes to a server it
// was not given for.
NewsServer serverForHost(const QString& hostText, const NewsServer& projectServer,
                         const QList<NewsServer>& furtherServers);
