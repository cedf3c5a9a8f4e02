// "Get New Groups" on a 100,000-group master list after the server's operator made
// 100 groups (connect, DATE, NEWGROUPS, filter, drop what is listed, merge,
// disconnect), against the newsgroup window's full download of the same list.
// The server is an instance of its own with 100,000 extra groups (scripts/news-server
// with its own INN_ROOT and port base), set up on the first run; each run makes its
// 100 groups with ctlinnd and takes them away at the end.
#include "newsgroups/DownloadWorker.h"
#include "newsgroups/GroupDownload.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/ui/NewsgroupWindow.h"
#include "nntp/ServerSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

int portBase() {
    bool ok = false;
    const int base = qEnvironmentVariableIntValue("TARNWELL_NNTP_PORT_BASE", &ok);
    return (ok && base > 0 ? base : 11119) + 600;
}

QString innRoot() {
    return QStringLiteral("/tmp/tarnwell-inn-newgroups100k-%1").arg(portBase());
}

bool newsServer(const QString& command) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARNWELL_NNTP_PORT_BASE", QString::number(portBase()));
    env.insert("INN_ROOT", innRoot());
    env.insert("TARNWELL_NNTP_EXTRA_GROUPS", "100000");
    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(TARNWELL_SOURCE_DIR "/scripts/news-server"), {command});
    return script.waitForFinished(600000) && script.exitCode() == 0;
}

bool ctlinnd(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("runuser"),
                  QStringList{"-u", "news", "--", "env", "INNCONF=" + innRoot() + "/etc/inn.conf",
                              "/usr/lib/news/bin/ctlinnd", "-t", "30"} +
                      arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Presses the button and waits for the download's end; its time in seconds.
double download(NewsgroupWindow& window, const char* button) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop untilEnded;
    QObject::connect(&window.download(), &DownloadWorker::finished, &untilEnded, &QEventLoop::quit);
    window.findChild<QPushButton*>(button)->click();
    untilEnded.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The window unlocks its buttons when it has heard of the end.
    QEventLoop untilShown;
    QTimer::singleShot(0, &untilShown, &QEventLoop::quit);
    untilShown.exec();
    return seconds;
}

QString statusOf(NewsgroupWindow& window) {
    return window.findChild<QLabel*>("status")->text();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!newsServer("start")) {
        std::fprintf(stderr, "newgroups-refresh: the news server did not start\n");
        return 1;
    }

    QTemporaryDir dir;
    ProgramState state;
    state.DataDirectory = dir.path() + u'/';
    Project project;
    project.Config.Host = QStringLiteral("127.0.0.1:%1").arg(portBase() + 1);
    NewsgroupWindow window(project, state);
    window.download().clientOptions().timeoutMs = 5000;
    // Plain text for both: the list, not the encryption, is measured.
    window.download().clientOptions().serverSettingsReader = [](const QString&) {
        ServerSettings plain;
        plain.security = ServerSecurity::None;
        return plain;
    };
    window.show();
    QEventLoop untilRead;
    QObject::connect(&window, &NewsgroupWindow::masterListReady, &untilRead, &QEventLoop::quit);
    if (!window.isMasterListReady())
        untilRead.exec();
    window.findChild<QLineEdit*>("Text1")->setText("0");
    window.findChild<QLineEdit*>("Text2")->setText("99999");

    double peer = 1e9;
    double ours = 1e9;
    qsizetype listed = 0;
    int failed = 0;
    constexpr int Runs = 3;
    constexpr int NewGroups = 100;
    for (int run = 0; run < Runs; ++run) {
        const double full = download(window, "Command1");
        listed = window.masterModel().size();
        if (!window.lastFetch().isValid() || listed < 100000) {
            std::fprintf(stderr, "run %d: the full download failed: %s\n", run + 1,
                         qPrintable(statusOf(window)));
            ++failed;
            continue;
        }
        peer = std::min(peer, full);

        const QString stem = QStringLiteral("alt.bench.new.r%1.t%2.g")
                                 .arg(run)
                                 .arg(QDateTime::currentSecsSinceEpoch());
        QStringList made;
        for (int i = 0; i < NewGroups; ++i) {
            made << stem + QString::number(i);
            if (!ctlinnd({"newgroup", made.last(), "y", "bench"})) {
                std::fprintf(stderr, "newgroups-refresh: ctlinnd newgroup failed\n");
                return 1;
            }
        }
        const double refresh = download(window, "newGroupsButton");
        const QString status = statusOf(window);
        std::fprintf(stderr, "run %d: full %.3f s, refresh %.3f s, %s\n", run + 1, full, refresh,
                     qPrintable(status));
        if (status == NewGroupsAddedText(NewGroups) &&
            window.masterModel().size() == listed + NewGroups)
            ours = std::min(ours, refresh);
        else
            ++failed;
        for (const QString& name : made)
            ctlinnd({"rmgroup", name});
    }
    newsServer("stop");

    if (failed == Runs) {
        std::fprintf(stderr, "newgroups-refresh: every run failed\n");
        return 1;
    }
    std::printf("newgroups-refresh: %d new groups on a list of %lld; %d of %d runs failed\n",
                NewGroups, (long long)listed, failed, Runs);
    std::printf("bench newgroups-refresh: ratio %.3f (target 0.05) -- ours %.3f s, peer %.3f s\n",
                ours / peer, ours, peer);
    return 0;
}
