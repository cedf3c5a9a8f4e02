// The project's life without windows: start-up, the File menu's commands, the
// shutdown and termination, over a real projects folder.

#include "project/DayIndex.h"
#include "project/ProgramState.h"
#include "project/ProjectFile.h"
#include "project/ProjectLife.h"
#include "project/ProjectView.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// Records what the life asks of the main window and answers its questions from
// prepared lists. A hook may run inside a question, as a signal arriving while
// a dialog is open would.
class FakeView : public ProjectView {
public:
    explicit FakeView(const Project& project)
        : m_project(project) {}

    QStringList calls;
    QList<std::optional<QString>> names; // answers to AskProjectName, in turn
    std::optional<QString> chosen;       // the answer of chooseProject
    QList<FailedExitSaveChoice> choices; // answers after a failed exit save
    QStringList errors;                  // reasons shown to the user
    std::function<void()> duringQuestion;
    bool busy = false;

    void FillDayTabs() override { calls << QStringLiteral("fill"); }
    void selectDay(int day) override { calls << QStringLiteral("day %1").arg(day); }
    void SetStatusText(const QString& text) override { calls << "status " + text; }
    void ShowLoadProgress(const QString& text) override { calls << "progress " + text; }
    void ShowProjectName() override { calls << "name " + m_project.Name; }
    void setBusy(bool on) override { busy = on; }

    std::optional<QString> AskProjectName(const QString& caption) override {
        calls << "ask " + caption;
        if (question())
            return std::nullopt;
        return names.isEmpty() ? std::nullopt : names.takeFirst();
    }
    std::optional<QString> chooseProject() override {
        calls << QStringLiteral("choose");
        return question() ? std::nullopt : chosen;
    }
    FailedExitSaveChoice askAfterFailedExitSave(const QString& reason) override {
        calls << QStringLiteral("failed exit save");
        errors << reason;
        if (question() || choices.isEmpty())
            return FailedExitSaveChoice::KeepWorking;
        return choices.takeFirst();
    }
    void showSaveError(const QString& reason) override {
        calls << QStringLiteral("save error");
        errors << reason;
    }
    void closeDialogs() override { m_closed = true; }

    int count(const QString& call) const { return int(calls.count(call)); }

private:
    // Runs the hook; true when the question was closed meanwhile.
    bool question() {
        m_closed = false;
        if (duringQuestion)
            std::exchange(duringQuestion, nullptr)();
        return m_closed;
    }

    const Project& m_project;
    bool m_closed = false;
};

Project weekProject(const QString& name) {
    Project p;
    p.Name = name;
    p.Config.Host = QStringLiteral("news.example.org");
    p.WorkGroups = {QStringLiteral("alt.test")};
    p.Senders = {QStringLiteral("a@x")};
    p.RecentSubjects[0] = QStringLiteral("Recent");
    p.Days[1].Messages = {{QStringLiteral("alt.test"), QStringLiteral("S1"), QStringLiteral("B1")},
                          {QStringLiteral("alt.test"), QStringLiteral("S2"), QStringLiteral("B2")}};
    p.Days[1].Batch = {QStringLiteral("2<S2>alt.test")};
    return p;
}

const ProgressFn quiet = [](const QString&) {};

} // namespace

class TestProjectLife : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ProgramState m_state;
    Project m_project;
    std::unique_ptr<FakeView> m_view;
    std::unique_ptr<ProjectLife> m_life;

    QString folder() const { return m_state.ProjectsFolder(); }
    QStringList projectFiles() const {
        return QDir(folder()).entryList({QStringLiteral("*.twp")}, QDir::Files, QDir::Name);
    }
    Project fileProject(const QString& name) const {
        Project p;
        p.Name = name;
        if (!LoadProject(p, folder(), quiet).ok)
            qWarning("cannot load %s", qPrintable(name));
        return p;
    }
    void store(const Project& p) { QVERIFY(SaveProject(p, folder(), quiet).ok); }

    // Starts up over the file of "default" as it is, and waits for the end.
    void startUp() {
        m_life->startUp();
        QVERIFY(m_view->busy); // the load runs on a worker
        QTRY_VERIFY(m_life->isIdle());
        QVERIFY(!m_view->busy);
        m_view->calls.clear();
    }
    void waitIdle() { QTRY_VERIFY(m_life->isIdle() || m_life->hasEnded()); }
    void edit() { m_project.Days[3].Messages[0].Subject = QStringLiteral("edited"); }

