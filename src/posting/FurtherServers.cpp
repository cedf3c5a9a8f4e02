/*
 * Keeps a project's list of further news servers as an array in the per-user settings and picks
 * the log-on for a host given as text. Saving and loading share the group name and the keys host,
 * user and password, so a change to one needs the same change in the other. The log-on choice
 * works on lists already loaded and reads no settings itself.
 */
#include "FurtherServers.h"

#include "common/SettingsWrite.h"
#include "nntp/ServerAddress.h"

#include <QFile>
#include <QSettings>

namespace {

// Project names are file names: no "/" that QSettings would read as a group.
QString groupOf(const QString& projectName) {
    return QStringLiteral("posting/") + QString(projectName).replace(u'/', u'_') +
           QStringLiteral("/servers");
}

// Two texts name the same server when both parse, the ports are equal and the names differ at most
// in case. A text that does not parse matches nothing, not even itself.
bool sameServer(const QString& oneText, const QString& otherText) {
    const ServerAddress one = parseServerAddress(oneText);
    const ServerAddress other = parseServerAddress(otherText);
    return one.valid && other.valid && one.name.compare(other.name, Qt::CaseInsensitive) == 0 &&
           one.port == other.port;
}

} // namespace

QList<NewsServer> loadFurtherServers(const QString& projectName) {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    QList<NewsServer> servers;
    const int count = settings.beginReadArray(groupOf(projectName));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        NewsServer server{settings.value(QStringLiteral("host")).toString().trimmed(),
                          settings.value(QStringLiteral("user")).toString(),
                          settings.value(QStringLiteral("password")).toString()};
        // Entries with a blank host are dropped, so the list can be shorter than the stored array.
        if (!server.Host.isEmpty())
            servers << server;
    }
    settings.endArray();
    return servers;
}

Result<> saveFurtherServers(const QString& projectName, const QList<NewsServer>& servers) {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    // beginWriteArray() does not clear old entries: without this, going from three servers to one
    // would leave the other two and their passwords in the file.
    settings.remove(groupOf(projectName));
    settings.beginWriteArray(groupOf(projectName), int(servers.size()));
    bool password = false;
    for (int i = 0; i < servers.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("host"), servers.at(i).Host.trimmed());
        settings.setValue(QStringLiteral("user"), servers.at(i).UserName);
        settings.setValue(QStringLiteral("password"), servers.at(i).Password);
        password = password || !servers.at(i).Password.isEmpty();
    }
    settings.endArray();
    if (const Result<> written = writeSettingsNow(settings); !written)
        return written;
    // A password in the file: owner-only, as the project file that holds the first.
    if (password &&
        !QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner))
        return Result<>::failure(QStringLiteral("The settings file %1 cannot be made private.")
                                     .arg(settings.fileName()));
    return Result<>::success();
}

NewsServer serverForHost(const QString& hostText, const NewsServer& projectServer,
                         const QList<NewsServer>& furtherServers) {
    // A further server wins over the project's own when both match. The result keeps the host text
    // as given and takes over just the log-on.
    for (const NewsServer& server : furtherServers)
        if (sameServer(server.Host, hostText))
            return NewsServer{hostText, server.UserName, server.Password};
    if (sameServer(projectServer.Host, hostText))
        return NewsServer{hostText, projectServer.UserName, projectServer.Password};
    return NewsServer{hostText, {}, {}};
}
