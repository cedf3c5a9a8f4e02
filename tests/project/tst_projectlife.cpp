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
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Records what the life asks of the main window and answers its questions from
// prepared lists, each from the event loop, as a dialog opened with open() does. A
// hook may run while a question is open, as a signal arriving then would.
class FakeView : public ProjectView {
public:
    // The view keeps a reference, not a copy, so ShowProjectName logs the name the project has at
    // that moment. The project must outlive the view.
    explicit FakeView(const Project& project)
        : m_project(project) {}

    // One entry per call, in call order, with its text appended: SetStatusText("Ok...") becomes
    // "status Ok...". The tests compare these strings literally, so changing a prefix here breaks
    // their expectations. Changes of work are not logged.
    QStringList calls;
    // An empty list answers nullopt, which stands for a cancelled dialog.
    QList<std::optional<QString>> names;     // answers to AskProjectName, in turn
    std::optional<QString> chosen;           // the answer of chooseProject
    QList<SaveFirstChoice> saveFirstAnswers; // answers to askSaveFirst; Save when none
    QList<FailedExitSaveChoice> choices;     // answers after a failed exit save
    QStringList errors;                      // reasons shown to the user
    // Runs once, while the next question is open and before it is answered.
    std::function<void()> duringQuestion;
    // Holds just the latest value, so a test can check it at one moment without its changes
    // appearing in calls.
    ProjectWork work = ProjectWork::None;

    void FillDayTabs() override { calls << QStringLiteral("fill"); }
    void selectDay(int day) override { calls << QStringLiteral("day %1").arg(day); }
    void SetStatusText(const QString& text) override { calls << "status " + text; }
    void ShowLoadProgress(const QString& text) override { calls << "progress " + text; }
    void ShowProjectName() override { calls << "name " + m_project.Name; }
    void setProjectWork(ProjectWork now) override { work = now; }

    void AskProjectName(const QString& caption, NameAnswer answer) override {
        calls << "ask " + caption;
        // The answer is picked when the timer fires, not when the question is asked, so the hook
        // can still alter the list. The second function is what the life hears if the dialog is
        // closed from outside.
        open([this, answer] { answer(names.isEmpty() ? std::nullopt : names.takeFirst()); },
             [answer] { answer(std::nullopt); });
    }
    void chooseProject(NameAnswer answer) override {
        calls << QStringLiteral("choose");
        // Unlike the name list, chosen is not used up: it gives the same answer until a test
        // resets it.
        open([this, answer] { answer(chosen); }, [answer] { answer(std::nullopt); });
    }
    void askSaveFirst(const QString& question,
                      std::function<void(SaveFirstChoice)> answer) override {
        calls << "save first " + question;
        open(
            [this, answer] {
                // The two defaults differ on purpose: an unprepared question is answered Save, but
                // one closed by closeDialogs counts as Cancel, so a forced close never agrees to a
                // save.
                answer(saveFirstAnswers.isEmpty() ? SaveFirstChoice::Save
                                                  : saveFirstAnswers.takeFirst());
            },
            [answer] { answer(SaveFirstChoice::Cancel); });
    }
    void askAfterFailedExitSave(const QString& reason,
                                std::function<void(FailedExitSaveChoice)> answer) override {
        calls << QStringLiteral("failed exit save");
        errors << reason;
        open(
            [this, answer] {
                // With no choice left the answer is KeepWorking, so a test that prepared one
                // TryAgain and fails again stops there instead of asking for ever.
                answer(choices.isEmpty() ? FailedExitSaveChoice::KeepWorking : choices.takeFirst());
            },
            [answer] { answer(FailedExitSaveChoice::KeepWorking); });
    }
    void showSaveError(const QString& reason) override {
        calls << QStringLiteral("save error");
        errors << reason;
    }
    void closeDialogs() override {
        calls << QStringLiteral("close dialogs");
        // The callback is taken out before it runs. The empty member tells the pending timer that
        // the question is gone, and a second closeDialogs finds nothing to call.
        if (m_closeOpen)
            std::exchange(m_closeOpen, nullptr)();
    }

