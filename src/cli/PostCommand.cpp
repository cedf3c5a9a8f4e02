/*
 * Turns the arguments of tarnwell-post into a PostOptions and carries that out as a posting run
 * without a window. parsePostOptions works through a table whose entries each check and store one
 * option, then looks for combinations that do not fit together. PostCommand::start prepares the
 * project, the settings and the request; each step returns an exit status to end the program, or
 * nothing to go on. A schedule listing, a dry run or an empty resume ends there. Otherwise
 * startRun hands the project to a PostingWorker, whose signals print its lines and finally set the
 * exit status from the event loop.
 */
#include "PostCommand.h"

#include "nntp/ArticleComposer.h"

#include "common/ActionLog.h"
#include "common/CommandLine.h"
#include "common/TerminationWatcher.h"
#include "common/UserSecret.h"
#include "nntp/NntpArticle.h"
#include "nntp/ServerSettings.h"
#include "posting/ArticleIdentity.h"
#include "posting/PostingWorker.h"
#include "posting/Schedule.h"
#include "project/DataFolder.h"
#include "project/ProgramState.h"
#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

#include <functional>
#include <limits>

namespace {

// The position in this list is the day's index, mon 0 to sun 6, one less than QDate::dayOfWeek().
// Changing the order would make parseDayName return the wrong day.
const QStringList DayKeys{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// What an option does to the options: nothing on success, else the usage error.
using OptionEffect = std::function<QString(PostOptions&, const QString& value)>;

// Joins the parser's description of an option with the code that applies it, so that the help
// text, the parsing and the effect cannot drift apart.
struct PostOption {
    QCommandLineOption option; // names, value and line in --help
    OptionEffect effect;       // run once per occurrence, in order; value empty for a switch
};

// An option's whole number from low to high; none when the value is anything else.
std::optional<int> numberIn(const QString& value, int low, int high) {
    // toInt clears ok for empty text, trailing letters and values too large for an int, so "12x"
    // and "99999999999" give none just as a number outside low to high does.
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        return std::nullopt;
    return number;
}

// Every option of tarnwell-post, in the order of --help and of the synopsis. A new option
// is one entry here, one field in PostOptions, and one paragraph in the manual page.
QList<PostOption> postOptionTable(const QDate& today) {
    // An entry without a value name is a switch; parsePostOptions tells the two kinds apart by
    // that alone. An effect that returns a text stops the parsing with that text as the error.
    return {
        {{QStringLiteral("data-dir"),
          PostCommand::tr("The data folder (default: the program's setting)."),
          QStringLiteral("DIR")},
         [](PostOptions& o, const QString& value) {
             // An empty folder has to be an error: start reads an empty dataDir as the option not
             // given and would use the program's own setting. The stored folder ends in a slash
             // either way.
             if (value.isEmpty())
                 return PostCommand::tr("--data-dir needs a folder");
             o.dataDir = value.endsWith(u'/') ? value : value + u'/';
             return QString();
         }},
        {{QStringLiteral("project"),
          PostCommand::tr("The project to post from (default: default)."), QStringLiteral("NAME")},
         [](PostOptions& o, const QString& value) {
             o.project = value;
             return QString();
         }},
        {{QStringLiteral("day"),
          PostCommand::tr("The day whose batch to post: mon, tue, wed, thu, fri, sat, sun or "
                          "today (default: today)."),
          QStringLiteral("DAY")},
         [today](PostOptions& o, const QString& value) {
             // An empty day later means that --day was not given, which makeRequest turns into
             // today. The error returned here is what tells a mistyped day apart from that.
             o.day = parseDayName(value, today);
             if (!o.day)
                 return PostCommand::tr("bad day \"%1\": use mon, tue, wed, thu, fri, sat, sun "
                                        "or today")
                     .arg(value);
             return QString();
         }},
        {{QStringLiteral("message"), PostCommand::tr("Post only message N of that day."),
          QStringLiteral("N")},
         [](PostOptions& o, const QString& value) {
             // Messages count from 1. The upper end stays open because the day's message count is
             // known only once the project is loaded; makeRequest checks it then.
             o.message = numberIn(value, 1, std::numeric_limits<int>::max());
             if (!o.message)
                 return PostCommand::tr("bad message number \"%1\"").arg(value);
             return QString();
         }},
        {{QStringLiteral("dry-run"),
          PostCommand::tr("Print each article as it would go to the server (line breaks shown as "
                          "such, no dot-stuffing), with --resume, --supersede and --expires "
                          "applied as a run would; connect to nothing.")},
         [](PostOptions& o, const QString&) {
             o.dryRun = true;
             return QString();
         }},
        {{QStringLiteral("resume"),
          PostCommand::tr("Post only the entries of the day's batch that have no accepted article "
                          "since its last run began; \"Nothing to resume.\" when none.")},
         [](PostOptions& o, const QString&) {
             o.resume = true;
             return QString();
         }},
        {{QStringLiteral("supersede"),
          PostCommand::tr("Each article replaces (Supersedes:) the last accepted copy of its "
                          "message.")},
         [](PostOptions& o, const QString&) {
             o.supersede = true;
             return QString();
         }},
        {{QStringLiteral("expires"),
          PostCommand::tr("Each article expires (Expires:) DAYS days from now."),
          QStringLiteral("DAYS")},
         [](PostOptions& o, const QString& value) {
             // Zero days is a valid value, so the field is an optional: settingsFor has to tell a
             // given 0 from no --expires at all.
             o.expiresDays = numberIn(value, 0, MaxExpiresDays);
             if (!o.expiresDays)
                 return PostCommand::tr("bad number of days \"%1\"").arg(value);
             return QString();
         }},
        {{QStringLiteral("connections"),
          PostCommand::tr("Post a batch, a bulk post or a file over N connections at once, %1 to "
                          "%2 (default: the project's choice, 1).")
              .arg(MinConnections)
              .arg(MaxConnections),
          QStringLiteral("N")},
         [](PostOptions& o, const QString& value) {
             // A count outside the limits is reported, not moved to the nearer limit.
             o.connections = numberIn(value, MinConnections, MaxConnections);
             if (!o.connections)
                 return PostCommand::tr("bad number of connections \"%1\": give %2 to %3")
                     .arg(value)
                     .arg(MinConnections)
                     .arg(MaxConnections);
             return QString();
         }},
        {{QStringLiteral("server"),
          PostCommand::tr("When the servers of the project cannot take the posts (unreachable, "
                          "log-on refused, connection dropped, no answer), go on with HOST "
                          "(HOST:PORT, nntps://HOST); may be given more than once."),
          QStringLiteral("HOST")},
         [](PostOptions& o, const QString& value) {
             // The address is only checked here and kept as typed. startRun makes a server of it
             // once the project's own account is known.
             if (!parseServerAddress(value).valid)
                 return PostCommand::tr("bad server \"%1\"").arg(value);
             o.servers << value;
             return QString();
         }},
        {{QStringLiteral("check"),
          PostCommand::tr("Afterwards, ask the server for every accepted article of the run: "
                          "\"Arrived: N of M.\"")},
         [](PostOptions& o, const QString&) {
             o.check = true;
             return QString();
         }},
        {{QStringLiteral("sign"),
          PostCommand::tr("Sign each article (X-PGP-Sig) with this secret key of the GnuPG "
                          "keyring (a fingerprint, key id or user id); gpg-agent asks for its "
                          "passphrase."),
          QStringLiteral("KEYID")},
         [](PostOptions& o, const QString& value) {
             // A blank key is refused because an empty signingKey means none was given, and
             // settingsFor would then keep the project's stored key.
             if (value.trimmed().isEmpty())
                 return PostCommand::tr("--sign needs a key");
             o.signingKey = value.trimmed();
             return QString();
         }},
        {{QStringLiteral("cancel"),
          PostCommand::tr("Withdraw the accepted article with this Message-ID, kept in the post "
                          "record, with a cancel that carries its Cancel-Key; nothing else is "
                          "posted."),
          QStringLiteral("MESSAGE-ID")},
         [](PostOptions& o, const QString& value) {
             // A blank id must not get through: an empty cancel means that nothing is to be
             // withdrawn, and start would go on to post the day's batch instead.
             if (value.trimmed().isEmpty())
                 return PostCommand::tr("--cancel needs a Message-ID");
             o.cancel = NntpArticle::bracketMessageId(value.trimmed());
             return QString();
         }},
        {{QStringLiteral("ca-file"),
          PostCommand::tr("Also trust the certificate authorities in FILE (PEM)."),
          QStringLiteral("FILE")},
         [](PostOptions& o, const QString& value) {
             // Nothing is read yet. setClientOptions opens the file just before the run starts and
             // refuses one that yields no certificate.
             o.caFile = value;
             return QString();
         }},
        {{QStringLiteral("trust-fingerprint"),
          PostCommand::tr("Trust the server certificate with this SHA-256 fingerprint (64 hex "
                          "digits, colons allowed) even though it does not verify; a certificate "
                          "trusted in the program counts too."),
          QStringLiteral("SHA256")},
         [](PostOptions& o, const QString& value) {
             // An empty result marks a bad value. It cannot be kept, since an empty
             // trustFingerprint reads as the option not given.
             o.trustFingerprint = normalizeFingerprint(value);
             if (o.trustFingerprint.isEmpty())
                 return PostCommand::tr("bad fingerprint \"%1\": give the 64 hex digits of the "
                                        "certificate's SHA-256 fingerprint")
                     .arg(value);
             return QString();
         }},
        {{QStringLiteral("no-record"),
          PostCommand::tr("Post even when the post record cannot be opened or written; nothing "
                          "is then looked up, resumed or superseded, and an interrupted run "
                          "cannot be resumed.")},
         [](PostOptions& o, const QString&) {
             // start answers this with an empty record path, which stands for "no record" in the
             // dry run and in the worker.
             o.noRecord = true;
             return QString();
         }},
        {{QStringLiteral("file"),
          PostCommand::tr("Post FILE in yEnc parts, one article each, with the subject TEXT "
                          "\"name\" yEnc (p/N), in place of a day's batch; with --resume, only "
                          "the parts that the latest run of this file did not get accepted. "
                          "Needs --subject and --newsgroups."),
          QStringLiteral("FILE")},
         [](PostOptions& o, const QString& value) {
             // An empty name would read as no --file and turn the command into a day's batch.
             if (value.isEmpty())
                 return PostCommand::tr("--file needs a file");
             o.file = value;
             return QString();
         }},
        {{QStringLiteral("subject"),
          PostCommand::tr("With --file: the text that leads each part's subject."),
          QStringLiteral("TEXT")},
         [](PostOptions& o, const QString& value) {
             // An empty subject is accepted: with --file, parsePostOptions asks whether --subject
             // was given, not whether it holds text.
             o.subject = value;
             return QString();
         }},
        {{QStringLiteral("newsgroups"),
          PostCommand::tr("With --file: the newsgroups, separated by commas."),
          QStringLiteral("LIST")},
         [](PostOptions& o, const QString& value) {
             o.newsgroups = value;
             return QString();
         }},
        {{QStringLiteral("part-size"),
          PostCommand::tr("With --file: KIB kibibytes of the file in each part (default: the "
                          "project's choice, 700)."),
          QStringLiteral("KIB")},
         [](PostOptions& o, const QString& value) {
             o.partKiB = numberIn(value, MinPartKiB, MaxPartKiB);
             if (!o.partKiB)
                 return PostCommand::tr("bad part size \"%1\": give %2 to %3 KiB")
                     .arg(value)
                     .arg(MinPartKiB)
                     .arg(MaxPartKiB);
             return QString();
         }},
        {{QStringLiteral("nzb"),
          PostCommand::tr("With --file: write the NZB index of the accepted parts to PATH "
                          "(default: beside the file, its name and .nzb)."),
          QStringLiteral("PATH")},
         [](PostOptions& o, const QString& value) {
             if (value.isEmpty())
                 return PostCommand::tr("--nzb needs a path");
             o.nzbPath = value;
             return QString();
         }},
        {{QStringLiteral("schedule-status"),
          PostCommand::tr("Post nothing; print each day of the project's schedule with its last "
                          "run (when, accepted, refused or unknown) and \"OVERDUE\" where a "
                          "run is missing.")},
         [](PostOptions& o, const QString&) {
             // start looks at this right after the data folder is settled, so of the options that
             // passed the parsing only --data-dir and --project still matter.
             o.scheduleStatus = true;
             return QString();
         }},
        {{QStringLiteral("allow-plain-login"),
          PostCommand::tr("Send the user name and password even when the connection is not "
                          "encrypted (refused by default).")},
         [](PostOptions& o, const QString&) {
             // This can only add permission: setClientOptions combines it with the server's stored
             // setting by "or".
             o.allowPlainLogin = true;
             return QString();
         }},
    };
}

// Hands the parser half of each entry to CommandLine. An empty table is enough for the version
// text, which lists no options.
CommandLine postCommandLine(const QList<PostOption>& table) {
    QList<QCommandLineOption> options;
    for (const PostOption& entry : table)
        options.append(entry.option);
    return CommandLine(
        QStringLiteral("tarnwell-post"), options,
        PostCommand::tr(
            "Posts a day's batch of a project to its news server, the way \"Post Batch\" does."),
        PostCommand::tr("With --file, posts a file in yEnc parts and writes their NZB index.\n\n"
                        "Every article sent is kept in the post record, posts.sqlite in the data "
                        "folder.\n\nExit status: 0 every article accepted, 1 an article refused "
                        "or left unknown,\nthe connection failed, an article did not arrive, "
                        "the run was stopped, the\nrecord or the project could not be read, 2 "
                        "a usage error."));
}

} // namespace

// The date only fills the table's parameter. No effect runs for the help, so the text is the same
// on every day.
QString postUsage() {
    return postCommandLine(postOptionTable(QDate::currentDate())).helpText();
}

QString postVersion() {
    return postCommandLine({}).versionText();
}

// Gives the day's index whatever the case of the letters. "today" is worked out from the date
// passed in: on a Wednesday, which Qt numbers 3, it gives 2, the same as "wed".
std::optional<int> parseDayName(const QString& text, const QDate& today) {
    const QString key = text.toLower();
    if (key == QLatin1String("today"))
        return today.dayOfWeek() - 1;
    // The whole text has to equal a key, so "monday" or "mon" with a space gives none.
    const qsizetype index = DayKeys.indexOf(key);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

// Help, version and a usage error return at once, before any effect has run. The first bad value
// also ends the parsing and leaves the fields set so far filled in, so a caller has to look at
// error before it uses the rest.
PostOptions parsePostOptions(const QStringList& arguments, const QDate& today) {
    PostOptions options;
    const QList<PostOption> table = postOptionTable(today);
    CommandLine commandLine = postCommandLine(table);
    switch (commandLine.parse(arguments)) {
    case CommandLine::Request::UsageError:
        options.error = commandLine.error();
        return options;
    case CommandLine::Request::Help:
        options.help = true;
        return options;
    case CommandLine::Request::Version:
        options.version = true;
        return options;
    case CommandLine::Request::Run:
        break;
    }
    // The effects run in table order, not in the order typed: with a bad --message and a bad
    // --day, the error is that of --day. Several values of one option are applied one after
    // another, so a second --project replaces the first while --server collects both.
    for (const PostOption& entry : table) {
        const QString name = entry.option.names().constFirst();
        QStringList occurrences = commandLine.values(name);
        // A switch has no values to go through, so a single empty one stands in for it. However
        // often --resume is typed, its effect runs once.
        if (entry.option.valueName().isEmpty() && commandLine.isSet(name))
            occurrences = {QString()};
        for (const QString& value : occurrences) {
            if (const QString error = entry.effect(options, value); !error.isEmpty()) {
                options.error = error;
                return options;
            }
        }
    }
    // makeRequest builds a new request for --message, which would lose the resume flag.
    if (options.resume && options.message)
        options.error = PostCommand::tr("--resume posts a day's batch, not --message");
    const bool fileOnly = !options.subject.isEmpty() || !options.newsgroups.isEmpty() ||
                          !options.nzbPath.isEmpty() || options.partKiB.has_value();
    // The chain reports one conflict, the first that matches: for --file with --day and no
    // --newsgroups, the message is the one about --day. It replaces the error of the --resume
    // check above if both apply.
    if (options.file.isEmpty() && fileOnly)
        options.error =
            PostCommand::tr("--subject, --newsgroups, --part-size and --nzb go with --file");
    else if (!options.file.isEmpty() && (options.day || options.message))
        options.error = PostCommand::tr("--file posts a file, not a day's --day or --message");
    else if (!options.file.isEmpty() && !options.cancel.isEmpty())
        options.error = PostCommand::tr("--file posts a file, not with --cancel");
    else if (!options.file.isEmpty() && options.dryRun)
        options.error = PostCommand::tr("--dry-run shows a day's batch, not --file");
    else if (!options.file.isEmpty() && options.newsgroups.trimmed().isEmpty())
        options.error = PostCommand::tr("--file needs --newsgroups");
    else if (!options.file.isEmpty() && !commandLine.isSet(QStringLiteral("subject")))
        options.error = PostCommand::tr("--file needs --subject");
    // This stands outside the chain and its text wins over an earlier one. --no-record is among
    // the conflicts because findCancelled takes the article from the record, --message because a
    // cancel already names its one article.
    if (!options.cancel.isEmpty() && (options.resume || options.message || options.noRecord))
        options.error = PostCommand::tr("--cancel withdraws one article of the post record: not "
                                        "with --resume, --message or --no-record");
    return options;
}

namespace {

// What a dry run shows: the article as it goes on the wire (before dot-stuffing),
// its CR LF shown as the terminal's line breaks.
QByteArray forDisplay(const QByteArray& article) {
    // Only CR LF pairs are changed; a CR or LF standing alone is shown as it is.
    return NntpArticle::wireText(article).replace("\r\n", "\n");
}

// The articles a run would send, with the same choices (what is left to resume, the
// Message-ID, the Supersedes of each, Expires, Cancel-Lock and Cancel-Key, the
// signature), read from the post record without writing it; or the cancel a run
// would send.
PostExit showDryRun(QTextStream& out, QTextStream& err, const Project& project,
                    const PostingRequest& request, const PostingSettings& settings,
                    const QString& recordPath, const QByteArray& idKey,
                    const CancelLock* cancelLock) {
    // The key is opened before anything is printed, so one that cannot be used ends the dry run
    // without a single article shown. Without a signing key the signer stays empty.
    std::optional<ArticleSigner> signer;
    if (!settings.signingKey.isEmpty()) {
        Result<ArticleSigner> opened = ArticleSigner::open(settings.signingKey);
        if (!opened) {
            err << "tarnwell-post: "
                << PostCommand::tr("cannot sign with key %1: %2")
                       .arg(settings.signingKey, opened.error)
                << Qt::endl;
            return PostExit::Refused;
        }
        signer.emplace(std::move(opened.value));
    }
    // Takes the fields by value, signs that copy and then composes the same copy, with the same
    // user agent in both calls. On a signing failure it returns false before it has printed
    // anything of the article.
    const auto show = [&](ArticleFields fields, const QString& title) {
        if (signer)
            if (const Result<void> signedNow = signer->sign(fields, NewsClient::userAgent());
                !signedNow) {
                err << "tarnwell-post: "
                    << PostCommand::tr("signing failed: %1").arg(signedNow.error) << Qt::endl;
                return false;
            }
        out << "--- " << title << " (not sent) ---\n";
        // The article goes to the device as raw bytes, past the text stream and its encoding.
        // Without this flush the title line could still sit in the stream's buffer and come out
        // after the article it heads.
        out.flush();
        out.device()->write(
            forDisplay(NntpArticle::composeArticle(fields, NewsClient::userAgent())));
        out.flush();
        return true;
    };
    // The request already carries the row to withdraw, so a cancel needs no record here.
    // Dereferencing cancelLock relies on start, which refuses a cancel without the user's secret
    // before it calls this function.
    if (request.mode == PostingMode::Cancel)
        return show(drawUpCancel(request.cancelRow, *cancelLock, idKey,
                                 QDateTime::currentDateTime()),
                    QStringLiteral("Cancel"))
                   ? PostExit::AllAccepted
                   : PostExit::Refused;

    std::optional<PostRecord> record;
    if (!recordPath.isEmpty() && QFileInfo::exists(recordPath)) // a dry run creates no record
        record.emplace(recordPath);
    // A record that is missing or does not open is no error in a dry run. The posts then stay
    // those that plannedPosts gave, and no superseded article is looked up.
    const bool recorded = record && record->opened();
    const int day = request.batchDay;
    ArticleDrawing drawing{project,        day,      idKey,     QDate::currentDate(), 0,
                           request.repeat, settings, cancelLock};
    QList<PlannedPost> posts = plannedPosts(project, request);
    // Resumed entries belong to the run they were left over from, so the drawing takes that run's
    // date, id and repeat flag in place of today's and the request's. When the record holds no
    // such run, the first values stay.
    if (request.resume && recorded) {
        if (const auto run =
                record->latestRun(project.Name, day, int(PostingMode::DayBatch)).value) {
            drawing.runDate = run->runDate;
            drawing.runId = run->id;
            drawing.repeat = run->repeated;
        }
        posts = resumePosts(project, day, *record);
    }
    // Only a resume gets this message. An empty batch without --resume falls through the loop
    // below and ends as all accepted with nothing printed.
    if (request.resume && posts.isEmpty()) {
        out << "Nothing to resume." << Qt::endl;
        return PostExit::AllAccepted;
    }
    for (qsizetype i = 0; i < posts.size(); ++i) {
        const PlannedPost& post = posts.at(i);
        // An entry that could not be planned ends the dry run here; the articles before it have
        // already been printed.
        if (!post.error.isEmpty()) {
            out << "Error during post! " << post.error << Qt::endl;
            return PostExit::Refused;
        }
        // The id stays empty when superseding is off or there is no record to look in.
        const QString superseded = settings.supersede && recorded
                                       ? record
                                             ->lastAcceptedId(project.Name, day, post.messageNumber,
                                                              post.message.Newsgroups)
                                             .value
                                       : QString();
        if (!show(drawUpArticle(drawing, post, superseded, QDateTime::currentDateTime()),
                  QStringLiteral("Article %1 of %2").arg(i + 1).arg(posts.size())))
            return PostExit::Refused;
    }
    return PostExit::AllAccepted;
}

// The project file as the run must read it: whole. A file cut short or damaged is
// never posted as what little of it could be read.
QString damagedProjectText(const LoadResult& loaded) {
    // Only the name of the kept copy is shown, without its folder. An empty name means that there
    // is no copy to mention.
    const QString copy = QFileInfo(loaded.damagedCopy).fileName();
    if (!loaded.ok)
        return copy.isEmpty()
                   ? loaded.error
                   : loaded.error + u' ' + PostCommand::tr("A copy was kept as %1.").arg(copy);
    // Reached when the load succeeded but the file ended early. The full stop is added because
    // loadNamedProject goes on with another sentence.
    return IncompleteFileText(copy) + u'.';
}

// The user's secret, from which the Message-IDs' key and the Cancel-Lock come; a run
// without one still posts, under ids of its own and without Cancel-Lock.
QByteArray userSecret(const QString& dataDir, QTextStream& err) {
    // A missing secret gives an empty array and a message, not an exit status. start decides what
    // follows: a post goes on without the keys, a cancel is refused.
    const Result<QByteArray> secret = loadUserSecret(dataDir);
    if (!secret) {
        err << "tarnwell-post: "
            << PostCommand::tr("%1 (Message-IDs cannot be made again after this run, and its "
                               "articles carry no Cancel-Lock)")
                   .arg(secret.error)
            << Qt::endl;
        return {};
    }
    return secret.value;
}

// The project's schedule as the system holds it, with each day's last run from the
// record; the exit status says whether a day is overdue.
PostExit showScheduleStatus(QTextStream& out, QTextStream& err, const QString& project,
                            const QString& dataDir) {
    // The schedule comes from the system and not from the project, so the project file is not
    // opened, and a name without a project simply has no schedule.
    const ScheduleSystem system =
        ScheduleSystem::fromEnvironment(QCoreApplication::applicationFilePath());
    const Schedule schedule = readInstalledSchedule(system, project);
    // Having no schedule is a normal answer and counts as success. It is settled before the record
    // is opened, so a record that cannot be opened does not matter in that case.
    if (schedule.days.isEmpty()) {
        out << "No schedule for project \"" << project << "\"." << Qt::endl;
        return PostExit::AllAccepted;
    }
    // Each day's last run is known only from the record, so here, unlike in a dry run, one that
    // does not open ends the command.
    PostRecord record(PostRecord::pathIn(dataDir));
    if (!record.opened()) {
        err << "tarnwell-post: " << record.opened().error << Qt::endl;
        return PostExit::Refused;
    }
    const QList<DayRunStatus> status = scheduleStatus(schedule, record);
    for (const QString& line : scheduleStatusLines(status))
        out << line << '\n';
    out.flush();
    const bool overdue =
        std::any_of(status.begin(), status.end(), [](const DayRunStatus& d) { return d.overdue; });
    return overdue ? PostExit::Refused : PostExit::AllAccepted;
}

} // namespace

// Both streams are kept by reference and must outlive this object: printLines and finish still
// write to m_out from the event loop after start has returned.
PostCommand::PostCommand(QTextStream& out, QTextStream& err)
    : m_out(out)
    , m_err(err) {}

// Defaulted in this file, where PostingWorker and TerminationWatcher are complete types, so that
// the owned run and watcher can be deleted.
PostCommand::~PostCommand() = default;

// Returns the status it was given, so that a step can print its reason and end in one statement.
// Qt::endl flushes, so the line is out even when the program exits right after it.
PostExit PostCommand::refuse(const QString& text, PostExit exit) {
    m_err << "tarnwell-post: " << text << Qt::endl;
    return exit;
}

// Returns nothing on success, with the article's row in cancelled. A missing record, one that does
// not open, an unknown id and an article that was refused or left unknown all end in the same
// message.
std::optional<PostExit> PostCommand::findCancelled(const QString& messageId, const QString& dataDir,
                                                   std::optional<PostRow>& cancelled) {
    const QString recordPath = PostRecord::pathIn(dataDir);
    // The file has to exist before it is opened, so that a cancel with a mistyped --data-dir
    // leaves no new record behind.
    if (QFileInfo::exists(recordPath)) {
        PostRecord record(recordPath);
        if (record.opened())
            cancelled = record.postWithId(messageId).value;
    }
    // An article already marked as cancelled passes as well, so its cancel can be sent a second
    // time.
    if (!cancelled || (cancelled->outcome != PostOutcome::Accepted &&
                       cancelled->outcome != PostOutcome::Cancelled))
        return refuse(
            tr("no accepted article %1 in the post record; nothing was cancelled.").arg(messageId));
    return std::nullopt;
}

std::optional<PostExit> PostCommand::loadNamedProject(const ProgramState& state,
                                                      const QString& name, Project& project) {
    // LoadProject makes an empty file for a name it does not find; a scheduler's typo
    // must not leave one behind.
    const QString path = projectFilePath(state.ProjectsFolder(), name);
    // isFile also turns down a folder that happens to bear the name.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return refuse(
            PostCommand::tr("no project named \"%1\" in %2").arg(name, state.ProjectsFolder()),
            PostExit::Usage);
    // LoadProject is given no name of its own and takes it from the project, so Name must be set
    // before the call. The progress callback does nothing, as there is no window to show it.
    EmptyProject(project);
    project.Name = name;
    const LoadResult loaded = LoadProject(project, state.ProjectsFolder(), [](const QString&) {});
    // A file cut short can load with ok set, so endedEarly has to be asked for as well.
    if (!loaded.ok || loaded.endedEarly)
        return refuse(tr("cannot post project \"%1\": %2 Nothing was posted.")
                          .arg(name, damagedProjectText(loaded)));
    return std::nullopt;
}

// Lays the command line over the project's stored settings. A switch can only turn a choice on: if
// superseding is stored as on, leaving out --supersede does not stop it. A number replaces the
// stored one, so 1 stored connection and --connections 4 give 4. The part size is left as stored;
// makeRequest weighs it against --part-size.
PostingSettings PostCommand::settingsFor(const PostOptions& options, const QString& projectName) {
    PostingSettings settings = loadPostingSettings(projectName);
    settings.supersede = settings.supersede || options.supersede;
    settings.expiresDays = options.expiresDays.value_or(settings.expiresDays);
    settings.checkArrival = settings.checkArrival || options.check;
    settings.connections = options.connections.value_or(settings.connections);
    if (!options.signingKey.isEmpty())
        settings.signingKey = options.signingKey;
    return settings;
}

// Starts from a day's batch and turns it into a file, a single message or a cancel when the
// options ask for one. The host check comes last and so covers all four kinds. The request may be
// used only when nothing is returned.
std::optional<PostExit> PostCommand::makeRequest(const PostOptions& options, const Project& project,
                                                 const ProgramState& state,
                                                 const std::optional<PostRow>& cancelled,
                                                 int partKiB, PostingRequest& request) {
    // A cancel takes the day from the recorded article and ignores --day. Otherwise the default is
    // today's index: Qt's 7 for Sunday becomes 6.
    const int day =
        cancelled ? cancelled->day : options.day.value_or(QDate::currentDate().dayOfWeek() - 1);
    request = {PostingMode::DayBatch, day, {}};
    request.resume = options.resume;
    if (!options.file.isEmpty()) {
        // --part-size wins over the project's stored size. Parts are planned in bytes, so 700 KiB
        // becomes 716800; the value is widened to 64 bits before it is multiplied.
        Result<FilePlan> plan =
            planFileParts(options.file, qint64(options.partKiB.value_or(partKiB)) * 1024);
        if (!plan)
            return refuse(
                tr("cannot post %1: %2 Nothing was posted.").arg(options.file, plan.error));
        // The request is changed field by field here, so the resume flag set above survives and a
        // file can be resumed.
        request.mode = PostingMode::File;
        request.message = Message{options.newsgroups, options.subject, {}};
        request.file = std::move(plan.value);
        request.nzbPath = options.nzbPath;
    } else if (options.message) {
        // A cancel's day may be a file's, which has no tab: only a message needs one.
        const DaySlot& slot = project.Days.at(day);
        // The option counts from 1 and the list from 0: of 3 messages, number 3 takes index 2 and
        // number 4 is refused.
        if (*options.message > slot.Messages.size())
            return refuse(PostCommand::tr("message %1 is out of range: %2 has %3 message(s)")
                              .arg(*options.message)
                              .arg(state.DayNames.at(day))
                              .arg(slot.Messages.size()),
                          PostExit::Usage);
        // This replaces the whole request, so the message number has to be set after it.
        request = {PostingMode::Single, day, slot.Messages.at(*options.message - 1)};
        request.messageNumber = *options.message;
    }
    // The cancel also starts from a new request, and its row is filled in afterwards.
    // parsePostOptions has already kept --cancel apart from --file and --message, so neither is
    // overwritten here.
    if (cancelled) {
        request = {PostingMode::Cancel, day, {}};
        request.cancelRow = *cancelled;
    }
    // This holds for a dry run too, although that connects to nothing.
    if (project.Config.Host.isEmpty())
        return refuse(PostCommand::tr("no news server host is configured in project \"%1\"")
                          .arg(project.Name),
                      PostExit::Usage);
    // A cancel repeats the sender of the article it withdraws.
    if (!cancelled && !hasSenderAddress(project))
        return refuse(
            PostCommand::tr("no sender address is configured in project \"%1\"").arg(project.Name),
            PostExit::Usage);
    return std::nullopt;
}

// Returns an exit status when the command is already finished, or nothing when a run is under way;
// the caller must then run the event loop, in which finish ends the program. The order of the
// steps matters: the recorded article names the project to load, the settings are read by that
// project's name, and the request needs all three.
std::optional<PostExit> PostCommand::start(const PostOptions& options) {
    const QString dataDir = options.dataDir.isEmpty() ? readDataDirectory() : options.dataDir;
    ProgramState state;
    state.DataDirectory = dataDir;
    if (options.scheduleStatus)
        return showScheduleStatus(m_out, m_err, options.project, dataDir);

    // A cancel withdraws an article of the record, through the project that posted it.
    std::optional<PostRow> cancelled;
    // Without --cancel the row stays empty, and the steps below tell a cancel from a post by that.
    if (!options.cancel.isEmpty())
        if (const auto refused = findCancelled(options.cancel, dataDir, cancelled))
            return refused;
    Project project;
    // For a cancel the project is the one named in the record, whatever --project says.
    if (const auto refused =
            loadNamedProject(state, cancelled ? cancelled->project : options.project, project))
        return refused;
    const PostingSettings settings = settingsFor(options, project.Name);
    PostingRequest request;
    if (const auto refused =
            makeRequest(options, project, state, cancelled, settings.partKiB, request))
        return refused;

    RunKeys keys;
    keys.recordPath = options.noRecord ? QString() : PostRecord::pathIn(dataDir);
    const QByteArray secret = userSecret(dataDir, m_err);
    // The key for the Message-IDs and the lock both come from this one secret, so a run has both
    // or neither.
    if (!secret.isEmpty()) {
        keys.idKey = purposeKey(secret, MessageIdPurpose);
        keys.cancelLock.emplace(secret);
    }
    // This check has to stay ahead of the dry run, which dereferences the lock when it draws up a
    // cancel.
    if (cancelled && !keys.cancelLock)
        return refuse(
            tr("without the user's secret there is no Cancel-Key; nothing was cancelled."));
    if (options.dryRun)
        return showDryRun(m_out, m_err, project, request, settings, keys.recordPath, keys.idKey,
                          keys.cancelLock ? &*keys.cancelLock : nullptr);
    // Only a day's batch takes this short way out; a file to resume goes on to startRun. The
    // record opened here is closed again at the end of the block, before the worker is given its
    // path.
    if (options.resume && !keys.recordPath.isEmpty() && request.mode == PostingMode::DayBatch) {
        // No connection for nothing: only posts of unknown outcome need the server.
        PostRecord record(keys.recordPath);
        // If the record does not open, nothing is decided here and the run goes on to the worker.
        if (record.opened() && record.unresolved(project.Name, request.batchDay).value.isEmpty() &&
            resumePosts(project, request.batchDay, record).isEmpty()) {
            m_out << "Nothing to resume." << Qt::endl;
            return PostExit::AllAccepted;
        }
    }
    return startRun(options, std::move(project), request, settings, keys,
                    state.dataFile(LogFileName));
}

// Creates the worker, gives it everything it needs, connects its signals and starts it last, so
// that no line and no end of a run can be missed. It returns a status only when setClientOptions
// refuses; the worker then exists but has not been started.
std::optional<PostExit> PostCommand::startRun(const PostOptions& options, Project project,
                                              const PostingRequest& request,
                                              const PostingSettings& settings, const RunKeys& keys,
                                              const QString& logPath) {
    m_run = std::make_unique<PostingWorker>(request, logPath);
    m_run->setRecordPath(keys.recordPath);
    m_run->setIdKey(keys.idKey);
    m_run->setCancelLock(keys.cancelLock);
    m_run->setSettings(settings);
    QList<NewsServer> further = loadFurtherServers(project.Name);
    // The project's own account goes into every serverForHost call below, along with the list so
    // far, so a later --server is resolved with the earlier ones in view.
    const NewsServer own{project.Config.Host, project.Config.UserName, project.Config.Password};
    for (const QString& host : options.servers)
        further << serverForHost(host, own, further);
    m_run->setFurtherServers(further);
    // Copied into a member because finish needs it after the settings passed in here are gone.
    m_checkArrival = settings.checkArrival;
    // This can only come once the worker exists, since it writes into the worker's own client
    // options.
    if (const auto refused = setClientOptions(options))
        return refused;
    // SIGTERM, SIGINT and SIGHUP stop the run the way Stop does: it ends through its
    // own last steps, and every line it printed is out before the program exits.
    m_signals = std::make_unique<TerminationWatcher>();
    // The worker is the context object of this connection and the two below, so the handlers are
    // disconnected when it is destroyed and cannot reach a deleted run.
    QObject::connect(m_signals.get(), &TerminationWatcher::terminationRequested, m_run.get(),
                     [this](int signalNumber) {
                         m_run->stopBySignal(TerminationWatcher::signalName(signalNumber));
                     });
    QObject::connect(m_run.get(), &PostingWorker::statusLines, m_run.get(),
                     [this](const QStringList& lines) { printLines(lines); });
    // Queued, so that finish runs from the event loop even if the run ends inside start().
    // QCoreApplication::exit has no effect before the loop is running, and a direct call at that
    // point would leave the program waiting for ever.
    QObject::connect(
        m_run.get(), &PostingWorker::finished, m_run.get(), [this] { finish(); },
        Qt::QueuedConnection);
    m_run->start(std::move(project));
    return std::nullopt;
}

// Passes on the options about certificates and log-on. What was not given is left as the worker
// has it.
std::optional<PostExit> PostCommand::setClientOptions(const PostOptions& options) {
    if (!options.caFile.isEmpty()) {
        // fromPath gives an empty list for a file that cannot be read and for one without a PEM
        // certificate, so one message covers both.
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(options.caFile);
        if (cas.isEmpty())
            return refuse(PostCommand::tr("no certificate in %1").arg(options.caFile),
                          PostExit::Usage);
        m_run->clientOptions().caCertificates = cas;
    }
    if (!options.trustFingerprint.isEmpty() || options.allowPlainLogin) {
        // The worker calls this reader later, after this function has returned, so the options are
        // captured by value. The host's stored settings are the base, and the command line's
        // choices go on top whichever host is asked for, further servers included.
        m_run->clientOptions().serverSettingsReader = [options](const QString& hostName) {
            ServerSettings settings = readServerSettings(hostName);
            if (!options.trustFingerprint.isEmpty())
                settings.trustedFingerprint = options.trustFingerprint;
            settings.allowPlainLogin = settings.allowPlainLogin || options.allowPlainLogin;
            return settings;
        };
    }
    return std::nullopt;
}

void PostCommand::printLines(const QStringList& lines) {
    // Line by line, to a terminal or a file alike: a scheduler's output file holds
    // every line written, whatever ends the program.
    for (const QString& line : lines)
        m_out << line << '\n';
    // One flush for each group of lines puts them out before control returns to the event loop.
    m_out.flush();
}

// Reduces the run's tally to success or Refused. A single refused or unknown article is enough for
// Refused, and so is a record, connection or stop flag. With checkArrival, 9 arrived of 10
// accepted is Refused too; without it the arrival counts are not looked at.
PostExit exitStatusOf(const PostingTally& tally, bool checkArrival) {
    // arrivalChecked is asked for as well as the counts, because a check that did not take place
    // could stand at 0 of 0 and look complete.
    const bool arrived = !checkArrival || (tally.arrivalChecked && !tally.arrivalLost &&
                                           tally.arrived == tally.arrivalTotal);
    const bool clean = !tally.recordRefused && !tally.connectFailed && !tally.failed &&
                       !tally.cancelled && tally.refused == 0 && tally.unknown == 0;
    return clean && arrived ? PostExit::AllAccepted : PostExit::Refused;
}

// Called through the queued connection once the worker has finished. The tally is read from the
// worker, so m_run must still be alive here. The exit call ends the event loop, and its value
// becomes what that loop returns.
void PostCommand::finish() {
    m_out.flush();
    QCoreApplication::exit(int(exitStatusOf(m_run->tally(), m_checkArrival)));
}
