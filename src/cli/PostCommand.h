#pragma once

#include "nntp/CancelLock.h"
#include "posting/PostRecord.h"
#include "posting/PostingRun.h"
#include "posting/PostingSettings.h"
#include "project/ProgramState.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <optional>

// tarnwell-post: posts a day's batch (or one message of the day) of a project from
// the command line, for a scheduler, through the same posting run as the window; or,
// with --file, a file in yEnc parts over the project's server.

class PostingWorker;
class TerminationWatcher;

enum class PostExit { AllAccepted = 0, Refused = 1, Usage = 2 };

struct PostingTally;
// The exit status a run ends with: 0 only when every article is on the server (and,
// when asked, was found there), nothing was stopped and nothing is left unknown.
PostExit exitStatusOf(const PostingTally& tally, bool checkArrival);

struct PostOptions {
    QString dataDir; // empty: the program's data folder setting
    QString project = QStringLiteral("default");
    std::optional<int> day;     // 0 Monday to 6 Sunday; empty: today
    std::optional<int> message; // message number, 1 = first of the day
    bool dryRun = false;
    bool resume = false;            // only the entries the day's last run left unposted
    bool supersede = false;         // in addition to the project's own choice
    std::optional<int> expiresDays; // overrides the project's own choice
    bool check = false;             // in addition to the project's own choice
    std::optional<int> connections; // overrides the project's own choice
    QStringList servers;            // tried after the project's own and its further ones
    QString caFile; // extra trusted certificate authorities (PEM), for a self-signed server
    QString trustFingerprint;     // a server certificate trusted by its SHA-256, "AB:CD:..."
    bool allowPlainLogin = false; // log on even when the connection is not encrypted
    bool noRecord = false;        // post even without a post record
    QString file;                 // Post File: this file in yEnc parts, in place of a batch
    QString subject;              // its subject's text, before "name" yEnc (p/N)
    QString newsgroups;           // where its parts go
    QString nzbPath;              // its index (empty: beside the file)
    std::optional<int> partKiB;   // overrides the project's own choice
    QString cancel;               // withdraw this accepted article of the record instead
    QString signingKey;           // overrides the project's own choice
    bool scheduleStatus = false;  // print the project's schedule and its last runs, post nothing
    bool help = false;
    bool version = false;
    QString error; // a usage error: the rest is not to be used
};

// The answers to --help and --version.
QString postUsage();
QString postVersion();

// "mon" to "sun" (any case) or "today"; nothing for anything else.
std::optional<int> parseDayName(const QString& text, const QDate& today);

PostOptions parsePostOptions(const QStringList& arguments,
                             const QDate& today = QDate::currentDate());

// The command: status lines and articles go to out, the one-line usage errors to
// err. Never writes the project file.
class PostCommand {
    Q_DECLARE_TR_FUNCTIONS(PostCommand)

public:
    PostCommand(QTextStream& out, QTextStream& err);
    ~PostCommand();

    // A usage error or a dry run ends here, with its exit status. Otherwise the run
    // starts on a thread of its own and returns nothing: the application's event
    // loop then carries its lines to out and ends with the run's exit status.
    std::optional<PostExit> start(const PostOptions& options);

private:
    // What a run needs of the record and the user's secret.
    struct RunKeys {
        QString recordPath; // empty: no record
        QByteArray idKey;
        std::optional<CancelLock> cancelLock;
    };

    // Says text on stderr, and gives exit.
    PostExit refuse(const QString& text, PostExit exit = PostExit::Refused);
    std::optional<PostExit> findCancelled(const QString& messageId, const QString& dataDir,
                                          std::optional<PostRow>& cancelled);
    std::optional<PostExit> loadNamedProject(const ProgramState& state, const QString& name,
                                             Project& project);
    static PostingSettings settingsFor(const PostOptions& options, const QString& projectName);
    std::optional<PostExit> makeRequest(const PostOptions& options, const Project& project,
                                        const ProgramState& state,
                                        const std::optional<PostRow>& cancelled, int partKiB,
                                        PostingRequest& request);
    std::optional<PostExit> startRun(const PostOptions& options, Project project,
                                     const PostingRequest& request, const PostingSettings& settings,
                                     const RunKeys& keys, const QString& logPath);
    std::optional<PostExit> setClientOptions(const PostOptions& options);
    void printLines(const QStringList& lines);
    void finish();

    QTextStream& m_out;
    QTextStream& m_err;
    bool m_checkArrival = false;
    std::unique_ptr<PostingWorker> m_run;
    std::unique_ptr<TerminationWatcher> m_signals;
};