private slots:
    void init() {
        m_state = ProgramState{};
        m_state.DataDirectory = m_dir.path() + QStringLiteral("/data/");
        QDir(m_state.DataDirectory).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
        m_project = Project{};
        m_view = std::make_unique<FakeView>(m_project);
        m_life = std::make_unique<ProjectLife>(m_project, m_state, *m_view);
    }
    void cleanup() {
        m_life.reset();
        m_view.reset();
    }

    void startUpLoadsDefaultOnAWorker() {
        store(weekProject(QStringLiteral("default")));
        QSignalSpy finished(m_life.get(), &ProjectLife::startUpFinished);
        m_life->startUp();
        QVERIFY(m_view->busy);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_project, weekProject(QStringLiteral("default")));
        QVERIFY(!m_state.ProjectLoading);
        QCOMPARE(m_state.TodayIndex, ComputeTodayIndex());
        QCOMPARE(m_view->calls.first(), QStringLiteral("progress Loading config data..."));
        QVERIFY(m_view->calls.contains(QStringLiteral("progress Loading Sunday's batch...")));
        QCOMPARE(m_view->calls.mid(m_view->calls.size() - 3),
                 QStringList({"fill", "name default", "status Welcome..."}));
        QVERIFY(!m_life->hasChanges());
        m_project.RecentSubjects[5] = QStringLiteral("new");
        QVERIFY(m_life->hasChanges());
    }

    // New and Open keep the edits: a named project is saved as Exit saves it, an
    // unnamed one is offered the dialog with the command in its caption.
    void newProjectSavesFirst_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QStringList>("answers"); // "" cancels
        QTest::addColumn<QString>("savedAs");     // empty: no save
        QTest::newRow("unchanged") << "default" << false << QStringList() << "";
        QTest::newRow("named, edited") << "default" << true << QStringList() << "default";
        QTest::newRow("unnamed, edited, cancel") << "<no name>" << true << QStringList{""} << "";
        QTest::newRow("unnamed, edited, named")
            << "<no name>" << true << QStringList{"later"} << "later";
    }
    void newProjectSavesFirst() {
        QFETCH(QString, name);
        QFETCH(bool, edited);
        QFETCH(QStringList, answers);
        QFETCH(QString, savedAs);
        store(weekProject(QStringLiteral("default")));
        startUp();
        if (name == NoProjectName) {
            m_life->newProject(); // unchanged: nothing asked, nothing saved
            waitIdle();
            QVERIFY(!m_view->calls.join(' ').contains(QStringLiteral("ask")));
            m_project.Days[1] = weekProject({}).Days[1];
        }
        if (edited)
            edit();
        const Project before = m_project;
        for (const QString& answer : answers)
            m_view->names << (answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
        m_view->calls.clear();
        m_life->newProject();
        waitIdle();

        QCOMPARE(m_view->count("ask Save project before New Project?"), int(answers.size()));
        if (!savedAs.isEmpty()) {
            Project expected = before;
            expected.Name = savedAs;
            QCOMPARE(fileProject(savedAs), expected);
        } else if (name != NoProjectName) {
            QCOMPARE(fileProject(name), weekProject(name));
        }
        QCOMPARE(projectFiles().size(), savedAs == QLatin1String("later") ? 2 : 1);
        Project expected = before;
        ResetDays(expected);
        expected.Name = NoProjectName;
        QCOMPARE(m_project, expected); // settings and lists stay, days are empty
        QCOMPARE(m_view->calls.mid(m_view->calls.size() - 4),
                 QStringList({"fill", QStringLiteral("day %1").arg(ComputeTodayIndex()),
                              "name <no name>", "status Started a new project..."}));
        QVERIFY(!m_life->hasChanges());
    }

    void openProjectSavesFirstAndSwapsIn() {
        store(weekProject(QStringLiteral("two")));
        startUp();
        edit();
        const Project edited = m_project;
        m_view->chosen = QStringLiteral("two");
        m_life->openProject();
        waitIdle();
        QCOMPARE(fileProject(QStringLiteral("default")).Days, edited.Days);
        QCOMPARE(m_project, weekProject(QStringLiteral("two")));
        QCOMPARE(m_view->calls.mid(m_view->calls.size() - 4),
                 QStringList({"fill", QStringLiteral("day %1").arg(ComputeTodayIndex()), "name two",
                              "status Project loaded..."}));

        // Cancelled: nothing changes, nothing is saved.
        m_view->chosen.reset();
        m_view->calls.clear();
        edit();
        m_life->openProject();
        waitIdle();
        QCOMPARE(m_view->calls, QStringList{"choose"});
        QCOMPARE(fileProject(QStringLiteral("two")), weekProject(QStringLiteral("two")));
    }

    // A damaged file shows as such, not as "Project loaded...".
    void failedOpenSaysSo() {
        startUp();
        QFile file(folder() + QStringLiteral("bad.twp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x10\0\0\0ab", 6));
        file.close();
        m_view->chosen = QStringLiteral("bad");
        m_life->openProject();
        waitIdle();
        QCOMPARE(m_view->calls.last(), "status " + LoadErrorText);
        QVERIFY(QFile::exists(folder() + QStringLiteral("bad.twp.damaged")));
    }

    void earlyEndingFileIsReported() {
        store(weekProject(QStringLiteral("default")));
        QFile file(folder() + QStringLiteral("default.twp"));
        QVERIFY(file.resize(file.size() - 4));
        m_life->startUp();
        QTRY_VERIFY(m_life->isIdle());
        QCOMPARE(m_view->calls.last(), "status " + IncompleteFileText("default.twp.damaged"));
        QVERIFY(QFile::exists(folder() + QStringLiteral("default.twp.damaged")));
    }

    // Save and Save As report a failure as one: a message with the reason, a
    // status text that says so, and the name the project had.
    void saveCommand_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("answer"); // "" cancels
        QTest::addColumn<QString>("name");   // the name afterwards
        QTest::addColumn<bool>("failed");
        QTest::newRow("save named") << "default" << false << ""
                                    << "default" << false;
        QTest::newRow("save unnamed, cancel") << "" << false << ""
                                              << "<no name>" << false;
        QTest::newRow("save unnamed, <no name>") << "" << false << "<no name>"
                                                 << "<no name>" << false;
        QTest::newRow("save unnamed, named") << "" << false << "week"
                                             << "week" << false;
        QTest::newRow("save unnamed, bad name") << "" << false << "a/b"
                                                << "<no name>" << true;
        QTest::newRow("save as") << "default" << true << "other"
                                 << "other" << false;
        QTest::newRow("save as, cancel") << "default" << true << ""
                                         << "default" << false;
        QTest::newRow("save as, bad name") << "default" << true << "a/b"
                                           << "default" << true;
    }
    void saveCommand() {
        QFETCH(QString, start);
        QFETCH(bool, saveAs);
        QFETCH(QString, answer);
        QFETCH(QString, name);
        QFETCH(bool, failed);
        startUp();
        m_project.Name = start;
        edit();
        if (!answer.isEmpty())
            m_view->names << answer;
        const QStringList before = projectFiles();
        if (saveAs)
            m_life->saveProjectAs();
        else
            m_life->saveProjectCommand();
        waitIdle();

        QCOMPARE(m_project.Name, name);
        QCOMPARE(m_view->count("save error"), failed ? 1 : 0);
        QCOMPARE(m_view->calls.contains(QStringLiteral("status Ok...")), !failed);
        if (failed) {
            QCOMPARE(m_view->calls.last(), "status " + SaveErrorText);
            QVERIFY(!m_view->errors.first().isEmpty());
            QCOMPARE(projectFiles(), before);
            return;
        }
        const bool cancelled = answer.isEmpty() && (saveAs || start.isEmpty());
        if (!cancelled && answer != NoProjectName) {
            QCOMPARE(fileProject(name).Days, m_project.Days);
            QVERIFY(!m_life->hasChanges());
        } else {
            QCOMPARE(projectFiles(), before);
            QVERIFY(m_life->hasChanges());
        }
    }

    // A failed save at exit keeps the program open and offers what to do.
    void failedExitSave_data() {
        QTest::addColumn<FailedExitSaveChoice>("choice");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("keep working") << FailedExitSaveChoice::KeepWorking << false << "";
        QTest::newRow("quit without saving")
            << FailedExitSaveChoice::QuitWithoutSaving << true << "";
        QTest::newRow("try again") << FailedExitSaveChoice::TryAgain << true << "default";
        QTest::newRow("another name")
            << FailedExitSaveChoice::SaveUnderAnotherName << true << "rescue";
    }
    void failedExitSave() {
        QFETCH(FailedExitSaveChoice, choice);
        QFETCH(bool, ends);
        QFETCH(QString, savedAs);
        startUp();
        edit();
        // The projects folder gives way to a file: every save fails until it is back.
        const QString away = m_state.DataDirectory + QStringLiteral("away");
        QVERIFY(QDir().rename(folder(), away));
        QFile blocker(m_state.DataDirectory + QStringLiteral("projects"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_view->choices << choice;
        m_view->names << QStringLiteral("rescue");
        m_view->duringQuestion = [&] {
            if (!savedAs.isEmpty()) {
                QVERIFY(QFile::remove(blocker.fileName()));
                QVERIFY(QDir().rename(away, folder()));
            }
        };
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        m_life->close();
        waitIdle();

        QCOMPARE(m_view->count("failed exit save"), 1);
        QVERIFY(!m_view->errors.first().isEmpty());
        QCOMPARE(ended.count(), ends ? 1 : 0);
        QCOMPARE(m_life->hasEnded(), ends);
        if (!savedAs.isEmpty())
            QCOMPARE(fileProject(savedAs).Days, m_project.Days);
        if (!ends) {
            QCOMPARE(m_view->calls.last(), "status " + SaveErrorText);
            QCOMPARE(m_project.Name, QStringLiteral("default"));
        }
    }

    void closeUnnamed_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("cancel writes nothing") << "" << QStringList{"default.twp"};
        QTest::newRow("named") << "later" << QStringList{"default.twp", "later.twp"};
    }
    void closeUnnamed() {
        QFETCH(QString, answer);
        QFETCH(QStringList, files);
        startUp();
        m_life->newProject();
        waitIdle();
        edit();
        if (!answer.isEmpty())
            m_view->names << answer;
        m_life->close();
        waitIdle();
        QVERIFY(m_life->hasEnded());
        QCOMPARE(m_view->count("ask Save project before exiting?"), 1);
        QCOMPARE(projectFiles(), files);
    }

    // A termination while a question is open closes it, drops the command it
    // belonged to, and saves what the user had.
    void terminationDuringAQuestion_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("question");
        QTest::newRow("exit") << "close"
                              << "ask Save project before exiting?";
        QTest::newRow("save") << "save"
                              << "ask Save project";
        QTest::newRow("new") << "new"
                             << "ask Save project before New Project?";
        QTest::newRow("open") << "open"
                              << "choose";
    }
    void terminationDuringAQuestion() {
        QFETCH(QString, command);
        QFETCH(QString, question);
        startUp();
        m_life->newProject();
        waitIdle();
        edit();
        const Project edited = m_project;
        m_view->names << QStringLiteral("never");
        m_view->chosen = QStringLiteral("default");
        m_view->duringQuestion = [&] { m_life->terminate(); };
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        if (command == QLatin1String("close"))
            m_life->close();
        else if (command == QLatin1String("save"))
            m_life->saveProjectCommand();
        else if (command == QLatin1String("new"))
            m_life->newProject();
        else
            m_life->openProject();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(m_view->calls.contains(question));

        const QStringList saved = QDir(folder()).entryList({QStringLiteral("unsaved-*.twp")});
        QCOMPARE(saved.size(), 1);
        QCOMPARE(fileProject(saved.first().chopped(4)).Days, edited.Days);
        QVERIFY(!projectFiles().contains(QStringLiteral("never.twp")));
        m_life->terminate(); // a second signal changes nothing
        QCOMPARE(ended.count(), 1);
    }

    // Requests that arrive while a save runs wait for it and then run in full;
    // a second termination never skips the save.
    void requestsWaitForTheRunningSave() {
        startUp();
        edit();
        m_life->saveProjectCommand();
        QVERIFY(m_life->isBusy());
        m_life->newProject();
        QVERIFY(!m_life->isIdle());
        waitIdle();
        QCOMPARE(fileProject(QStringLiteral("default")).Days[3].Messages[0].Subject,
                 QStringLiteral("edited"));
        QCOMPARE(m_project.Name, NoProjectName); // New ran after the save

        m_project.Days[5].Messages[0].Body = QStringLiteral("kept at termination");
        m_view->names << QStringLiteral("week"); // the unnamed project is named, then saved
        m_life->saveProjectCommand();
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        m_life->terminate();
        m_life->terminate();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(fileProject(QStringLiteral("week")).Days[5].Messages[0].Body,
                 QStringLiteral("kept at termination"));
    }

    void terminationBeforeStartUpEndsAtOnce() {
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        m_life->terminate();
        QCOMPARE(ended.count(), 1);
        QVERIFY(projectFiles().isEmpty()); // nothing was loaded, nothing is written
    }

    void terminationDuringStartUpWaitsForTheLoad() {
        store(weekProject(QStringLiteral("default")));
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        m_life->startUp();
        QVERIFY(m_life->isBusy());
        m_life->terminate();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(fileProject(QStringLiteral("default")), weekProject(QStringLiteral("default")));
    }
};

QTEST_GUILESS_MAIN(TestProjectLife)
#include "tst_projectlife.moc"
