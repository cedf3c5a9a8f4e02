#pragma once

// The newsgroup window against a local INN that carries 100,000 extra groups: an
// instance of its own (scripts/news-server with its own INN_ROOT and port base), set
// up on its first start, which takes a while; later starts take about a second.
// groups-download-100k and newgroups-refresh share it, and its set-up.
#include "newsgroups/DownloadWorker.h"
#include "newsgroups/ui/NewsgroupWindow.h"
#include "nntp/ServerSettings.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

namespace bench {

inline int groupsServerPortBase() {
    bool ok = false;
    const int base = qEnvironmentVariableIntValue("TARNWELL_NNTP_PORT_BASE", &ok);
    return (ok && base > 0 ? base : 11119) + 500;
}

inline quint16 groupsServerPort() {
    return quint16(groupsServerPortBase() + 1);
}

inline QString groupsServerRoot() {
    return QStringLiteral("/tmp/tarnwell-inn-bench100k-%1").arg(groupsServerPortBase());
}

// scripts/news-server's command (start, stop) for that instance; true when it worked.
inline bool groupsServer(const QString& command) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARNWELL_NNTP_PORT_BASE", QString::number(groupsServerPortBase()));
    env.insert("INN_ROOT", groupsServerRoot());
    env.insert("TARNWELL_NNTP_EXTRA_GROUPS", "100000");
    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(TARNWELL_SOURCE_DIR "/scripts/news-server"), {command});
    return script.waitForFinished(600000) && script.exitCode() == 0;
}

// The newsgroup window of an empty data folder on that server, shown, its master
// list read, and its bounds open to every group.
class GroupsWindow {
public:
    GroupsWindow()
        : m_state(stateIn(m_dir))
        , m_project(projectOnServer())
        , m_window(m_project, m_state) {
        m_window.download().clientOptions().timeoutMs = 5000; // a stall fails, quickly
        // Plain text, like the peers: the list, not the encryption, is measured.
        m_window.download().clientOptions().serverSettingsReader = [](const QString&) {
            ServerSettings plain;
            plain.security = ServerSecurity::None;
            return plain;
        };
        m_window.show();
        QEventLoop untilRead;
        QObject::connect(&m_window, &NewsgroupWindow::masterListReady, &untilRead,
                         &QEventLoop::quit);
        if (!m_window.isMasterListReady())
            untilRead.exec();
        m_window.findChild<QLineEdit*>("Text1")->setText("0");
        m_window.findChild<QLineEdit*>("Text2")->setText("99999");
    }

    NewsgroupWindow& window() { return m_window; }

private:
    static ProgramState stateIn(const QTemporaryDir& dir) {
        ProgramState state;
        state.DataDirectory = dir.path() + u'/';
        return state;
    }

    static Project projectOnServer() {
        Project project;
        project.Config.Host = QStringLiteral("127.0.0.1:%1").arg(groupsServerPort());
        return project;
    }

    QTemporaryDir m_dir;
    ProgramState m_state;
    Project m_project;
    NewsgroupWindow m_window;
};

} // namespace bench
