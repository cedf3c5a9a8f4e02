/*
 * Turns a project's weekly posting times into systemd user units or crontab lines, reads them back
 * from the installed timer, and reports how the scheduled days have fared. The unit files on disk
 * are the only store of a schedule here: writeScheduleUnits() writes them, the systemctl argument
 * lists make systemd take them up, and SystemctlCalls runs such lists one after another without
 * blocking. The status side compares each day's last due moment with the latest batch run in the
 * post record. Days are numbered from Monday, 0, throughout.
 */
#include "Schedule.h"

#include "common/SafeFile.h"
#include "posting/PostRecord.h"
#include "posting/PostingRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Indexed by ScheduledDay::day. The names are fixed English ones, whatever the user's locale,
// because they are written to the timer and matched again when it is read.
const char* const DayAbbreviations[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Timer and service share one base name: a timer without a Unit= line starts the service of the
// same name.
QString timerPath(const ScheduleSystem& system, const QString& project) {
    return system.unitFolder + u'/' + scheduleUnitName(project) + QStringLiteral(".timer");
}

QString servicePath(const ScheduleSystem& system, const QString& project) {
    return system.unitFolder + u'/' + scheduleUnitName(project) + QStringLiteral(".service");
}

// A word of ExecStart=: in double quotes, with the quoting systemd reads ("\" and
// "\\"), "%" doubled against its specifiers and "$" against its variables.
QString execWord(const QString& word) {
    QString quoted = word;
    // Backslashes go first; done later, the ones put before the quotes would be doubled too. The
    // word a"b becomes "a\"b".
    quoted.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'%', QStringLiteral("%%"))
        .replace(u'$', QStringLiteral("$$"));
    return u'"' + quoted + u'"';
}

// A word of a crontab line, for the shell that cron runs it with; "%" ends a
// command in crontab and is escaped.
QString shellWord(const QString& word) {
    QString quoted = word;
    // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
    // added and the string opened again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    quoted.replace(u'%', QStringLiteral("\\%"));
    return u'\'' + quoted + u'\'';
}

// The latest moment at or before now that falls on the day's weekday and time.
QDateTime lastDueTime(const ScheduledDay& scheduled, const QDateTime& now) {
    const QDate today = now.date();
    // dayOfWeek() counts from 1 and scheduled.day from 0, hence the -1; the +7 keeps the remainder
    // from going negative. On a Wednesday (3) with Friday (4) scheduled, back is (3 - 1 - 4 + 7) %
    // 7 = 5, which is last Friday.
    const int back = (today.dayOfWeek() - 1 - scheduled.day + 7) % 7;
    QDateTime due(today.addDays(-back), scheduled.time);
    // Only today's time can still lie ahead: at 10:00 on a day scheduled for 18:00, the last due
    // moment is a week ago. A time equal to now counts as due.
    if (due > now)
        due = due.addDays(-7);
    return due;
}

// The worst outcome wins. One refused or failed row decides at once, and an unknown or planned row
// outweighs accepted ones, so accepted plus planned gives Unknown. A run without rows is Unknown
// as well.
LastRunOutcome outcomeOfRows(const QList<PostRow>& rows) {
    bool accepted = false;
    bool unknown = false;
    for (const PostRow& row : rows) {
        switch (row.outcome) {
        case PostOutcome::Refused:
        case PostOutcome::Failed:
            return LastRunOutcome::Refused;
        case PostOutcome::Unknown:
        case PostOutcome::Planned:
            unknown = true;
            break;
        case PostOutcome::Accepted:
        case PostOutcome::Cancelled: // taken, and withdrawn later by its author
            accepted = true;
            break;
        }
    }
    if (unknown || !accepted)
        return LastRunOutcome::Unknown;
    return LastRunOutcome::Accepted;
}

} // namespace

ScheduleSystem ScheduleSystem::fromEnvironment(const QString& postProgram) {
    ScheduleSystem system;
    system.unitFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/systemd/user");
    system.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Empty when systemctl is not found, which hasUserManager() takes as a no.
    system.systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    system.postProgram = postProgram;
    return system;
}

bool ScheduleSystem::hasUserManager() const {
    // An installed systemctl does not prove that a user manager is running, so its socket is
    // looked for too. The test for an empty runtimeDir keeps the path from starting at the root
    // folder.
    return !systemctl.isEmpty() && !runtimeDir.isEmpty() &&
           QFileInfo::exists(runtimeDir + QStringLiteral("/systemd/private"));
}

