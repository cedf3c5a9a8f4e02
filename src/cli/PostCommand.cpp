#include "PostCommand.h"

#include "posting/NntpArticle.h"
#include "posting/PostingRun.h"
#include "project/DataFolder.h"
#include "project/ProgramState.h"
#include "project/ProjectFile.h"
#include "settings/ActionLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

#include <unistd.h>

namespace {

const QStringList DayKeys{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

} // namespace

QString PostUsage() {
    return QStringLiteral(
        "Usage: tarnwell-post [--data-dir DIR] [--project NAME] "
        "[--day mon|tue|wed|thu|fri|sat|sun|today] [--message N] [--dry-run]\n"
        "                     [--ca-file FILE]\n"
        "\n"
        "Posts a day's batch of a project to its news server, the way \"Post Batch\" does.\n"
        "\n"
        "  --data-dir DIR  the data folder (default: the program's setting)\n"
        "  --project NAME  the project to post from (default: default)\n"
        "  --day DAY       the day whose batch to post (default: today)\n"
        "  --message N     post only message N of that day\n"
        "  --dry-run       print each article as it would be sent; connect to nothing\n"
        "  --ca-file FILE  also trust the certificate authorities in FILE (PEM)\n"
        "  --help          show this text\n"
        "\n"
        "Exit status: 0 every article accepted, 1 an article refused or the connection\n"
        "failed, 2 a usage error.\n");
}

std::optional<int> ParseDayName(const QString& text, const QDate& today) {
    const QString key = text.toLower();
    if (key == QLatin1String("today"))
        return today.dayOfWeek() - 1;
    const qsizetype index = DayKeys.indexOf(key);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

PostOptions ParsePostOptions(const QStringList& arguments, const QDate& today) {
    PostOptions options;
    auto fail = [&options](const QString& error) {
        options.error = error;
        return options;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        std::optional<QString> inlineValue;
        if (const qsizetype eq = name.indexOf(u'='); name.startsWith(u"--") && eq > 0) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (name == QLatin1String("--dry-run") && !inlineValue) {
            options.dryRun = true;
            continue;
        }
        const QStringList valued{"--data-dir", "--project", "--day", "--message", "--ca-file"};
        if (!valued.contains(name))
            return fail(QStringLiteral("unknown option %1").arg(arguments.at(i)));
        QString value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            return fail(QStringLiteral("%1 needs a value").arg(name));
        }

        if (name == QLatin1String("--data-dir")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--data-dir needs a folder"));
            options.dataDir = value.endsWith(u'/') ? value : value + u'/';
        } else if (name == QLatin1String("--project")) {
            options.project = value;
        } else if (name == QLatin1String("--day")) {
            options.day = ParseDayName(value, today);
            if (!options.day)
                return fail(QStringLiteral("bad day \"%1\": use mon, tue, wed, thu, fri, sat, "
                                           "sun or today")
                                .arg(value));
        } else if (name == QLatin1String("--message")) {
            bool ok = false;
            const int number = value.toInt(&ok);
            if (!ok || number < 1)
                return fail(QStringLiteral("bad message number \"%1\"").arg(value));
            options.message = number;
        } else {
            options.caFile = value;
        }
    }
    return options;
}

namespace {

// What a dry run shows: the wire text with the line ends of the terminal.
QByteArray forDisplay(QByteArray wire) {
    return wire.replace("\r\n", "\n");
}

} // namespace

PostExit RunPostCommand(const PostOptions& options, QTextStream& out, QTextStream& err) {
    auto usage = [&err](const QString& text) {
        err << "tarnwell-post: " << text << Qt::endl;
        return PostExit::Usage;
    };

    const QString dataDir = options.dataDir.isEmpty() ? ReadDataDirectory() : options.dataDir;
    ProgramState state;
    state.DataDirectory = dataDir;

    // LoadProject makes an empty file for a name it does not find; a scheduler's typo
    // must not leave one behind.
    const QString path = ProjectFilePath(state.ProjectsFolder(), options.project);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return usage(QStringLiteral("no project named \"%1\" in %2")
                         .arg(options.project, state.ProjectsFolder()));
    Project project;
    EmptyProject(project);
    project.Name = options.project;
    QString loadError;
    if (!LoadProject(project, state.ProjectsFolder(),
                     [&loadError](const QString& text) { loadError = text; }))
        return usage(
            QStringLiteral("cannot read project \"%1\": %2").arg(options.project, loadError));

    const int day = options.day.value_or(QDate::currentDate().dayOfWeek() - 1);
    const DaySlot& slot = project.Days.at(day);
    PostingRequest request{PostingMode::DayBatch, day, {}};
    if (options.message) {
        if (*options.message > slot.Messages.size())
            return usage(QStringLiteral("message %1 is out of range: %2 has %3 message(s)")
                             .arg(*options.message)
                             .arg(state.DayNames.at(day))
                             .arg(slot.Messages.size()));
        request = {PostingMode::Single, day, slot.Messages.at(*options.message - 1)};
    }
    if (project.Config.Host.isEmpty())
        return usage(QStringLiteral("no news server host is configured in project \"%1\"")
                         .arg(options.project));

    if (options.dryRun) {
        RandomDraw draw = RandomDraw::fromClock();
        const QList<PlannedPost> posts = PlannedPosts(project, request);
        for (qsizetype i = 0; i < posts.size(); ++i) {
            if (!posts.at(i).error.isEmpty()) {
                out << "Error during post! " << posts.at(i).error << Qt::endl;
                return PostExit::Refused;
            }
            const Message& m = posts.at(i).message;
            const ArticleFields fields =
                ComposeArticleFields(project, m.Newsgroups, m.Subject, m.Body, draw,
                                     QDateTime::currentDateTime(), UniqueIdPart());
            out << "--- Article " << i + 1 << " of " << posts.size() << " (not sent) ---\n";
            out.flush();
            out.device()->write(
                forDisplay(NntpArticle::ComposeArticle(fields, NewsClient::userAgent())));
            out << Qt::endl;
        }
        return PostExit::AllAccepted;
    }

    NewsClient client;
    if (!options.caFile.isEmpty()) {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(options.caFile);
        if (cas.isEmpty())
            return usage(QStringLiteral("no certificate in %1").arg(options.caFile));
        client.addCaCertificates(cas);
    }
    PostingRun run(project, request, state.DataFile(LogFileName), client);
    // A terminal shows each line as it comes; a file or a pipe takes whole lines in
    // blocks, as the C library buffers them, rather than one write for each.
    const auto* file = qobject_cast<QFile*>(out.device());
    const bool lineByLine = file && file->handle() >= 0 && ::isatty(file->handle());
    QObject::connect(&run, &PostingRun::statusLine, &run, [&out, lineByLine](const QString& line) {
        out << line << '\n';
        if (lineByLine)
            out.flush();
    });
    run.RunPosting();
    out.flush();
    if (run.connectFailed() || run.refusedCount() > 0)
        return PostExit::Refused;
    return PostExit::AllAccepted;
}
