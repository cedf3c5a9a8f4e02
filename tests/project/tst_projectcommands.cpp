/*
 * Drives the new, save, save as, open and exit commands against real files in a temporary data
 * folder, with a recorder in place of the main window. A command test hands one project by
 * reference to the view and to the commands, runs a command, then compares the project, the files
 * on disk and the recorded calls. A modal dialog blocks the command that opens it, so its answer,
 * or a guard that expects no dialog, is set up before the call. Two further tests open the name
 * and load dialogs directly. The data folder is emptied before each test and data row, so the file
 * lists can be compared exactly.
 */
#include "support/DialogHelper.h"

#include "project/DayIndex.h"
#include "project/ui/LoadProjectDialog.h"
#include "project/ProgramState.h"
#include "project/ui/ProjectCommands.h"
#include "project/ProjectFile.h"
#include "project/ui/ProjectNameDialog.h"
#include "project/ProjectView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using DialogHelper::find;

namespace {

// Records what the commands ask of the main window, in order.
class FakeView : public ProjectView {
public:
    // Keeps a reference, so the project must outlive the view.
    explicit FakeView(const Project& project)
        : m_project(project) {}

    // One entry per call, a short word followed by its argument, as in "day 3" or "name alpha".
    // The tests compare the order as well as the text.
    QStringList calls;
    QWidget window;

    void FillDayTabs() override { calls << QStringLiteral("fill"); }
    void SelectDay(int day) override { calls << QStringLiteral("day %1").arg(day); }
    void SetStatusText(const QString& text) override { calls << "status " + text; }
    void ShowLoadProgress(const QString& text) override { calls << "progress " + text; }
    // The name is read at the moment of the call, so an entry with the new name proves that the
    // command had already changed the project.
    void ShowProjectName() override { calls << "name " + m_project.Name; }
    // Dialogs get a real widget as their parent, though the tests do not show it.
    QWidget* dialogParent() override { return &window; }

private:
    const Project& m_project;
};

// Fails the test if a modal window opens while it lives, and closes that window
// so the test does not hang.
class NoDialogGuard {
public:
    // A modal dialog runs its own event loop, which keeps this timer firing every 20 ms while the
    // command is blocked. The timer is a member, so its connection ends together with the guard
    // that the lambda points to.
    NoDialogGuard() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The guard only notes the title; it is the test that has to check seen() once the
                // command has returned.
                m_seen = modal->windowTitle();
                modal->close();
            }
        });
        m_timer.start(20);
    }
    QString seen() const { return m_seen; }

private:
    QTimer m_timer;
    QString m_seen;
};

// Answers Form12: checks its caption, types text, then presses "Ok" or "Cancel".
void answerNameDialog(const QString& text, bool ok, QString* caption) {
    // This only prepares the answer and returns at once, so it must be called before the command.
    // The lambda copies the pointer, not the string, so the caller's caption has to live until the
    // dialog has closed. The text is typed before "Cancel" too, which shows that a cancelled name
    // is dropped.
    DialogHelper::answerNextModal(QStringLiteral("Form12"), [=](QWidget* dialog) {
        *caption = dialog->windowTitle();
        QTest::keyClicks(find<QLineEdit>(dialog, "Text1"), text);
        find<QPushButton>(dialog, ok ? "Command1" : "Command2")->click();
    });
}

// A file that cannot be opened gives the same empty array as an empty file, so callers check for
// the file's existence separately.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills settings, lists and one day with different values, so that a field lost or swapped on the
// way to disk and back shows up in a comparison. The batch entry points at the second of the three
// messages: number 2, subject S2, group alt.test.
Project projectWithLists() {
    Project p;
    p.Name = QStringLiteral("alpha");
    p.Config.Host = QStringLiteral("news.example.org");
    p.Config.Password = QStringLiteral("secret");
    p.WorkGroups = {QStringLiteral("alt.test")};
    p.Senders = {QStringLiteral("a@x"), QStringLiteral("b@x"), QStringLiteral("c@x")};
    p.Organizations = {QStringLiteral("Org")};
    p.RecentSubjects[0] = QStringLiteral("Recent");
    p.Days[1].Messages = {{QStringLiteral("alt.test"), QStringLiteral("S1"), QStringLiteral("B1")},
                          {QStringLiteral("alt.test"), QStringLiteral("S2"), QStringLiteral("B2")},
                          {QStringLiteral("alt.test"), QStringLiteral("S3"), QStringLiteral("B3")}};
    p.Days[1].Batch = {QStringLiteral("2<S2>alt.test")};
    return p;
}

} // namespace

class TestProjectCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // One state serves all the tests; init() sets its data folder again each time.
    ProgramState m_state;

    // The folder already ends with a slash, so "alpha" gives the path of alpha.twp inside it.
    QString projectFile(const QString& name) const {
        return m_state.ProjectsFolder() + name + ProjectFileExtension;
    }
    // Sorted by name and not filtered by extension, so a stray file of another kind would also
    // fail a comparison.
    QStringList projectFiles() const {
        return QDir(m_state.ProjectsFolder()).entryList(QDir::Files, QDir::Name);
    }

private slots:
    // Qt Test calls this before each test function and each data row. Removing a folder that is
    // not there yet is no error, so the first call works like the later ones.
    void init() {
        m_state.DataDirectory = m_dir.path() + QStringLiteral("/data/");
        QDir(m_state.DataDirectory).removeRecursively();
        QVERIFY(QDir().mkpath(m_state.ProjectsFolder()));
    }

    void nameDialogRules() {
        ProjectNameDialog dialog(QStringLiteral("Save project"));
        dialog.show();
        // Position and keyboard focus are settled only once the window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.objectName(), QStringLiteral("Form12"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save project"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const QRect screen = dialog.screen()->geometry();
        // The center of an odd width or height is rounded, so one pixel of difference is allowed.
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1);
        auto* label = find<QLabel>(&dialog, "Label1");
        auto* text = find<QLineEdit>(&dialog, "Text1");
        auto* ok = find<QPushButton>(&dialog, "Command1");
        QCOMPARE(label->text(), QStringLiteral("Please enter a project name:"));
        QCOMPARE(label->buddy(), text);
        QCOMPARE(find<QLabel>(&dialog, "Label2")->text(),
                 QStringLiteral("By naming the project (default) it will be loaded automatically "
                                "when the program is run."));
        QCOMPARE(ok->text(), QStringLiteral("Ok"));
        QCOMPARE(find<QPushButton>(&dialog, "Command2")->text(), QStringLiteral("Cancel"));
        QVERIFY(text->text().isEmpty());
        QVERIFY(!ok->isEnabled());

        // "Ok" needs at least three characters: "Ab" leaves it off, "AbCd" turns it on, two
        // backspaces turn it off and "AbX" brings it back. Dots are dropped as they are typed.
        QTest::keyClicks(text, QStringLiteral("Ab"));
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(text, QStringLiteral("."));
        // Return and the keypad's Enter are different keys, and neither may close the dialog while
        // the name is too short.
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Enter);
        QCOMPARE(text->text(), QStringLiteral("Ab"));
        QVERIFY(!ok->isEnabled());
        QVERIFY(dialog.isVisible());
        QTest::keyClicks(text, QStringLiteral("C.d"));
        QCOMPARE(text->text(), QStringLiteral("AbCd"));
        QVERIFY(ok->isEnabled());
        QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClick(text, Qt::Key_Backspace);
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(text, QStringLiteral("X"));
        // The field keeps the case as typed; the lowering happens when the name is handed out.
        QCOMPARE(dialog.projectName(), QStringLiteral("abx"));

        // Tab reaches "Ok" and Space presses it.
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Space);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void newProjectKeepsSettingsAndEmptiesDays() {
        Project project = projectWithLists();
        FakeView view(project);
        ProjectCommands commands(project, m_state, view);
        commands.NewProject();

        // The expected project starts from the same lists, so the comparison also proves that the
        // host, senders and other settings were left alone.
        Project expected = projectWithLists();
        ResetDays(expected);
        expected.Name = NoProjectName;
        QCOMPARE(project, expected);
        QVERIFY(!m_state.ProjectLoading);
        // The tabs are filled before today's is selected. The day is computed here as well, so the
        // test holds on every weekday.
        QCOMPARE(view.calls, QStringList({"fill", QStringLiteral("day %1").arg(ComputeTodayIndex()),
                                          "name <no name>", "status Started a new project..."}));
    }

    // Saving an unnamed project asks for a name; what comes back decides the file.
    void saveUnnamedProject_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("saveStatus");
        // The last column is the call expected just before the three closing ones; empty means
        // that no save was reported.
        QTest::newRow("cancel") << "mine" << false << "<no name>" << QStringList() << "";
        QTest::newRow("mixed case") << "My Proj" << true << "my proj" << QStringList{"my proj.twp"}
                                    << "status Saving Sunday's batch...";
        // In lower case this is the very text that marks a project as unnamed, so "Ok" leads to
        // the same end as "Cancel" and no file is written.
        QTest::newRow("<no name> typed")
            << "<No Name>" << true << "<no name>" << QStringList() << "";
        // The dialog accepts the slash and the project takes the name, but the folder "a" does not
        // exist, so the file cannot be made and the error text is shown.
        QTest::newRow("path separator")
            << "a/b" << true << "a/b" << QStringList() << "status " + SaveErrorText;
    }
    void saveUnnamedProject() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        QFETCH(QString, saveStatus);
        Project project = projectWithLists();
        // An empty name counts as unnamed, just as "<no name>" does; the cancel row ends with the
        // latter.
        project.Name.clear();
        FakeView view(project);
        ProjectCommands commands(project, m_state, view);
        QString caption;
        answerNameDialog(typed, ok, &caption);
        commands.SaveProjectCommand();

        QCOMPARE(caption, QStringLiteral("Save project"));
        QCOMPARE(project.Name, name);
        QCOMPARE(projectFiles(), files);
        // Looks at files lying directly in the data folder, above the projects folder, where a
        // save must leave nothing.
        QVERIFY(QDir(m_state.DataDirectory).entryList(QDir::Files).isEmpty());
        QStringList tail{"status Ready", "name " + name, "status Ok..."};
        if (!saveStatus.isEmpty())
            tail.prepend(saveStatus);
        // Compares only the end of the list, since a real save reports many steps first. Where no
        // save was due, the check below demands that these three calls are all there were.
        QCOMPARE(view.calls.mid(view.calls.size() - tail.size()), tail);
        if (saveStatus.isEmpty())
            QCOMPARE(view.calls, tail);
        if (!files.isEmpty()) {
            Project loaded;
            loaded.Name = name;
            // LoadProject() finds the file by the name already set in the project it fills; the
            // empty callback ignores the progress texts.
            QVERIFY(LoadProject(loaded, m_state.ProjectsFolder(), [](const QString&) {}));
            project.Name = name;
            QCOMPARE(loaded, project);
        }
    }

    void saveNamedProjectAsksNothing() {
        Project project = projectWithLists();
        FakeView view(project);
        ProjectCommands commands(project, m_state, view);
        NoDialogGuard guard;
        commands.SaveProjectCommand();
        QVERIFY(guard.seen().isEmpty());
        QCOMPARE(projectFiles(), QStringList{"alpha.twp"});
        QCOMPARE(view.calls.first(), QStringLiteral("status Saving config data..."));
        QCOMPARE(view.calls.mid(view.calls.size() - 3),
                 QStringList({"status Ready", "name alpha", "status Ok..."}));
    }

    void saveAs_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("new name") << true;
        QTest::newRow("cancel") << false;
    }
    void saveAs() {
        QFETCH(bool, ok);
        Project project = projectWithLists();
        FakeView view(project);
        ProjectCommands commands(project, m_state, view);
        QVERIFY(SaveProject(project, m_state.ProjectsFolder(), [](const QString&) {}));
        // The subject is changed in memory only after this copy is taken, so a save that wrote to
        // the old file as well would show as a difference in its bytes.
        const QByteArray alphaBefore = readAll(projectFile("alpha"));
        project.Days[0].Messages[0].Subject = QStringLiteral("changed");

        QString caption;
        answerNameDialog(QStringLiteral("Beta"), ok, &caption);
        commands.SaveProjectAs();

        QCOMPARE(caption, QStringLiteral("Save project as"));
        QCOMPARE(readAll(projectFile("alpha")), alphaBefore);
        if (ok) { // the new file holds the changed project
            QVERIFY(readAll(projectFile("beta")) != alphaBefore);
            Project loaded;
            loaded.Name = QStringLiteral("beta");
            QVERIFY(LoadProject(loaded, m_state.ProjectsFolder(), [](const QString&) {}));
            QCOMPARE(loaded, project);
        }
        QCOMPARE(project.Name, ok ? QStringLiteral("beta") : QStringLiteral("alpha"));
        QCOMPARE(projectFiles(),
                 ok ? QStringList({"alpha.twp", "beta.twp"}) : QStringList{"alpha.twp"});
        // A cancelled dialog ends with the same two calls, but with the old name.
        QCOMPARE(view.calls.mid(view.calls.size() - 2),
                 QStringList({"name " + project.Name, "status Ok..."}));
    }

    void loadDialogListsProjects() {
        // Opening a file for writing creates it empty, so the list must go by names alone. The
        // extension has to match in its case and stand at the very end, which leaves "one" and
        // "Two".
        for (const char* file : {"one.twp", "Two.twp", "notes.txt", "upper.TWP", "one.twp.damaged"})
            QVERIFY(QFile(m_state.ProjectsFolder() + file).open(QIODevice::WriteOnly));
        // A folder with the right extension must not be offered as a project.
        QVERIFY(QDir(m_state.ProjectsFolder()).mkdir("folder.twp"));
        LoadProjectDialog dialog(m_state.ProjectsFolder());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.objectName(), QStringLiteral("Form13"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Load Project"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        auto* list = find<QListWidget>(&dialog, "List1");
        auto* ok = find<QPushButton>(&dialog, "Command1");
        QVERIFY(!list->accessibleName().isEmpty());
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        // Sorting removes the dialog's own order from the comparison. Capitals come before small
        // letters, so "Two" stands first.
        names.sort();
        QCOMPARE(names, QStringList({"Two", "one"}));
        QVERIFY(!ok->isEnabled());
        ok->click(); // disabled: nothing happens
        QVERIFY(dialog.isVisible());

        // By keyboard: the list has the focus first, arrows select an entry.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(ok->isEnabled());
        // Which entry the arrow key reaches depends on the list's order, so only its membership is
        // checked.
        const QString picked = dialog.chosenName();
        QVERIFY(names.contains(picked));
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void openProject() {
        Project stored = projectWithLists();
        // The capital must survive: opening takes the name as the list shows it and does not lower
        // it as the name dialog does.
        stored.Name = QStringLiteral("Two");
        QVERIFY(SaveProject(stored, m_state.ProjectsFolder(), [](const QString&) {}));

        Project project;
        // Something is already in the project, so the comparison below fails if loading adds to
        // the old messages instead of replacing them.
        project.Days[3].Messages = QList<Message>(3, Message{"x", "y", "z"});
        FakeView view(project);
        ProjectCommands commands(project, m_state, view);
        // Starts at -1 to tell a dialog that did not appear from an empty list, which counts 0.
        // Capturing by reference works because OpenProject() returns only after the dialog has
        // closed.
        int listed = -1;
        DialogHelper::answerNextModal(QStringLiteral("Form13"), [&](QWidget* dialog) {
            auto* list = find<QListWidget>(dialog, "List1");
            listed = list->count();
            list->setCurrentRow(0);
            find<QPushButton>(dialog, "Command1")->click();
        });
        commands.OpenProject();
        QCOMPARE(listed, 1);

        QCOMPARE(project, stored);
        QCOMPARE(view.calls.first(), QStringLiteral("progress Loading config data..."));
        QCOMPARE(view.calls.mid(view.calls.size() - 4),
                 QStringList({"fill", QStringLiteral("day %1").arg(ComputeTodayIndex()), "name Two",
                              "status Project loaded..."}));
    }

    void openProjectCancelledOverEmptyFolder() {
        Project project = projectWithLists();
        FakeView view(project);
        ProjectCommands commands(project, m_state, view);
        int listed = -1;
        // Starts as true, so the false checked below can come only from the dialog.
        bool okEnabled = true;
        DialogHelper::answerNextModal(QStringLiteral("Form13"), [&](QWidget* dialog) {
            listed = find<QListWidget>(dialog, "List1")->count();
            okEnabled = find<QPushButton>(dialog, "Command1")->isEnabled();
            find<QPushButton>(dialog, "Command2")->click();
        });
        commands.OpenProject();
        QCOMPARE(listed, 0);
        QVERIFY(!okEnabled);
        QCOMPARE(project, projectWithLists());
        // A cancelled dialog must leave the window untouched too: no tabs filled, no status text.
        QVERIFY(view.calls.isEmpty());
        QVERIFY(projectFiles().isEmpty());
    }

    void saveOnExit_data() {
        QTest::addColumn<QString>("startName");
        QTest::addColumn<QString>("typed"); // empty: the dialog is cancelled
        QTest::addColumn<QStringList>("files");
        // An empty file list also stands for a refused save: saveOnExit() expects the command to
        // return true exactly where a file is listed.
        QTest::newRow("named saves without asking") << "default"
                                                    << "" << QStringList{"default.twp"};
        QTest::newRow("unnamed, cancel") << "<no name>"
                                         << "" << QStringList();
        QTest::newRow("unnamed, name given") << ""
                                             << "Later" << QStringList{"later.twp"};
    }
    void saveOnExit() {
        QFETCH(QString, startName);
        QFETCH(QString, typed);
        QFETCH(QStringList, files);
        Project project = projectWithLists();
        project.Name = startName;
        FakeView view(project);
        ProjectCommands commands(project, m_state, view);
        QString caption;
        // Only one of the two may be active: a guard would close the very dialog that is waiting
        // for its answer. The pointer lets it exist for the named row alone.
        std::unique_ptr<NoDialogGuard> guard;
        if (IsProjectNamed(project))
            guard = std::make_unique<NoDialogGuard>();
        else
            answerNameDialog(typed, !typed.isEmpty(), &caption);

        // With "Cancel" the result is false and nothing is written; a named project, or one given
        // a name, is saved and gives true.
        QCOMPARE(commands.SaveOnExit(), !files.isEmpty());
        QCOMPARE(projectFiles(), files);
        if (guard)
            QVERIFY(guard->seen().isEmpty());
        else
            QCOMPARE(caption, QStringLiteral("Save project before exiting?"));
    }
};

// The dialogs need the QApplication that this main() creates.
QTEST_MAIN(TestProjectCommands)
#include "tst_projectcommands.moc"