QString scheduleUnitName(const QString& project) {
    QString escaped;
    const QByteArray bytes = project.toUtf8();
    // Works on UTF-8 bytes, so a letter outside ASCII becomes several escapes: "é" gives \xc3\xa9.
    // The hyphen, the slash and the backslash are escaped as well, so a name cannot leave the unit
    // folder and two different projects cannot share a unit.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || (c == '.' && i > 0);
        if (plain)
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("tarnwell-post-") + escaped;
}

QString onCalendarText(const ScheduledDay& day) {
    // Day 0 at 18:30 gives "Mon *-*-* 18:30:00". day.day must be 0 to 6. scheduleFromTimerText()
    // matches exactly this form, so a change here needs one there.
    return QStringLiteral("%1 *-*-* %2")
        .arg(QLatin1String(DayAbbreviations[day.day]),
             day.time.toString(QStringLiteral("HH:mm:00")));
}

QStringList schedulePostCommand(const QString& postProgram, const QString& project) {
    // The day is given as "today", so one service can serve every OnCalendar line of the timer.
    // scheduleServiceText() picks out the program and the project by their places, 0 and 2, so the
    // order must hold.
    return {postProgram,
            QStringLiteral("--project"),
            project,
            QStringLiteral("--day"),
            QStringLiteral("today"),
            QStringLiteral("--resume")};
}

QString scheduleServiceText(const QString& project, const QString& postProgram) {
    // The program and the project are quoted; the options are ours and plain.
    QStringList words = schedulePostCommand(postProgram, project);
    words[0] = execWord(words[0]);
    words[2] = execWord(words[2]);
    // Both values go in through one arg() call, which fills the places in a single pass; a "%2"
    // inside a project name is not taken for a placeholder. In the description "%" is doubled,
    // since systemd expands specifiers there too.
    return QStringLiteral("[Unit]\n"
                          "Description=Tarnwell: post today's batch of project %1\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%2\n")
        .arg(QString(project).replace(u'%', QStringLiteral("%%")), words.join(u' '));
}

QString scheduleTimerText(const Schedule& schedule) {
    QString text = QStringLiteral("[Unit]\n"
                                  "Description=Tarnwell: the weekly batches of project %1\n"
                                  "\n"
                                  "[Timer]\n")
                       .arg(QString(schedule.project).replace(u'%', QStringLiteral("%%")));
    for (const ScheduledDay& day : schedule.days)
        text += QStringLiteral("OnCalendar=") + onCalendarText(day) + u'\n';
    // Persistent=true makes systemd catch up, when the timer is next active, on a start missed
    // while the machine was off. The [Install] section is what "systemctl enable" acts on.
    text += QStringLiteral("Persistent=true\n"
                           "\n"
                           "[Install]\n"
                           "WantedBy=timers.target\n");
    return text;
}

QStringList scheduleCrontabLines(const Schedule& schedule, const QString& postProgram) {
    QStringList words;
    for (const QString& word : schedulePostCommand(postProgram, schedule.project))
        words << shellWord(word);
    QStringList lines;
    for (const ScheduledDay& day : schedule.days) {
        // cron counts the week from Sunday, 0.
        lines << QStringLiteral("%1 %2 * * %3 %4")
                     .arg(day.time.minute())
                     .arg(day.time.hour())
                     .arg((day.day + 1) % 7)
                     .arg(words.join(u' '));
    }
    return lines;
}

