#pragma once

#include "common/Result.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

class PostRecord;
class QProcess;

// A project's weekly schedule: the days whose batch tarnwell-post posts by itself,
// each at a time of day. It lives as a systemd user timer and its service, one pair
// per project, so that the system runs it even while the program is closed, and a
// run missed while the machine was off happens at the next start (Persistent=true).
// The service posts with --resume, so a run that broke off is finished, not repeated.

struct ScheduledDay {
    int day = 0; // 0 Monday to 6 Sunday
    QTime time;
    bool operator==(const ScheduledDay&) const = default;
};

struct Schedule {
    QString project;
    QList<ScheduledDay> days; // Monday first, each day at most once
};

// Where the system and the program meet; tests give folders and programs of their own.
struct ScheduleSystem {
    QString unitFolder;  // the user's systemd unit folder: ~/.config/systemd/user
    QString runtimeDir;  // $XDG_RUNTIME_DIR, where a running user manager has its socket
    QString systemctl;   // the systemctl program
    QString postProgram; // tarnwell-post, by its full path
    static ScheduleSystem fromEnvironment(const QString& postProgram);
    // Whether a systemd user manager runs for this user: without one, the schedule is
    // offered as crontab lines.
    bool hasUserManager() const;
};

// "tarnwell-post-NAME", the name of both units, NAME escaped as systemd escapes it.
QString scheduleUnitName(const QString& project);
// "Mon *-*-* 09:00:00".
QString onCalendarText(const ScheduledDay& day);
// The command the service runs: tarnwell-post --project NAME --day today --resume.
QStringList schedulePostCommand(const QString& postProgram, const QString& project);
QString scheduleServiceText(const QString& project, const QString& postProgram);
QString scheduleTimerText(const Schedule& schedule);
// The crontab lines of the schedule, one for each day ("30 9 * * 1 '/usr/bin/...").
QStringList scheduleCrontabLines(const Schedule& schedule, const QString& postProgram);
// The schedule a timer of ours holds (its OnCalendar= lines).
Schedule scheduleFromTimerText(const QString& project, const QString& timerText);

// The schedule installed for the project (empty days when none).
Schedule readInstalledSchedule(const ScheduleSystem& system, const QString& project);
// Writes the timer and the service (replacing those there were).
Result<void> writeScheduleUnits(const ScheduleSystem& system, const Schedule& schedule);
// Removes both files; none there is no failure.
Result<void> removeScheduleUnits(const ScheduleSystem& system, const QString& project);
// The systemctl calls that take the written units up; the one that stops the timer
// before its files go, and the one that makes the manager forget them after.
QList<QStringList> enableScheduleCalls(const QString& project);
QStringList disableScheduleCall(const QString& project);
QStringList reloadScheduleCall();

// Runs systemctl calls one after the other without waiting for them: done gets the
// outcome once the last has ended or one has failed (with what it said).
class SystemctlCalls : public QObject {
    Q_OBJECT
public:
    SystemctlCalls(QString systemctl, QObject* parent = nullptr);
    ~SystemctlCalls() override;

    void run(QList<QStringList> calls, std::function<void(const Result<void>&)> done);
    bool isRunning() const { return m_process != nullptr; }

private:
    void next();

    QString m_systemctl;
    QList<QStringList> m_calls;
    std::function<void(const Result<void>&)> m_done;
    QProcess* m_process = nullptr;
};

// How a scheduled day's last run went, from the post record.
enum class LastRunOutcome { Never, Accepted, Refused, Unknown };
QString lastRunOutcomeName(LastRunOutcome outcome);

struct DayRunStatus {
    ScheduledDay scheduled;
    std::optional<QDateTime> lastRun; // when the day's latest batch run began (local time)
    LastRunOutcome outcome = LastRunOutcome::Never;
    QDateTime lastDue;    // the latest time the schedule called for a run
    bool overdue = false; // no run since then, and its time is well past
};

// How long after its time a run may still be starting (the timer's start-up delay,
// a machine just woken) before the day counts as overdue.
inline constexpr int OverdueGraceMinutes = 30;

QList<DayRunStatus> scheduleStatus(const Schedule& schedule, PostRecord& record,
                                   const QDateTime& now = QDateTime::currentDateTime());
// One line for each day: "Mon 09:00  last run 2026-12-14 09:00  accepted" and
// "  OVERDUE" when it is. The texts are fixed: scripts read them.
QStringList scheduleStatusLines(const QList<DayRunStatus>& status);