    int count(const QString& call) const { return int(calls.count(call)); }

private:
    // The question stays open until the event loop's next turn, when the hook runs;
    // then it is answered, unless the hook closed it.
    void open(std::function<void()> answer, std::function<void()> closed) {
        // A non-empty m_closeOpen means that a question is open; closeDialogs and the timer both
        // go by it.
        m_closeOpen = std::move(closed);
        QTimer::singleShot(0, [this, answer = std::move(answer)] {
            // The hook is moved out before the call, so a further question opened later does not
            // run it again.
            if (duringQuestion)
                std::exchange(duringQuestion, nullptr)();
            if (!m_closeOpen)
                return; // closed meanwhile: its own answer has gone
            // Cleared before the answer is given, because the answer may open the next question at
            // once, as Save leads to asking for a name. Clearing it afterwards would wipe out that
            // new question's callback.
            m_closeOpen = nullptr;
            answer();
        });
    }

    const Project& m_project;
    std::function<void()> m_closeOpen;
};

// Fills settings, lists, messages and a batch with fixed values, so that comparing whole projects
// after a save and load covers several parts of the file. Two calls with the same name give equal
// projects.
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

// Drops the progress texts of the tests' own loads and saves, so that they leave no entries in the
// view's calls.
const ProgressFn quiet = [](const QString&) {};

} // namespace

// The data tables use this enum as a column type, alone and inside a QList, and a QtTest column
// needs a type known to Qt's meta-type system.
Q_DECLARE_METATYPE(SaveFirstChoice)

class TestProjectLife : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The life works on this state, the project and the view by reference. They are declared
    // before it, so they are also destroyed after it.
    ProgramState m_state;
    Project m_project;
    std::unique_ptr<FakeView> m_view;
    std::unique_ptr<ProjectLife> m_life;

    // The tests append file names directly to this path, so it has to end with a separator. It
    // depends on m_state.DataDirectory, which init sets first.
    QString folder() const { return m_state.ProjectsFolder(); }
    // Sorted by name, so the result can be compared with a literal list. The pattern must match
    // the whole name, so "default.twp.damaged" is not counted.
    QStringList projectFiles() const {
        return QDir(folder()).entryList({QStringLiteral("*.twp")}, QDir::Files, QDir::Name);
    }
    // Reads the file into a fresh project, so a comparison tests what reached the disk and not
    // what is in memory. A failed load marks the test as failed but still returns, and the caller
    // carries on with whatever was read.
    Project fileProject(const QString& name) const {
        Project p;
        p.Name = name;
        if (!LoadProject(p, folder(), quiet).ok)
            QTest::qFail(qPrintable(QStringLiteral("cannot load %1").arg(name)), __FILE__,
                         __LINE__);
        return p;
    }
    void store(const Project& p) { QVERIFY(SaveProject(p, folder(), quiet).ok); }

    // Starts up over the file of "default" as it is, and waits for the end.
    void startUp() {
        m_life->startUp();
        QCOMPARE(m_view->work, ProjectWork::Loading); // the load runs on a worker
        // QTRY_VERIFY runs the event loop while it polls, which lets the worker's result and the
        // timers arrive.
        QTRY_VERIFY(m_life->isIdle());
        QCOMPARE(m_view->work, ProjectWork::None);
        // Start-up's own calls are dropped, so later checks on calls see just those of the command
        // under test. Tests of start-up itself call m_life->startUp() directly for this reason.
        m_view->calls.clear();
    }
    // A closing command may finish by ending the life instead of returning to idle, so either
    // state stops the wait.
    void waitIdle() { QTRY_VERIFY(m_life->isIdle() || m_life->hasEnded()); }
    // Writes straight into the project without telling the life, so hasChanges has to notice it
    // from the content. Day 3 is a day weekProject leaves alone, which keeps the edit apart from
    // the stored messages.
    void edit() { m_project.Days[3].Messages[0].Subject = QStringLiteral("edited"); }

