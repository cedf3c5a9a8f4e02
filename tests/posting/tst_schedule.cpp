// The weekly schedule: the unit files as systemd itself reads them, the crontab lines,
// each day's last run from the post record, tarnwell-post --schedule-status, and the
// Schedule window. Nothing here reaches the user's own systemd: the units go into a
// folder of the test's own, and the window calls a stand-in for systemctl.
#include "support/DialogHelper.h"
#include "support/ProgramRun.h"

#include "posting/PostRecord.h"
#include "posting/PostingRun.h"
#include "posting/Schedule.h"
#include "posting/ui/ScheduleWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

// Lets a list of scheduled days travel inside a QVariant, which the "days" column and its QFETCH
// below rely on. The macro specializes a Qt template, so it has to stay outside the namespaces.
Q_DECLARE_METATYPE(QList<ScheduledDay>)

using DialogHelper::find;

namespace {

// Indexed by ScheduledDay::day, where Monday is 0 and Sunday is 6. The English names are matched
// against the text of systemd-analyze and of the status lines.
const char* const Abbreviations[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Qt numbers the days from 1 for Monday to 7 for Sunday; the schedule starts at 0, so a Wednesday
// gives 3 - 1 = 2.
int todayIndex() {
    return QDate::currentDate().dayOfWeek() - 1;
}

// systemd-analyze with a home of the test's own: --user reads nothing of the real user.
ProgramOutcome analyze(const QString& home, const QStringList& arguments) {
    // Starting from the real environment keeps PATH, so the program is still found; only the
    // variables that lead to the user's own folders are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    return runProgram(QStringLiteral("systemd-analyze"), arguments, environment);
}

// Builds one post of a run for the record. The message id is made of the day and the outcome
// alone, so two accepted posts of the same day share one, and the status test expects the record
// to take both.
PostRow row(qint64 run, const QString& project, int day, PostOutcome outcome) {
    PostRow r;
    r.run = run;
    r.project = project;
    r.day = day;
    r.message = 1;
    r.newsgroups = QStringLiteral("local.test");
    r.subject = QStringLiteral("weekly");
    r.messageId = QStringLiteral("<%1.%2@schedule.example>").arg(day).arg(int(outcome));
    r.outcome = outcome;
    return r;
}

} // namespace

// The tests share one temporary home, and those that need a ScheduleSystem take a folder under it
// by the name they give systemIn(). A new test should pick a new name, or it will find the units
// and noted calls of another.
class TestSchedule : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // Lays out a config folder, a runtime folder and a systemctl script under the named folder.
    // The unit folder is only named, not created, so a test can tell from its absence that nothing
    // was written.
    ScheduleSystem systemIn(const QString& name, bool userManager) {
        ScheduleSystem system;
        const QString root = m_home.filePath(name);
        system.unitFolder = root + QStringLiteral("/config/systemd/user");
        system.runtimeDir = root + QStringLiteral("/runtime");
        QDir().mkpath(system.runtimeDir + QStringLiteral("/systemd"));
        if (userManager) {
            // An empty plain file is enough: its presence is the one difference between a system
            // with a user manager and one without, and it decides whether the window uses
            // systemctl or shows crontab lines.
            QFile socket(system.runtimeDir + QStringLiteral("/systemd/private"));
            socket.open(QIODevice::WriteOnly);
        }
        // A stand-in for systemctl that notes each call.
        system.systemctl = root + QStringLiteral("/systemctl");
        // echo joins the arguments with spaces and >> appends, so "calls" gets one line per call,
        // in order: "systemctl --user daemon-reload" leaves "--user daemon-reload". The script
        // ends with the exit code of echo, so the caller sees a success.
        QFile script(system.systemctl);
        if (script.open(QIODevice::WriteOnly))
            script.write(
                QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1/calls'\n").arg(root).toUtf8());
        // Closing writes the buffered text out, and Linux refuses to execute a file that is still
        // open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        system.postProgram = PostProgram;
        return system;
    }

    // A missing file means the script was not run and gives an empty list, which the crontab test
    // counts on. Skipping empty parts drops the piece after the last newline.
    QStringList callsIn(const QString& name) {
        QFile file(m_home.filePath(name) + QStringLiteral("/calls"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them. A program that was not
    // built is thus reported here with its path, not as a puzzling failure later.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        QVERIFY2(QFileInfo(PostProgram).isExecutable(), qPrintable(PostProgram));
    }

    // The timer and service as systemd reads them: no complaint from "verify", every
    // OnCalendar= normalized to itself and next due on its weekday at its time, and
    // the unit name escaped as systemd-escape does it.
    void unitFilesPassSystemdAnalyze_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QList<ScheduledDay>>("days");
        QTest::newRow("one day") << "weekly" << QList<ScheduledDay>{{0, QTime(9, 0)}};
        // The name sends a dash, spaces, a percent sign, quotes and a backslash through the
        // escaping. The times cover both ends of the day and hours below ten, which need a leading
        // zero.
        QTest::newRow("every day, a name to escape")
            << QStringLiteral("my-list 100% \"x\"\\y")
            << QList<ScheduledDay>{{0, QTime(0, 0)},   {1, QTime(6, 5)},   {2, QTime(12, 30)},
                                   {3, QTime(18, 45)}, {4, QTime(23, 59)}, {5, QTime(7, 0)},
                                   {6, QTime(21, 15)}};
    }
    void unitFilesPassSystemdAnalyze() {
        QFETCH(QString, project);
        QFETCH(QList<ScheduledDay>, days);
        const ScheduleSystem system = systemIn(QStringLiteral("analyze"), false);
        const Schedule schedule{project, days};
        const Result<void> written = writeScheduleUnits(system, schedule);
        QVERIFY2(written.ok, qPrintable(written.error));
        const QString unit = system.unitFolder + u'/' + scheduleUnitName(project);

        const ProgramOutcome verified = analyze(
            m_home.path(), {QStringLiteral("--user"), QStringLiteral("verify"),
                            unit + QStringLiteral(".timer"), unit + QStringLiteral(".service")});
        // A complaint about a unit can come with exit code 0, so both output streams must be empty
        // as well.
        QVERIFY2(verified.exitCode == 0 && verified.out.isEmpty() && verified.err.isEmpty(),
                 qPrintable(verified.out + verified.err));

        // The "--" ends the options, so a project name that begins with a dash is still read as a
        // name. A dash inside a name becomes \x2d, as in my\x2dlist, because a plain one stands
        // for a slash in unit names.
        const ProgramOutcome escaped =
            runProgram(QStringLiteral("systemd-escape"), {QStringLiteral("--"), project});
        QCOMPARE(escaped.exitCode, 0);
        QCOMPARE(scheduleUnitName(project),
                 QStringLiteral("tarnwell-post-") + escaped.out.trimmed());

        // Persistent=true makes systemd catch up on a run that fell due while the machine was off.
        // The service says "today" instead of a weekday, so one service can serve all the
        // OnCalendar= lines of its timer.
        const QString timer = scheduleTimerText(schedule);
        QVERIFY(timer.contains(QStringLiteral("\nPersistent=true\n")));
        QVERIFY(scheduleServiceText(project, PostProgram)
                    .contains(QStringLiteral(" --day today --resume\n")));
        for (const ScheduledDay& day : days) {
            const QString calendar = onCalendarText(day);
            QVERIFY(timer.contains(QStringLiteral("OnCalendar=") + calendar + u'\n'));
            const ProgramOutcome normal =
                analyze(m_home.path(), {QStringLiteral("calendar"), calendar});
            QCOMPARE(normal.exitCode, 0);
            QVERIFY2(normal.out.contains(QStringLiteral("Normalized form: ") + calendar),
                     qPrintable(normal.out));
            // For Monday at 09:00 the pattern asks for "Next elapse: Mon", some date, then
            // "09:00:00". The date is left open since it depends on when the test runs; the last
            // two zeros of the time format are literal seconds.
            const QRegularExpression next(QStringLiteral("Next elapse: %1 \\d{4}-\\d\\d-\\d\\d %2")
                                              .arg(QLatin1String(Abbreviations[day.day]),
                                                   day.time.toString(QStringLiteral("HH:mm:00"))));
            QVERIFY2(next.match(normal.out).hasMatch(), qPrintable(normal.out));
        }
        // The schedule is read back from the unit files alone, so days and times must survive the
        // trip through their text. After the removal below, the same call gives an empty list.
        QCOMPARE(readInstalledSchedule(system, project).days, days);

        QVERIFY(removeScheduleUnits(system, project).ok);
        QVERIFY(!QFile::exists(unit + QStringLiteral(".timer")));
        QVERIFY(readInstalledSchedule(system, project).days.isEmpty());
    }

    // cron counts the week from Sunday (0), and the shell reads the words as given.
    void crontabLines() {
        // Monday is 0 here and 1 in cron, while Sunday goes from 6 to 0, so the two days cover
        // both the shift and the wrap.
        const Schedule schedule{QStringLiteral("it's 100%"),
                                {{0, QTime(9, 30)}, {6, QTime(18, 5)}}};
        // The minute comes before the hour, so 9:30 reads "30 9". An apostrophe closes the quoted
        // word, stands escaped by itself and opens the word again. The percent sign needs its
        // backslash because cron turns a bare one into a newline.
        QCOMPARE(scheduleCrontabLines(schedule, QStringLiteral("/usr/bin/tarnwell-post")),
                 (QStringList{"30 9 * * 1 '/usr/bin/tarnwell-post' '--project' 'it'\\''s 100\\%' "
                              "'--day' 'today' '--resume'",
                              "5 18 * * 0 '/usr/bin/tarnwell-post' '--project' 'it'\\''s 100\\%' "
                              "'--day' 'today' '--resume'"}));
    }

    // Each scheduled day's last batch run from the record: accepted, refused, unknown,
    // or none; a day whose time came and went without a run is overdue.
    void statusFromTheRecord() {
        const QString project = QStringLiteral("status");
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString recordPath = PostRecord::pathIn(data.path() + u'/');
        const int today = todayIndex();
        // Adding 6, 5 or 4 modulo 7 steps back one, two or three days without going below zero. On
        // a Monday, today is 0 and the others are 6, 5 and 4, so the four days are always
        // distinct.
        const int yesterday = (today + 6) % 7;
        const int refusedDay = (today + 5) % 7;
        const int unknownDay = (today + 4) % 7;
        {
            // The block ends this record's life before the reader below and tarnwell-post open the
            // same file.
            PostRecord record(recordPath);
            QVERIFY(record.opened());
            const auto runWith = [&](int day, QList<PostOutcome> outcomes) {
                // A run starts at the present moment whichever weekday's batch it posts. It
                // therefore falls after that day's last due time, which is why only yesterday,
                // left without a run, comes out overdue.
                const qint64 run = record.startRun(project, day, int(PostingMode::DayBatch)).value;
                QVERIFY(run > 0);
                for (const PostOutcome outcome : outcomes)
                    QVERIFY(record.addPost(row(run, project, day, outcome)).value > 0);
            };
            runWith(today, {PostOutcome::Accepted, PostOutcome::Accepted});
            // The accepted post ahead of it must not hide the refused one; the next line asks the
            // same for an unknown outcome.
            runWith(refusedDay, {PostOutcome::Accepted, PostOutcome::Refused});
            runWith(unknownDay, {PostOutcome::Accepted, PostOutcome::Unknown});
            // Another project's run of yesterday is not this one's.
            const qint64 other =
                record.startRun(QStringLiteral("other"), yesterday, int(PostingMode::DayBatch))
                    .value;
            QVERIFY(
                record
                    .addPost(row(other, QStringLiteral("other"), yesterday, PostOutcome::Accepted))
                    .value > 0);
        }
        // Midnight has already passed at whatever hour the test runs, so today's time is due as
        // well and lies within the last week like the rest.
        QList<ScheduledDay> days;
        for (int day : {today, yesterday, refusedDay, unknownDay})
            days.append({day, QTime(0, 0)});
        // The list was built around today, so its order changes with the weekday: on a Wednesday
        // it is 2, 1, 0, 6 and becomes 0, 1, 2, 6.
        std::sort(days.begin(), days.end(),
                  [](const ScheduledDay& a, const ScheduledDay& b) { return a.day < b.day; });
        PostRecord record(recordPath);
        const QList<DayRunStatus> status = scheduleStatus({project, days}, record);
        QCOMPARE(status.size(), 4);
        // Taken after the status was computed, so no lastDue can lie ahead of it. The 600 seconds
        // allowed for lastRun leave room for a slow machine.
        const QDateTime now = QDateTime::currentDateTime();
        for (const DayRunStatus& day : status) {
            const int d = day.scheduled.day;
            const LastRunOutcome expected = d == today        ? LastRunOutcome::Accepted
                                            : d == refusedDay ? LastRunOutcome::Refused
                                            : d == unknownDay ? LastRunOutcome::Unknown
                                                              : LastRunOutcome::Never;
            QCOMPARE(day.outcome, expected);
            QCOMPARE(day.overdue, d == yesterday);
            QCOMPARE(day.lastRun.has_value(), d != yesterday);
            if (day.lastRun)
                QVERIFY(qAbs(day.lastRun->secsTo(now)) < 600);
            QVERIFY(day.lastDue <= now && day.lastDue.secsTo(now) < 7 * 24 * 3600);
            QCOMPARE(day.lastDue.date().dayOfWeek() - 1, d);
        }

        const QStringList lines = scheduleStatusLines(status);
        // Picks the line by its weekday name. If there is none, value(0) gives an empty string and
        // the check fails with a message instead of reading past the list.
        const QString missed = lines.filter(QLatin1String(Abbreviations[yesterday])).value(0);
        QVERIFY2(missed.startsWith(QStringLiteral("%1 00:00  never run  OVERDUE since ")
                                       .arg(QLatin1String(Abbreviations[yesterday]))),
                 qPrintable(missed));
        const QString done = lines.filter(QLatin1String(Abbreviations[today])).value(0);
        QVERIFY2(done.endsWith(QStringLiteral("  accepted")), qPrintable(done));

        // The same, printed by tarnwell-post for scripts; an overdue day exits 1.
        const ScheduleSystem system = systemIn(QStringLiteral("command"), false);
        QVERIFY(writeScheduleUnits(system, {project, days}).ok);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This is the folder above systemd/user where systemIn() placed the unit folder, so the
        // program finds the units just written.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_home.filePath(QStringLiteral("command/config")));
        const ProgramOutcome printed =
            runProgram(PostProgram,
                       {QStringLiteral("--schedule-status"), QStringLiteral("--project"), project,
                        QStringLiteral("--data-dir"), data.path()},
                       environment);
        QCOMPARE(printed.exitCode, 1);
        QCOMPARE(printed.out.trimmed().split(u'\n'), lines);
        // To a script, a project without units is no failure: it gets one line and exit code 0.
        const ProgramOutcome none =
            runProgram(PostProgram,
                       {QStringLiteral("--schedule-status"), QStringLiteral("--project"),
                        QStringLiteral("unscheduled"), QStringLiteral("--data-dir"), data.path()},
                       environment);
        QCOMPARE(none.exitCode, 0);
        QCOMPARE(none.out.trimmed(), QStringLiteral("No schedule for project \"unscheduled\"."));
    }

    // The window offers the days that have a batch; Apply writes and enables the
    // units, the window then shows them as set, and Remove takes them away.
    void windowAppliesAndRemoves() {
        const ScheduleSystem system = systemIn(QStringLiteral("window"), true);
        Project project;
        project.Name = QStringLiteral("weekly");
        // No message stands behind these entries; a batch that is not empty is enough for the
        // window to offer the day.
        project.Days[0].Batch = {QStringLiteral("1<a>local.test")};
        project.Days[2].Batch = {QStringLiteral("1<b>local.test")};
        ProgramState state;
        const QString timer =
            system.unitFolder + u'/' + scheduleUnitName(project.Name) + QStringLiteral(".timer");
        {
            // This window is gone before the second one opens, so the second cannot take the
            // chosen day from it.
            ScheduleWindow window(project, state, system);
            window.show();
            for (int day = 0; day < DayCount; ++day)
                QCOMPARE(
                    find<QCheckBox>(&window, QStringLiteral("scheduleDay%1").arg(day))->isEnabled(),
                    day == 0 || day == 2);
            QVERIFY(!find<QPlainTextEdit>(&window, "crontabText")->isVisible());
            QVERIFY(!find<QPushButton>(&window, "removeButton")->isEnabled());
            find<QCheckBox>(&window, "scheduleDay2")->setChecked(true);
            find<QTimeEdit>(&window, "scheduleTime2")->setTime(QTime(7, 15));
            // The spy must exist before the click. wait() counts only signals that arrive while it
            // runs, so the change has to end from the event loop and not inside click().
            QSignalSpy ended(&window, &ScheduleWindow::changeEnded);
            find<QPushButton>(&window, "applyButton")->click();
            QVERIFY(ended.wait(30000));
            QCOMPARE(ended.first().first().toBool(), true);
            QCOMPARE(find<QLabel>(&window, "scheduleStatus")->text(),
                     QStringLiteral("The schedule is set."));
            QVERIFY(find<QPushButton>(&window, "removeButton")->isEnabled());
        }
        QCOMPARE(readInstalledSchedule(system, project.Name).days,
                 (QList<ScheduledDay>{{2, QTime(7, 15)}}));
        QVERIFY(QFile::exists(timer));
        // The order matters: systemd must reload before it can enable a new timer, and the restart
        // makes a timer that was already running take up new times.
        QCOMPARE(
            callsIn(QStringLiteral("window")),
            (QStringList{"--user daemon-reload", "--user enable --now tarnwell-post-weekly.timer",
                         "--user restart tarnwell-post-weekly.timer"}));

        ScheduleWindow again(project, state, system);
        again.show();
        QVERIFY(find<QCheckBox>(&again, "scheduleDay2")->isChecked());
        QVERIFY(!find<QCheckBox>(&again, "scheduleDay0")->isChecked());
        QCOMPARE(find<QTimeEdit>(&again, "scheduleTime2")->time(), QTime(7, 15));
        QSignalSpy ended(&again, &ScheduleWindow::changeEnded);
        find<QPushButton>(&again, "removeButton")->click();
        QVERIFY(ended.wait(30000));
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(!QFile::exists(timer));
        // The script keeps appending to the same file, so the first three lines, left by Apply,
        // are skipped.
        QCOMPARE(callsIn(QStringLiteral("window")).mid(3),
                 (QStringList{"--user disable --now tarnwell-post-weekly.timer",
                              "--user daemon-reload"}));
        QVERIFY(!find<QCheckBox>(&again, "scheduleDay2")->isChecked());
    }

    // Without a systemd user manager, Apply writes nothing and shows the crontab lines.
    void windowOffersCrontabWithoutSystemd() {
        const ScheduleSystem system = systemIn(QStringLiteral("cron"), false);
        Project project;
        project.Name = QStringLiteral("weekly");
        project.Days[4].Batch = {QStringLiteral("1<a>local.test")};
        ScheduleWindow window(project, ProgramState{}, system);
        window.show();
        auto* crontab = find<QPlainTextEdit>(&window, "crontabText");
        QVERIFY(crontab->isVisible());
        find<QCheckBox>(&window, "scheduleDay4")->setChecked(true);
        find<QTimeEdit>(&window, "scheduleTime4")->setTime(QTime(20, 0));
        // There is no wait here: the crontab text must be in place when click() returns.
        find<QPushButton>(&window, "applyButton")->click();
        // The expected text comes from the same function that crontabLines() checks word by word,
        // so this compares only which day, time and program the window passes on.
        QCOMPARE(
            crontab->toPlainText(),
            scheduleCrontabLines({project.Name, {{4, QTime(20, 0)}}}, PostProgram).join(u'\n'));
        QVERIFY(!QDir(system.unitFolder).exists());
        QVERIFY(callsIn(QStringLiteral("cron")).isEmpty());
    }
};

// Supplies main() with the QApplication that the windows need. The moc file is included below
// because the class is declared in a .cpp file.
QTEST_MAIN(TestSchedule)
#include "tst_schedule.moc"