Schedule scheduleFromTimerText(const QString& project, const QString& timerText) {
    // Multiline matching tests each line of the file by itself. Lines in another form, such as an
    // OnCalendar edited by hand to name two days, are passed over without an error.
    static const QRegularExpression line(
        QStringLiteral(
            R"(^OnCalendar=(Mon|Tue|Wed|Thu|Fri|Sat|Sun) \*-\*-\* (\d\d):(\d\d):00\s*$)"),
        QRegularExpression::MultilineOption);
    Schedule schedule{project, {}};
    for (auto it = line.globalMatch(timerText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        int day = 0;
        // Ends within the table, because the pattern admits only its seven names.
        while (QLatin1String(DayAbbreviations[day]) != match.captured(1))
            ++day;
        const QTime time(match.captured(2).toInt(), match.captured(3).toInt());
        // The pattern checks only for digits, so an hour such as 25 gets this far and is dropped
        // here.
        if (time.isValid())
            schedule.days.append({day, time});
    }
    // Puts the days in order from Monday, whatever order the file has them in.
    std::sort(schedule.days.begin(), schedule.days.end(),
              [](const ScheduledDay& a, const ScheduledDay& b) { return a.day < b.day; });
    return schedule;
}

Schedule readInstalledSchedule(const ScheduleSystem& system, const QString& project) {
    QFile file(timerPath(system, project));
    // A timer that does not exist or cannot be read gives a schedule without days, which is how a
    // project with nothing installed looks.
    if (!file.open(QIODevice::ReadOnly))
        return {project, {}};
    return scheduleFromTimerText(project, QString::fromUtf8(file.readAll()));
}

Result<void> writeScheduleUnits(const ScheduleSystem& system, const Schedule& schedule) {
    if (!QDir().mkpath(system.unitFolder))
        return Result<void>::failure(
            QStringLiteral("The folder %1 could not be made.").arg(system.unitFolder));
    // The service is written before the timer that starts it; when this write fails, the timer
    // file is left as it was. systemd learns of the new files only through the calls of
    // enableScheduleCalls().
    const SafeWriteResult service =
        writeFileSafely(servicePath(system, schedule.project),
                        scheduleServiceText(schedule.project, system.postProgram).toUtf8());
    if (!service.ok)
        return Result<void>::failure(service.error);
    const SafeWriteResult timer =
        writeFileSafely(timerPath(system, schedule.project), scheduleTimerText(schedule).toUtf8());
    if (!timer.ok)
        return Result<void>::failure(timer.error);
    return Result<void>::success();
}

Result<void> removeScheduleUnits(const ScheduleSystem& system, const QString& project) {
    // The timer goes first, so a failure on the service file leaves a service that no timer file
    // refers to. A file already gone is no failure, and the removal can be repeated.
    for (const QString& path : {timerPath(system, project), servicePath(system, project)}) {
        QFile file(path);
        if (file.exists() && !file.remove())
            return Result<void>::failure(
                QStringLiteral("%1 could not be removed: %2").arg(path, file.errorString()));
    }
    return Result<void>::success();
}

QList<QStringList> enableScheduleCalls(const QString& project) {
    const QString timer = scheduleUnitName(project) + QStringLiteral(".timer");
    // The reload must come first, or systemd would go on working with the units as it last read
    // them.
    return {{QStringLiteral("--user"), QStringLiteral("daemon-reload")},
            {QStringLiteral("--user"), QStringLiteral("enable"), QStringLiteral("--now"), timer},
            // A timer enabled before takes up the new times only when restarted.
            {QStringLiteral("--user"), QStringLiteral("restart"), timer}};
}

QStringList disableScheduleCall(const QString& project) {
    // Belongs before removeScheduleUnits(), while systemctl can still find the timer's file;
    // reloadScheduleCall() then makes systemd forget the removed units.
    return {QStringLiteral("--user"), QStringLiteral("disable"), QStringLiteral("--now"),
            scheduleUnitName(project) + QStringLiteral(".timer")};
}

QStringList reloadScheduleCall() {
    return {QStringLiteral("--user"), QStringLiteral("daemon-reload")};
}

SystemctlCalls::SystemctlCalls(QString systemctl, QObject* parent)
    : QObject(parent)
    , m_systemctl(std::move(systemctl)) {}

// A call still running when its window goes is ended with it.
SystemctlCalls::~SystemctlCalls() {
    if (m_process) {
        // Disconnected first, so that the end of the killed process does not call back into an
        // object being destroyed. The wait is bounded at one second, and the done function is not
        // called.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void SystemctlCalls::run(QList<QStringList> calls, std::function<void(const Result<void>&)> done) {
    // Handles one list at a time: the calls, the done function and the process are single members,
    // so a new list may begin only once done has been called.
    m_calls = std::move(calls);
    m_done = std::move(done);
    next();
}

void SystemctlCalls::next() {
    // Nothing left means that every call succeeded. An empty list gets here straight from run(),
    // so done is then called before run() returns.
    if (m_calls.isEmpty()) {
        // m_done is emptied before the call, so done is called once and may itself start a new
        // list through run().
        if (auto done = std::exchange(m_done, {}))
            done(Result<void>::success());
        return;
    }
    const QStringList arguments = m_calls.takeFirst();
    m_process = new QProcess(this);
    // systemctl writes its errors to the error channel; merged, they end up in the failure text
    // below.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(
        m_process, &QProcess::finished, this,
        [this, arguments](int code, QProcess::ExitStatus status) {
            const QString said = QString::fromLocal8Bit(m_process->readAll()).trimmed();
            // Deleted later, because this code runs inside a signal of that very process. The
            // pointer is cleared at once, so the next call or the destructor does not use the old
            // process.
            m_process->deleteLater();
            m_process = nullptr;
            if (status != QProcess::NormalExit || code != 0) {
                // The first failure drops the remaining calls: when enabling fails, the restart is
                // not tried.
                m_calls.clear();
                if (auto done = std::exchange(m_done, {}))
                    done(Result<void>::failure(
                        QStringLiteral("systemctl %1 failed: %2").arg(arguments.join(u' '), said)));
                return;
            }
            next();
        });
    connect(m_process, &QProcess::errorOccurred, this, [this, arguments](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return; // the end follows through finished
        // A process that failed to start emits no finished signal, so the list has to be ended
        // here.
        m_process->deleteLater();
        m_process = nullptr;
        m_calls.clear();
        if (auto done = std::exchange(m_done, {}))
            done(
                Result<void>::failure(QStringLiteral("%1 could not be started.").arg(m_systemctl)));
    });
    // Started only after both signals are connected, so that an early failure is not missed.
    m_process->start(m_systemctl, arguments);
}

QString lastRunOutcomeName(LastRunOutcome outcome) {
    switch (outcome) {
    case LastRunOutcome::Accepted:
        return QStringLiteral("accepted");
    case LastRunOutcome::Refused:
        return QStringLiteral("refused");
    case LastRunOutcome::Unknown:
        return QStringLiteral("unknown");
    case LastRunOutcome::Never:
        break;
    }
    return QStringLiteral("never run");
}

QList<DayRunStatus> scheduleStatus(const Schedule& schedule, PostRecord& record,
                                   const QDateTime& now) {
    QList<DayRunStatus> status;
    for (const ScheduledDay& scheduled : schedule.days) {
        DayRunStatus day;
        day.scheduled = scheduled;
        day.lastDue = lastDueTime(scheduled, now);
        // Only runs of the day's batch count; a run in another posting mode says nothing about the
        // schedule.
        if (const auto run =
                record.latestRun(schedule.project, scheduled.day, int(PostingMode::DayBatch))
                    .value) {
            // Converted because a new run is stamped in UTC, while lastDue is in local time and
            // the two are compared by date below.
            day.lastRun = run->started.toLocalTime();
            QList<PostRow> rows;
            for (const PostRow& row : record.posts({schedule.project, scheduled.day}).value) {
                // The record returns the posts of this project and day from all runs; an older
                // run's refusals must not colour the latest outcome.
                if (row.run == run->id)
                    rows << row;
            }
            day.outcome = outcomeOfRows(rows);
        }
        // A run on the due day counts, even one started by hand before the time: the
        // scheduled one then finds nothing left to post.
        const bool ranSinceDue = day.lastRun && day.lastRun->date() >= day.lastDue.date();
        // With Friday 18:00 due, a run on Friday at 09:00 satisfies the day, but one on Thursday
        // does not, and the day becomes overdue once the grace minutes have passed. Only the run's
        // date is looked at: a refused run shows in the outcome, not as overdue.
        day.overdue = !ranSinceDue && now > day.lastDue.addSecs(OverdueGraceMinutes * 60);
        status << day;
    }
    return status;
}

QStringList scheduleStatusLines(const QList<DayRunStatus>& status) {
    QStringList lines;
    for (const DayRunStatus& day : status) {
        QString line =
            QStringLiteral("%1 %2  ").arg(QLatin1String(DayAbbreviations[day.scheduled.day]),
                                          day.scheduled.time.toString(QStringLiteral("HH:mm")));
        if (day.lastRun)
            line += QStringLiteral("last run %1  %2")
                        .arg(day.lastRun->toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                             lastRunOutcomeName(day.outcome));
        else
            line += lastRunOutcomeName(LastRunOutcome::Never);
        // Independent of the part before it: a day with a last run is overdue too when that run
        // was before the last due date.
        if (day.overdue)
            line += QStringLiteral("  OVERDUE since ") +
                    day.lastDue.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        lines << line;
    }
    return lines;
}