private slots:
    // QtTest runs this before each test function and each data row. The temporary directory lasts
    // for the whole run, so the data folder is emptied here to keep files of one row out of the
    // next.
    void init() {
        m_state = ProgramState{};
        m_state.DataDirectory = m_dir.path() + QStringLiteral("/data/");
        QDir(m_state.DataDirectory).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
        m_project = Project{};
        // The view comes first because the life is constructed with a reference to it.
        m_view = std::make_unique<FakeView>(m_project);
        m_life = std::make_unique<ProjectLife>(m_project, m_state, *m_view);
    }
    // Reverse order of init: the life goes while the view it refers to still exists. QtTest calls
    // this after a failed test too.
    void cleanup() {
        m_life.reset();
        m_view.reset();
    }

    void startUpLoadsDefaultOnAWorker() {
        store(weekProject(QStringLiteral("default")));
        // A spy records only what is emitted after its creation, so it has to be in place before
        // startUp.
        QSignalSpy finished(m_life.get(), &ProjectLife::startUpFinished);
        m_life->startUp();
        QCOMPARE(m_view->work, ProjectWork::Loading);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_project, weekProject(QStringLiteral("default")));
        QVERIFY(!m_state.ProjectLoading);
        QCOMPARE(m_state.TodayIndex, ComputeTodayIndex());
        // Pins the first call, one progress text in the middle and the last three calls; other
        // progress texts may come between without breaking the test.
        QCOMPARE(m_view->calls.first(), QStringLiteral("progress Loading config data..."));
        QVERIFY(m_view->calls.contains(QStringLiteral("progress Loading Sunday's batch...")));
        QCOMPARE(m_view->calls.mid(m_view->calls.size() - 3),
                 QStringList({"fill", "name default", "status Welcome..."}));
        QVERIFY(!m_life->hasChanges());
        // Changes a list entry and not a day, to show that hasChanges looks beyond the messages.
        m_project.RecentSubjects[5] = QStringLiteral("new");
        QVERIFY(m_life->hasChanges());
    }

    // New and Open keep the edits: a named project is saved as Exit saves it; an
    // unnamed one is asked "Save project before New Project?": Save asks for a name,
    // Discard goes on without saving, Cancel (or Escape) stops the command.
    void newProjectSavesFirst_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QList<SaveFirstChoice>>("choice"); // the answer to the question, if asked
        QTest::addColumn<QString>("typed");                 // the name typed after Save
        QTest::addColumn<bool>("goesOn");                   // the new project starts
        QTest::addColumn<QString>("savedAs");               // empty: no save
        QTest::newRow("unchanged")
            << "default" << false << QList<SaveFirstChoice>{} << "" << true << "";
        QTest::newRow("named, edited")
            << "default" << true << QList<SaveFirstChoice>{} << "" << true << "default";
        QTest::newRow("unnamed, edited, cancel")
            << "<no name>" << true << QList<SaveFirstChoice>{SaveFirstChoice::Cancel} << "" << false
            << "";
        QTest::newRow("unnamed, edited, discard")
            << "<no name>" << true << QList<SaveFirstChoice>{SaveFirstChoice::Discard} << "" << true
            << "";
        QTest::newRow("unnamed, edited, save, no name")
            << "<no name>" << true << QList<SaveFirstChoice>{SaveFirstChoice::Save} << "" << false
            << "";
        QTest::newRow("unnamed, edited, save, named")
            << "<no name>" << true << QList<SaveFirstChoice>{SaveFirstChoice::Save} << "later"
            << true << "later";
    }
    void newProjectSavesFirst() {
        QFETCH(QString, name);
        QFETCH(bool, edited);
        QFETCH(QList<SaveFirstChoice>, choice);
        QFETCH(QString, typed);
        QFETCH(bool, goesOn);
        QFETCH(QString, savedAs);
        store(weekProject(QStringLiteral("default")));
        startUp();
        // Start-up gives a project named "default", so the unnamed rows reach their state through
        // a first New. Day 1 is then filled again, so that there is content for the second New to
        // keep or drop.
        if (name == NoProjectName) {
            m_life->newProject(); // unchanged: nothing asked, nothing saved
            waitIdle();
            QVERIFY(!m_view->calls.join(' ').contains(QStringLiteral("ask")));
            m_project.Days[1] = weekProject({}).Days[1];
        }
        if (edited)
            edit();
        // Taken after the edit: the saved file, the project left by a cancel and the settings
        // carried into the new project are all derived from it.
        const Project before = m_project;
        m_view->saveFirstAnswers = choice;
        if (!typed.isEmpty())
            m_view->names << typed;
        m_view->calls.clear();
        m_life->newProject();
        waitIdle();

        // The number of prepared answers is also the number of questions expected: 0 for the
        // unchanged and named rows, 1 for the unnamed ones.
        QCOMPARE(m_view->count("save first Save project before New Project?"), int(choice.size()));
        // An empty list falls back to Cancel and so expects no name question. Both Save rows
        // expect one, including the row where no name is typed: there the question is asked and
        // cancelled.
        QCOMPARE(m_view->count("ask Save project"),
                 choice.value(0, SaveFirstChoice::Cancel) == SaveFirstChoice::Save ? 1 : 0);
        if (!savedAs.isEmpty()) {
            Project expected = before;
            expected.Name = savedAs;
            QCOMPARE(fileProject(savedAs), expected);
        } else if (name != NoProjectName) {
            // Not saved, so the file must still equal what the test stored at the beginning.
            QCOMPARE(fileProject(name), weekProject(name));
        }
        // "default.twp" is stored in every row; only the row that saves as "later" adds a second
        // file.
        QCOMPARE(projectFiles().size(), savedAs == QLatin1String("later") ? 2 : 1);
        if (!goesOn) {
            QCOMPARE(m_project, before); // the edits stay in the window
            QVERIFY(m_life->hasChanges());
            return;
        }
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
        // The edits must have reached the old project's file even though the window now holds
        // "two".
        QCOMPARE(fileProject(QStringLiteral("default")).Days, edited.Days);
        QCOMPARE(m_project, weekProject(QStringLiteral("two")));
        QCOMPARE(m_view->calls.mid(m_view->calls.size() - 4),
                 QStringList({"fill", QStringLiteral("day %1").arg(ComputeTodayIndex()), "name two",
                              "status Project loaded..."}));

        // Cancelled: nothing changes, nothing is saved.
        m_view->chosen.reset();
        // Cleared because the next comparison is with the whole list, not its tail.
        m_view->calls.clear();
        edit();
        m_life->openProject();
        waitIdle();
        // Although the project is edited, choosing is the only call: the user picks a project
        // before any question about saving, so a cancel here leaves everything as it was.
        QCOMPARE(m_view->calls, QStringList{"choose"});
        QCOMPARE(fileProject(QStringLiteral("two")), weekProject(QStringLiteral("two")));
    }

    // A damaged file shows as such, not as "Project loaded...".
    void failedOpenSaysSo() {
        startUp();
        QFile file(folder() + QStringLiteral("bad.twp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given explicitly because the data contains zero bytes; without it the
        // array would end at the first one and hold a single byte.
        file.write(QByteArray("\x10\0\0\0ab", 6));
        file.close();
        m_view->chosen = QStringLiteral("bad");
        m_life->openProject();
        waitIdle();
        QCOMPARE(m_view->calls.last(), "status " + LoadErrorText);
        // The unreadable file is kept under a longer name, so its content is not lost.
        QVERIFY(QFile::exists(folder() + QStringLiteral("bad.twp.damaged")));
    }

    void earlyEndingFileIsReported() {
        store(weekProject(QStringLiteral("default")));
        QFile file(folder() + QStringLiteral("default.twp"));
        // Cuts the last four bytes off a valid file, so the beginning can still be read but the
        // end is missing.
        QVERIFY(file.resize(file.size() - 4));
        m_life->startUp();
        QTRY_VERIFY(m_life->isIdle());
        // The status text names the copy set aside, so the user can find it.
        QCOMPARE(m_view->calls.last(), "status " + IncompleteFileText("default.twp.damaged"));
        QVERIFY(QFile::exists(folder() + QStringLiteral("default.twp.damaged")));
    }

    // Save and Save As report a failure as one: a message with the reason, a
    // status text that says so, and the name the project had.
    void saveCommand_data() {
        // An empty start name counts as unnamed too. After a cancelled or refused save the rows
        // expect the placeholder "<no name>", not the empty string.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("answer"); // "" cancels
        QTest::addColumn<QString>("name");   // the name afterwards
        QTest::addColumn<bool>("failed");
        QTest::newRow("save named") << "default" << false << ""
                                    << "default" << false;
        QTest::newRow("save unnamed, cancel") << "" << false << ""
                                              << "<no name>" << false;
        // Typing the placeholder itself is no name: nothing is written, yet it is not reported as
        // an error.
        QTest::newRow("save unnamed, <no name>") << "" << false << "<no name>"
                                                 << "<no name>" << false;
        QTest::newRow("save unnamed, named") << "" << false << "week"
                                             << "week" << false;
        // A name with a path separator must be refused, and the project keeps the name it had
        // before the attempt.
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
        // The cancelled rows expect "Ok..." as well; only a real failure withholds it.
        QCOMPARE(m_view->calls.contains(QStringLiteral("status Ok...")), !failed);
        if (failed) {
            QCOMPARE(m_view->calls.last(), "status " + SaveErrorText);
            QVERIFY(!m_view->errors.first().isEmpty());
            QCOMPARE(projectFiles(), before);
            return;
        }
        // An empty answer means a cancel only if a name was asked for. "save named" has an empty
        // answer, but with start "default" and saveAs false no name is needed, so it counts as
        // saved; "save as, cancel" has saveAs true and counts as cancelled.
        const bool cancelled = answer.isEmpty() && (saveAs || start.isEmpty());
        if (!cancelled && answer != NoProjectName) {
            QCOMPARE(fileProject(name).Days, m_project.Days);
            QVERIFY(!m_life->hasChanges());
        } else {
            // Without a save the folder is unchanged and the edit still counts as a change.
            QCOMPARE(projectFiles(), before);
            QVERIFY(m_life->hasChanges());
        }
    }

    // A failed save at exit keeps the program open and offers what to do.
    void failedExitSave_data() {
        QTest::addColumn<FailedExitSaveChoice>("choice");
        QTest::addColumn<bool>("ends");
        // Empty also means that the folder is never put back, so saving stays impossible in that
        // row.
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
        // An ordinary file now occupies the folder's name, so a save cannot simply create the
        // folder again.
        QFile blocker(m_state.DataDirectory + QStringLiteral("projects"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_view->choices << choice;
        // Prepared in every row, but needed only where another name is asked for.
        m_view->names << QStringLiteral("rescue");
        // Puts the folder back while the question is open, after the first save has failed and
        // before the answer starts the next. The blocking file has to go first, since it holds the
        // name the folder returns to.
        m_view->duringQuestion = [&] {
            if (!savedAs.isEmpty()) {
                QVERIFY(QFile::remove(blocker.fileName()));
                QVERIFY(QDir().rename(away, folder()));
            }
        };
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        m_life->close();
        waitIdle();

        // Exactly one question: a retry that failed again would have asked a second time.
        QCOMPARE(m_view->count("failed exit save"), 1);
        QVERIFY(!m_view->errors.first().isEmpty());
        QCOMPARE(ended.count(), ends ? 1 : 0);
        QCOMPARE(m_life->hasEnded(), ends);
        if (!savedAs.isEmpty())
            QCOMPARE(fileProject(savedAs).Days, m_project.Days);
        // After KeepWorking the status still says that the save failed, and the project keeps its
        // name.
        if (!ends) {
            QCOMPARE(m_view->calls.last(), "status " + SaveErrorText);
            QCOMPARE(m_project.Name, QStringLiteral("default"));
        }
    }

    // Exit with an unnamed, edited project asks "Save project before exiting?":
    // Save asks for a name and saves, Discard ends without saving, Cancel stays.
    void closeUnnamed_data() {
        QTest::addColumn<SaveFirstChoice>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ends");
        // "default.twp" appears in every row although this test does not store it: it exists by
        // the time the project has been made unnamed.
        QTest::addColumn<QStringList>("files");
        QTest::newRow("discard writes nothing")
            << SaveFirstChoice::Discard << "" << true << QStringList{"default.twp"};
        QTest::newRow("cancel stays")
            << SaveFirstChoice::Cancel << "" << false << QStringList{"default.twp"};
        QTest::newRow("save, named")
            << SaveFirstChoice::Save << "later" << true << QStringList{"default.twp", "later.twp"};
        QTest::newRow("save, no name stays")
            << SaveFirstChoice::Save << "" << false << QStringList{"default.twp"};
    }
    void closeUnnamed() {
        QFETCH(SaveFirstChoice, choice);
        QFETCH(QString, typed);
        QFETCH(bool, ends);
        QFETCH(QStringList, files);
        startUp();
        // New turns the started "default" project into an unnamed one; only the edit after it
        // makes Exit ask.
        m_life->newProject();
        waitIdle();
        edit();
        m_view->saveFirstAnswers << choice;
        if (!typed.isEmpty())
            m_view->names << typed;
        m_life->close();
        waitIdle();
        QCOMPARE(m_life->hasEnded(), ends);
        QCOMPARE(m_view->count("save first Save project before exiting?"), 1);
        QCOMPARE(projectFiles(), files);
    }

    // A termination while a question is open closes it, drops the command it
    // belonged to, and saves what the user had.
    void terminationDuringAQuestion_data() {
        QTest::addColumn<QString>("command");
        // The exact entry in calls that proves the question was open when the termination came.
        QTest::addColumn<QString>("question");
        QTest::newRow("exit") << "close"
                              << "save first Save project before exiting?";
        QTest::newRow("save") << "save"
                              << "ask Save project";
        QTest::newRow("new") << "new"
                             << "save first Save project before New Project?";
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
        // These answers would let the command finish if it were wrongly continued: a file
        // "never.twp" would then give it away.
        m_view->names << QStringLiteral("never");
        m_view->saveFirstAnswers << SaveFirstChoice::Save;
        m_view->chosen = QStringLiteral("default");
        // Runs in the event loop's turn in which the question is still open, just before its
        // prepared answer would be given.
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
        // chopped(4) removes ".twp", because the load takes a project name and not a file name.
        // Only the days are compared, since the project was saved under a different name.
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
        // Called without returning to the event loop in between, so the save cannot have been
        // completed and reported yet.
        m_life->newProject(); // asked while the save is still to run
        QVERIFY(!m_life->isIdle());
        waitIdle();
        // New empties the days, so finding the edit in the file shows that the save took the
        // project as it was before New.
        QCOMPARE(fileProject(QStringLiteral("default")).Days[3].Messages[0].Subject,
                 QStringLiteral("edited"));
        QCOMPARE(m_project.Name, NoProjectName); // New ran after the save

        // Edits the unnamed project that New left, so the termination has something to keep.
        m_project.Days[5].Messages[0].Body = QStringLiteral("kept at termination");
        // A Save still waiting to run would ask a name; the shutdown asks nothing and
        // keeps the unnamed project under a dated name instead.
        m_view->names << QStringLiteral("week");
        m_life->saveProjectCommand();
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        m_life->terminate();
        // Both calls come in the same turn of the event loop, before the first can have finished
        // its save; ended must still be emitted just once.
        m_life->terminate();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(!projectFiles().contains(QStringLiteral("week.twp")));
        const QStringList saved = QDir(folder()).entryList({QStringLiteral("unsaved-*.twp")});
        QCOMPARE(saved.size(), 1);
        QCOMPARE(fileProject(saved.first().chopped(4)).Days[5].Messages[0].Body,
                 QStringLiteral("kept at termination"));
    }

    void terminationBeforeStartUpEndsAtOnce() {
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        // The count is checked without waiting, so ended has to be emitted inside terminate itself
        // when there is no work to wait for.
        m_life->terminate();
        QCOMPARE(ended.count(), 1);
        QVERIFY(projectFiles().isEmpty()); // nothing was loaded, nothing is written
    }

    void terminationDuringStartUpWaitsForTheLoad() {
        store(weekProject(QStringLiteral("default")));
        QSignalSpy ended(m_life.get(), &ProjectLife::ended);
        m_life->startUp();
        // Makes sure the load is still under way; otherwise the test would not cover a termination
        // during it.
        QVERIFY(m_life->isBusy());
        m_life->terminate();
        QTRY_COMPARE(ended.count(), 1);
        // The stored project must come through intact: ending in the middle of a load must not
        // write a half-filled project over the file.
        QCOMPARE(fileProject(QStringLiteral("default")), weekProject(QStringLiteral("default")));
    }
};

// Creates a QCoreApplication, which supplies the event loop for timers and worker results without
// needing a display. The moc output is included below because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestProjectLife)
#include "tst_projectlife.moc"
