// The main window offscreen: start-up against a real data folder, the first tick,
// the keyboard order, and every way of shutting down.

#include "app/ui/CapsLockState.h"
#include "app/ui/MainWindow.h"
#include "common/TerminationWatcher.h"
#include "editor/ui/DayTab.h"
#include "extras/ui/UuePaste.h"
#include "project/DayIndex.h"
#include "project/ProjectFile.h"
#include "support/DialogHelper.h"
#include "support/KeyboardChecks.h"
#include "support/MainWindowStart.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>

#include <csignal>
#include <memory>

using DialogHelper::find;

namespace {

// Types each character as a key press carrying it, as a keyboard layout does.
void typeText(QWidget* box, const QString& text) {
    // The key code is 0, so the text carried by the event is all the box can go by. That lets the
    // tests type characters such as U+0436 without naming a key for them. sendEvent() delivers at
    // once and takes no ownership, so both events can live on the stack and one character is dealt
    // with before the next.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// Swallows and counts key presses that reach a box once the project's life is no
// longer busy.
class KeyCounter : public QObject {
public:
    // Keeps references to the life and the counter, so both must outlive this object. Qt drops the
    // filter by itself when this object is destroyed.
    KeyCounter(const ProjectLife& life, int& count, QObject* watched)
        : m_life(life)
        , m_count(count) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Presses during the busy time are passed on untouched. If the window let one through to
        // the box, the text would change and the test would see it.
        if (event->type() != QEvent::KeyPress || m_life.isBusy())
            return false;
        ++m_count;
        // True ends the delivery here, so the box never sees the key that was counted.
        return true;
    }

private:
    const ProjectLife& m_life;
    int& m_count;
};

// A file that cannot be opened gives the same empty array as a file with nothing in it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Shared set-up for the window tests. The window works on the project and state held here, so
// tests can change them behind its back and read its edits from them. Members are destroyed in
// reverse order, which makes the window go before the two objects it uses.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // Ends in a slash, as projects() and the tests append names to it directly.
    QString dataFolder;
    // Numbers the data folders data1, data2 and so on, so that no test or data row finds files
    // left by an earlier one.
    int run = 0;
    Project project;
    ProgramState state;
    std::unique_ptr<MainWindow> window;

    // Just builds the path. The folder exists once the window has started up or a test has made
    // it.
    QString projects() const { return dataFolder + QStringLiteral("projects/"); }
    QTabWidget* tabs() { return find<QTabWidget>(window.get(), QStringLiteral("SSTab1")); }
    DayTab* day(int d) { return window->dayTab(d); }

    void startUp() {
        window = MainWindowStart::startedUp(project, state);
        QVERIFY(window);
        QVERIFY(window->life().isIdle());
    }

    // Waits until the project's life has ended and the window has gone.
    void waitForEnd() {
        // The end comes through the event loop, so this has to keep the loop turning while it
        // waits. The window object itself stays alive afterwards and can still be asked about its
        // state.
        QTRY_VERIFY(window->life().hasEnded());
        QVERIFY(!window->isVisible());
    }

    // Reads into a project of its own, so that a comparison with the member project sets the file
    // against memory and not memory against itself.
    Project loadFile(const QString& name) {
        Project loaded;
        loaded.Name = name;
        const bool ok = LoadProject(loaded, projects(), [](const QString&) {}).ok;
        // QVERIFY holds a bare return, which does not compile in a function that returns a value.
        // qFail() records the failure and lets the function go on to return what it has.
        if (!ok)
            QTest::qFail(qPrintable(QStringLiteral("could not load %1").arg(name)), __FILE__,
                         __LINE__);
        return loaded;
    }

    // Callers have just started up or saved, so no question about unsaved edits opens in between.
    // The command may finish later than trigger() returns, hence the wait.
    void newProject() {
        window->findChild<QAction*>(QStringLiteral("newproject"))->trigger();
        QTRY_VERIFY(window->life().isIdle());
    }

private slots:
    // Runs once, before the first init(), so the private home is in place before a setting is
    // written.
    void initTestCase() {
        QVERIFY(home.isValid());
        MainWindowStart::usePrivateHome(home);
    }

    void init() {
        // A fresh data folder each time, named by the setting and not yet there.
        dataFolder = home.path() + QStringLiteral("/data%1/").arg(++run);
        MainWindowStart::setDataFolder(dataFolder);
        // Guards the user's own settings: if the settings file lay outside the temporary home, the
        // tests would write to the real one.
        QVERIFY(QSettings(QStringLiteral("TWL"), QStringLiteral("TWL"))
                    .fileName()
                    .startsWith(home.path()));
        // cleanup() has already destroyed the last window, so nothing still refers to the old
        // contents.
        project = Project{};
        state = ProgramState{};
    }

    // Runs after a failed test too, so a window never lives on into the init() that replaces its
    // project and state.
    void cleanup() { window.reset(); }

    void startUpWithAnEmptyDataFolder() {
        startUp();
        QCOMPARE(state.DataDirectory, dataFolder);
        QVERIFY(QFileInfo(projects()).isDir());
        // The load creates the missing file of "default" as an empty file.
        QVERIFY(QFileInfo::exists(projects() + QStringLiteral("default.twp")));
        QCOMPARE(QFileInfo(projects() + QStringLiteral("default.twp")).size(), 0);
        QCOMPARE(window->panelText(2), QStringLiteral(" Project=default "));
        QCOMPARE(window->panelText(1), QStringLiteral("Welcome..."));
        QCOMPARE(window->panelText(4),
                 QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        QVERIFY(!window->panelText(5).isEmpty());
        // windowTitle() returns the raw text, in which [*] is Qt's place for the modified mark.
        // The placeholder is there whether or not the mark is shown.
        QCOMPARE(window->windowTitle(), QStringLiteral("default[*] \u2014 Tarnwell"));
        QCOMPARE(tabs()->count(), 7);
        for (int d = 0; d < DayCount; ++d) {
            QCOMPARE(tabs()->tabText(d),
                     QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}).at(d));
            QCOMPARE(project.Days[d], DaySlot{});
            // The scroll bar counts messages from 0 and the label from 1. A new day has one
            // message, which gives a maximum of 0 and the text "Message:1".
            QCOMPARE(day(d)->scrollBar()->maximum(), 0);
            QCOMPARE(find<QLabel>(day(d), QStringLiteral("Label4"))->text(),
                     QStringLiteral("Message:1"));
        }
        QVERIFY(!state.ProjectLoading);
        // The splash goes through the event loop, so its absence has to be waited for.
        QTRY_VERIFY(!window->findChild<QWidget*>(QStringLiteral("title"))); // the splash is gone
        QVERIFY(find<QWidget>(window.get(), QStringLiteral("ProgressBar1"))->isHidden());
    }

    void startUpShowsTheDefaultProjectAsSaved() {
        Project saved;
        saved.Days[3].Messages = {Message{"alt.test", "one", "a\r\nb"}, Message{"g", "two", "c"}};
        // Neither entry matches a message as it stands: the first has an outdated subject and the
        // second has no structure at all. Start-up must keep both as they are and still list them,
        // which gives the two rows checked below.
        saved.Days[3].Batch = {QStringLiteral("2<stale subject>g"), QStringLiteral("junk")};
        // The window has not run yet, so the folder must be made here before the save can write
        // into it.
        QDir().mkpath(projects());
        QVERIFY(SaveProject(saved, projects(), [](const QString&) {}).ok);
        startUp();
        QCOMPARE(project.Days, saved.Days); // filling the tabs stored nothing
        QCOMPARE(day(3)->subjectBox()->text(), QStringLiteral("one"));
        // The project keeps lines ending in CR LF, while the text box works with a plain LF, so
        // "a\r\nb" is shown as "a\nb".
        QCOMPARE(day(3)->bodyBox()->toPlainText(), QStringLiteral("a\nb"));
        // Two messages at positions 0 and 1.
        QCOMPARE(day(3)->scrollBar()->maximum(), 1);
        QCOMPARE(find<QListView>(day(3), QStringLiteral("List1"))->model()->rowCount(), 2);
    }

    // The title names the project and marks unsaved changes; a save clears the mark.
    void titleShowsTheProjectAndUnsavedChanges() {
        startUp();
        QCOMPARE(window->windowTitle(), QStringLiteral("default[*] \u2014 Tarnwell"));
        // Refreshing the buttons is not an edit, so it must leave the mark off.
        window->UpdateDayButtons();
        QVERIFY(!window->isWindowModified());
        day(0)->subjectBox()->setText(QStringLiteral("changed"));
        // The mark may follow the edit with a delay, so it is waited for.
        QTRY_VERIFY(window->isWindowModified());
        window->findChild<QAction*>(QStringLiteral("saveproject"))->trigger();
        QTRY_VERIFY(window->life().isIdle());
        QTRY_VERIFY(!window->isWindowModified());
        newProject();
        // A project without a name leaves just the program's name, with the place for the mark
        // behind it.
        QCOMPARE(window->windowTitle(), QStringLiteral("Tarnwell[*]"));
    }

    void startUpStopsWhenTheDataFolderCannotBeMade() {
        // A plain file stands where a parent folder is needed. Making a folder below it fails
        // whatever rights the user has, which a write-protected folder would not ensure.
        QFile blocker(home.path() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSettings(QStringLiteral("TWL"), QStringLiteral("TWL"))
            .setValue(QStringLiteral("data/path"), blocker.fileName() + QStringLiteral("/data/"));
        QString text;
        // Set up before startUp(), because the message box has to find its answer waiting when it
        // opens.
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
        // Built directly, as the startUp() helper demands a window that has started successfully.
        window = std::make_unique<MainWindow>(project, state);
        QSignalSpy failed(window.get(), &MainWindow::startUpFailed);
        // The failure is returned at once, but the signal comes later through the event loop. The
        // spy is therefore connected first and its count polled.
        QVERIFY(!window->startUp());
        QTRY_COMPARE(failed.count(), 1); // once its message has been read
        QVERIFY2(text.contains(blocker.fileName()), qPrintable(text));
    }

    // "projects" is found and made under exactly that name; a folder that
    // cannot be used stops start-up with a message box.
    void projectsFolderIsSpelledExactly() {
        // A folder that differs only in case is already there. It must not be taken for the right
        // one: the checks look for "projects" and for the default file inside it.
        QVERIFY(QDir().mkpath(dataFolder + QStringLiteral("Projects")));
        startUp();
        QVERIFY(QFileInfo(projects()).isDir());
        QVERIFY(QFileInfo::exists(projects() + QStringLiteral("default.twp")));
        QCOMPARE(window->panelText(1), QStringLiteral("Welcome..."));
    }

    void startUpStopsWhenProjectsIsAFile() {
        QVERIFY(QDir().mkpath(dataFolder));
        // The name is taken by a file, so the folder can be neither used nor created.
        QFile file(dataFolder + QStringLiteral("projects"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString text;
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
        window = std::make_unique<MainWindow>(project, state);
        QSignalSpy failed(window.get(), &MainWindow::startUpFailed);
        QVERIFY(!window->startUp());
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY2(text.contains(file.fileName()), qPrintable(text));
    }

    void firstTickSelectsTodayAndSetsTheButtons() {
        startUp();
        QCOMPARE(state.TodayIndex, ComputeTodayIndex());
        // Moves "today" three days on, wrapping at the week's end: with 5 for today this gives (5
        // + 3) % 7 = 1. The tab change can then come from the tick alone and not from what
        // start-up selected.
        state.TodayIndex = (ComputeTodayIndex() + 3) % DayCount; // a day that is not shown yet
        project.Days[state.TodayIndex].Messages.append(Message{});
        // The message was added straight to the project, so the tab must be filled again to know
        // of it.
        day(state.TodayIndex)->fill();
        QTRY_COMPARE(tabs()->currentIndex(), state.TodayIndex);
        DayTab* today = day(state.TodayIndex);
        QTRY_VERIFY(find<QPushButton>(today, QStringLiteral("Command1"))->isEnabled());
        QVERIFY(!find<QPushButton>(today, QStringLiteral("Command7"))->isEnabled());
        // Later ticks keep today's choice out of the user's way.
        tabs()->setCurrentIndex((state.TodayIndex + 1) % DayCount);
        // Created after the tab was changed, so it counts just the ticks that could undo the
        // change. Waiting for two leaves at least one complete tick behind the check.
        QSignalSpy ticks(find<QTimer>(window.get(), QStringLiteral("Timer1")), &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 2);
        QCOMPARE(tabs()->currentIndex(), (state.TodayIndex + 1) % DayCount);
    }

    void tabSwitchRemembersTheSubjectLeft() {
        startUp();
        // Leaves from a known tab, as start-up may have selected another. No event loop turns
        // between here and the check, so a tick cannot change the tab midway.
        tabs()->setCurrentIndex(0);
        day(0)->subjectBox()->setText(QStringLiteral("Monday's subject"));
        tabs()->setCurrentIndex(1);
        QCOMPARE(project.RecentSubjects[0], QStringLiteral("Monday's subject"));
    }

    void keyboardOrderOfTheActiveTab() {
        startUp();
        const int d = 2;
        // Tab skips disabled controls, so the day needs enough content to enable all the stops
        // listed below: two messages to scroll between and a batch entry to select.
        project.Days[d].Messages = {Message{"g", "s", "b"}, Message{"g", "t", "c"}};
        project.Days[d].Batch = {QStringLiteral("1<s>g")};
        window->FillDayTabs();
        // Set before the first tick is awaited, so that the tick settles on this tab and does not
        // move the focus away during the walk.
        state.TodayIndex = d;
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(tabs()->currentIndex(), d);
        auto* list = find<QListView>(day(d), QStringLiteral("List1"));
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        // The selection was made from code, so the buttons are brought up to date before the walk
        // starts.
        window->UpdateDayButtons();

        // Reading order: the message, the commands on it, the batch, the toolbar.
        const QStringList expected{
            "Text1",     "Command9",  "Text2",     "Command10",       "RichTextBox1", "HScroll1",
            "Command7",  "Command4",  "Command1",  "Command8",        "Command2",     "List1",
            "Command5",  "Command6",  "Command3",  "Command11",       "Command12",    "Command13",
            "Command14", "Command15", "Command16", "pasteYencButton", "Command17",    "Command18",
            "Command19", "Text1"};
        day(d)->newsgroupsBox()->setFocus();
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            visited.append(focus->objectName());
            // Positions 0 to 13 run from Text1 to Command6 and belong to the tab. Command3, at
            // position 14, is the first stop outside it. Since days use the same object names, the
            // names alone would not show a jump to another day.
            if (i < 14) // the stops of the active tab, none of another
                QVERIFY2(day(d)->isAncestorOf(focus), qPrintable(focus->objectName()));
            // Sent to the widget that has the focus now, so the window itself decides where to go
            // next. The second Text1 at the end of the list shows that the order closes into a
            // ring.
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
        QCOMPARE(day(d)->bodyBox()->toPlainText(), QStringLiteral("b")); // Tab left the body alone
        QCOMPARE(tabs()->focusPolicy(), Qt::NoFocus);
    }

    // Every mnemonic of the window works and is its own: the menus, the toolbar
    // and the active tab's controls.
    void mnemonicsReachEveryControl() {
        startUp();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The mnemonics under test are those of the visible tab, so the first tick must have made
        // its choice before they are collected.
        QTRY_COMPARE(tabs()->currentIndex(), state.TodayIndex);
        const QStringList problems = KeyboardChecks::mnemonicProblems(window.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        DayTab* today = day(state.TodayIndex);
        // Sent to the window and not to a control, so the mnemonic has to find its target by
        // itself.
        QTest::keyClick(window.get(), Qt::Key_J, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), today->subjectBox());
        QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), today->newsgroupsBox());
        QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), today->bodyBox());
        for (const QString& item : QStringList{"Open Project\u2026", "Save Project As\u2026"}) {
            bool found = false;
            // Compares captions with their mnemonic marks taken out, so that moving a mnemonic to
            // another letter does not break this check.
            for (const QAction* action : window->findChildren<QAction*>())
                found = found || KeyboardChecks::plainCaption(action->text()) == item;
            QVERIFY2(found, qPrintable(item));
        }
    }

    // The newsgroups line takes no character the project file cannot hold and
    // says which; the subject takes it and says the file will not keep it.
    void textTheFileCannotHold() {
        startUp();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        DayTab* today = day(state.TodayIndex);
        QLineEdit* groups = today->newsgroupsBox();
        groups->setFocus();
        // Nine characters are typed and eight arrive: U+0436 is dropped, and the letters after it
        // are still accepted.
        typeText(groups, QStringLiteral("alt.\u0436test"));
        QCOMPARE(groups->text(), QStringLiteral("alt.test"));
        QCOMPARE(project.Days[state.TodayIndex].Messages[0].Newsgroups, QStringLiteral("alt.test"));
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("\u201C\u0436\u201D (U+0436)")),
                 qPrintable(QToolTip::text()));
        QToolTip::hideText();

        QLineEdit* subject = today->subjectBox();
        subject->setFocus();
        typeText(subject, QStringLiteral("\u041F\u0440\u0438"));
        QCOMPARE(subject->text(), QStringLiteral("\u041F\u0440\u0438"));
        QTRY_VERIFY(QToolTip::isVisible());
        // Three characters are typed that the file cannot hold; the check asks for the first of
        // them, U+041F.
        QVERIFY2(QToolTip::text().contains(QStringLiteral("(U+041F)")),
                 qPrintable(QToolTip::text()));
        QToolTip::hideText();
        // Kept whole in the project while it is open, so it posts as typed.
        QCOMPARE(project.Days[state.TodayIndex].Messages[0].Subject.toString(),
                 QStringLiteral("\u041F\u0440\u0438"));

        // The body names only what a change brings in, once.
        QPlainTextEdit* body = today->bodyBox();
        body->setFocus();
        typeText(body, QStringLiteral("ok \u03bb"));
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("(U+03BB)")),
                 qPrintable(QToolTip::text()));
        // U+041F is still in the subject, but the body's message must not bring it up again.
        QVERIFY2(!QToolTip::text().contains(QStringLiteral("(U+041F)")),
                 qPrintable(QToolTip::text()));
        QCOMPARE(today->storedBody(), QStringLiteral("ok \u03bb"));
        QToolTip::hideText();
    }

    void exitSavesANamedProjectWithoutAsking() {
        startUp();
        day(0)->subjectBox()->setText(QStringLiteral("kept"));
        // Starts watching before the command is given, so that a dialog opened straight from
        // trigger() is noticed as well.
        DialogHelper::ModalWatch watch;
        window->findChild<QAction*>(QStringLiteral("exit"))->trigger();
        waitForEnd();
        QCOMPARE(watch.seen(), QStringList()); // a question would come before the end
        QCOMPARE(loadFile(QStringLiteral("default")).Days, project.Days);
        // Without this, the comparison above would also pass if the edit had reached neither the
        // file nor the project.
        QCOMPARE(project.Days[0].Messages[0].Subject, QStringLiteral("kept"));
    }

    // "Save project before ..." for an unnamed project with edits: Save asks a name
    // and saves under it, Discard goes on without saving, Cancel and Escape stop
    // the command and keep the edits.
    void saveFirstQuestionAnswers_data() {
        QTest::addColumn<QString>("command"); // the action's object name
        QTest::addColumn<QString>("answer");  // Save, Discard, Cancel or Escape
        QTest::addColumn<QString>("question");
        const QString exit = QStringLiteral("Save project before exiting?");
        const QString renew = QStringLiteral("Save project before New Project?");
        // Four answers for two commands make eight rows. The row for Open below is the ninth and
        // checks that Cancel works there too.
        for (const char* answer : {"Save", "Discard", "Cancel", "Escape"}) {
            QTest::addRow("exit, %s", answer) << "exit" << answer << exit;
            QTest::addRow("new, %s", answer) << "newproject" << answer << renew;
        }
        QTest::newRow("open, Cancel") << "openproject"
                                      << "Cancel"
                                      << "Save project before Open Project?";
    }
    void saveFirstQuestionAnswers() {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        startUp();
        newProject();
        day(1)->subjectBox()->setText(QStringLiteral("typed"));
        // Taken after start-up, so default.twp is already in the list and a difference later can
        // come only from the command.
        const QStringList before = QDir(projects()).entryList(QDir::Files);
        const QByteArray defaultBytes = readFile(projects() + QStringLiteral("default.twp"));
        // Answers are set up in the order the dialogs appear: for Open the choice of a project
        // comes before the question, and for Save the request for a name comes after it.
        if (command == QStringLiteral("openproject"))
            DialogHelper::answerNextModal(QStringLiteral("Form13"), [](QWidget* dialog) {
                auto* list = find<QListWidget>(dialog, QStringLiteral("List1"));
                // Start-up has created default.twp, so the list has a first row to choose.
                list->setCurrentRow(0);
                find<QPushButton>(dialog, QStringLiteral("Command1"))->click();
            });
        QString asked;
        DialogHelper::answerNextModal(QStringLiteral("saveFirst"), [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            asked = box->text();
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
            // Escape goes in as a key press, since its effect on the box is what this row tests.
            // The other answers press their buttons.
            if (answer == QStringLiteral("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(answer == QStringLiteral("Save")      ? QMessageBox::Save
                            : answer == QStringLiteral("Discard") ? QMessageBox::Discard
                                                                  : QMessageBox::Cancel)
                    ->click();
        });
        if (answer == QStringLiteral("Save"))
            DialogHelper::answerNextModal(QStringLiteral("Form12"), [](QWidget* dialog) {
                QTest::keyClicks(find<QLineEdit>(dialog, QStringLiteral("Text1")),
                                 QStringLiteral("MyWeek"));
                find<QPushButton>(dialog, QStringLiteral("Command1"))->click();
            });
        // Comes last because a dialog may open, and be answered, before trigger() returns.
        find<QAction>(window.get(), command)->trigger();
        QTRY_COMPARE(asked, question);
        QVERIFY(DialogHelper::modalsClosed());
        // An exit that goes through ends the life, while the other cases return to idle, so either
        // state means the command is over.
        QTRY_VERIFY(window->life().isIdle() || window->life().hasEnded());

        const bool goesOn = answer == QStringLiteral("Save") || answer == QStringLiteral("Discard");
        // "exit, Discard" must have ended the life; "exit, Cancel" and "new, Save" must not.
        QCOMPARE(window->life().hasEnded(), goesOn && command == QStringLiteral("exit"));
        // The project open before New was "default". Whatever the answer, the unnamed project must
        // not be written over its file.
        QCOMPARE(readFile(projects() + QStringLiteral("default.twp")), defaultBytes);
        if (answer == QStringLiteral("Save")) {
            // The name was typed as "MyWeek" and is read back in lower case.
            QCOMPARE(loadFile(QStringLiteral("myweek")).Days[1].Messages[0].Subject,
                     QStringLiteral("typed"));
        } else {
            QCOMPARE(QDir(projects()).entryList(QDir::Files), before);
        }
        if (!goesOn) { // the command stopped: the edits are still there to keep
            QCOMPARE(window->panelText(2), QStringLiteral(" Project=<no name> "));
            QCOMPARE(day(1)->subjectBox()->text(), QStringLiteral("typed"));
        } else if (command == QStringLiteral("newproject")) {
            QCOMPARE(window->panelText(2), QStringLiteral(" Project=<no name> "));
            // The panel reads the same for a stopped and a completed New, as both leave an unnamed
            // project. The subject tells them apart: "typed" is still there after a stop and gone
            // after a completed command.
            QVERIFY(day(1)->subjectBox()->text().isEmpty());
        }
    }

    // A large body's edit is still pending in the tab when the window closes; the
    // save at exit must hold it all the same.
    void exitSavesTheLastTypingInALargeBody() {
        // 25 characters, line end included, repeated 10000 times give a body of 250000 characters.
        const QString large = QStringLiteral("A line of a large body.\r\n").repeated(10000);
        Project saved;
        // Start-up opens today's tab, which depends on the date of the run, so all the days get
        // the large body.
        for (DaySlot& slot : saved.Days)
            slot.Messages = {Message{"alt.test", "big", large}};
        QVERIFY(QDir().mkpath(projects()));
        QVERIFY(SaveProject(saved, projects(), [](const QString&) {}).ok);
        startUp();
        const int d = state.TodayIndex;
        QPlainTextEdit* body = day(d)->bodyBox();
        body->setFocus();
        // The body ends with a line break, so the typed text becomes a new last line and the
        // expected body is a simple concatenation.
        body->moveCursor(QTextCursor::End);
        QTest::keyClicks(body, QStringLiteral("typed last"));
        // Follows the last key without a wait, so a delayed transfer from the tab has had no
        // chance to run by itself.
        window->close();
        waitForEnd();
        QCOMPARE(loadFile(QStringLiteral("default")).Days[d].Messages[0].Body,
                 large + QStringLiteral("typed last"));
    }

    // "Paste UUE" through the toolbar: the window takes no input while the worker
    // encodes, and the block lands in the active message, on a line of its own.
    void pasteUueAppendsToTheActiveMessage() {
        startUp();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cat.bin"));
        QFile file(path);
        // Three bytes fill one complete UUE group, so the expected block needs no padding.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Cat") == 3);
        file.close();
        const int d = window->activeDay();
        day(d)->bodyBox()->setPlainText(QStringLiteral("See:"));
        auto* paste = window->findChild<UuePaste*>();
        QVERIFY(paste);
        bool heldWhileRunning = false;
        // The state is sampled inside the handler, right after the file is chosen, because by the
        // time the wait below returns the worker has finished and the tabs are enabled again.
        DialogHelper::answerNextModal(QStringLiteral("QFileDialog"), [&](QWidget* modal) {
            // The paste starts on the answer.
            DialogHelper::chooseFile(qobject_cast<QFileDialog*>(modal), path);
            heldWhileRunning = paste->isRunning() && !tabs()->isEnabled();
        });
        // Connected before the click, so that a quick end is not missed.
        QSignalSpy ended(paste, &UuePaste::finished);
        find<QPushButton>(window.get(), QStringLiteral("Command16"))->click();
        // If a dialog was left unanswered the wait runs out, and the message then names the window
        // that is still open.
        QVERIFY2(ended.wait(60000), qPrintable(DialogHelper::openModalWindow()));
        QVERIFY(heldWhileRunning);
        QVERIFY(tabs()->isEnabled());
        QVERIFY(find<QWidget>(window.get(), QStringLiteral("ProgressBar1"))->isHidden());
        // "Cat" is 43 61 74 in hex, which splits into the six-bit values 16, 54, 5 and 52. Adding
        // 32 to each gives the characters 0V%T. The leading # is 32 + 3, the count of bytes on the
        // line, and the lone ` is the line of length zero. "See:" had no line end, so one is put
        // in before the block.
        QCOMPARE(project.Days[d].Messages[0].Body,
                 QStringLiteral("See:\r\nbegin 644 cat.bin\r\n#0V%T\r\n`\r\nend\r\n"));
        QCOMPARE(day(d)->bodyBox()->toPlainText(),
                 QStringLiteral("See:\nbegin 644 cat.bin\n#0V%T\n`\nend\n"));
    }

    void unattendedShutdownKeepsAnUnnamedProject() {
        startUp();
        newProject();
        day(4)->subjectBox()->setText(QStringLiteral("nobody was there"));
        // Nobody is expected to answer here, so the project has to be saved under a name the
        // program makes up.
        window->requestTermination();
        waitForEnd();
        const QStringList saved =
            QDir(projects()).entryList({QStringLiteral("unsaved-*.twp")}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        // Cuts off the four characters of ".twp", as projects are loaded by name without the
        // ending.
        const QString name = saved.first().chopped(4);
        // The open project takes on the new name as well, so file and memory agree on it.
        QCOMPARE(project.Name, name);
        QCOMPARE(loadFile(name).Days, project.Days);
        // The log must mention the name, so that the user can learn where the work went.
        QVERIFY(readFile(dataFolder + QStringLiteral("log.txt")).contains(name.toLatin1()));
    }

    void unattendedShutdownSavesANamedProjectUnderItsName() {
        startUp();
        day(6)->subjectBox()->setText(QStringLiteral("signal"));
        window->requestTermination();
        waitForEnd();
        QCOMPARE(loadFile(QStringLiteral("default")).Days[6].Messages[0].Subject,
                 QStringLiteral("signal"));
        // A named project goes back to its own file, with no "unsaved-" copy beside it.
        QCOMPARE(QDir(projects()).entryList(QDir::Files), QStringList{"default.twp"});
    }

    // Typing while Open loads a large project reaches neither the old project
    // nor the new one: the window takes no input until the new one is shown.
    void keystrokesDuringOpenOfALargeProject() {
        Project large;
        large.Name = QStringLiteral("large");
        const QString body = QString(1000, QLatin1Char('b'));
        // Seven days of 4000 messages with 1000 characters each make 28 million characters of body
        // text, meant to keep the load running long enough for keys to arrive during it.
        for (DaySlot& slot : large.Days) {
            // A new day already holds one empty message, which would otherwise come before S0.
            slot.Messages.clear();
            for (int i = 0; i < 4000; ++i)
                slot.Messages.append(
                    {QStringLiteral("alt.test"), QStringLiteral("S%1").arg(i), body});
            // Batch entries count messages from 1 and the subjects count from 0, so message 1 is
            // S0 and the first entry reads "1<S0>alt.test".
            for (int i = 1; i <= 500; ++i)
                slot.Batch.append(QStringLiteral("%1<S%2>alt.test").arg(i).arg(i - 1));
        }
        QVERIFY(QDir().mkpath(projects()));
        QVERIFY(SaveProject(large, projects(), [](const QString&) {}).ok);
        startUp();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        tabs()->setCurrentIndex(0);
        day(0)->subjectBox()->setFocus();

        // Keys that arrive after the load has ended belong to the user's next
        // edit; this test only sends them while the load runs.
        int late = 0;
        // Declared after the counter it refers to, so it is destroyed first.
        KeyCounter lateKeys(window->life(), late, day(0)->subjectBox());
        DialogHelper::answerNextModal(QStringLiteral("Form13"), [](QWidget* dialog) {
            auto* list = find<QListWidget>(dialog, QStringLiteral("List1"));
            list->setCurrentItem(
                list->findItems(QStringLiteral("large"), Qt::MatchExactly).first());
            find<QPushButton>(dialog, QStringLiteral("Command1"))->click();
        });
        window->findChild<QAction*>(QStringLiteral("openproject"))->trigger();
        // Choosing the project and starting the load take a few turns of the event loop. Typing
        // begins once the life is busy, so no key can edit the old project beforehand.
        QTRY_VERIFY(window->life().isBusy());
        // A key on every turn of the event loop for as long as the load runs.
        int sent = 0;
        // Posted and not sent, so the keys queue up with the other events as real ones do. The
        // queue takes ownership, which is why the event is made with new. A window that takes no
        // input may have no focus widget, and then the key goes to the window.
        auto typeOneKey = [&] {
            QCoreApplication::postEvent(
                QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
            ++sent;
        };
        // The first key does not wait for the timer, so some typing is certain even if the load
        // ends early.
        typeOneKey();
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&] {
            if (window->life().isBusy())
                typeOneKey();
        });
        // An interval of 0 makes the timer fire whenever the event loop has dealt with its pending
        // events.
        typist.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(window->life().isIdle(), 120000);
        typist.stop();
        QVERIFY(sent > 0);
        // A single "x" that got into the new project would make this comparison fail.
        QCOMPARE(project.Days, large.Days);
        QCOMPARE(window->panelText(1), QStringLiteral("Project loaded..."));
        QCOMPARE(window->panelText(2), QStringLiteral(" Project=large "));
        for (int d = 0; d < DayCount; ++d)
            QCOMPARE(day(d)->subjectBox()->text(), QStringLiteral("S0"));
        QVERIFY(day(0)->isEnabled());
        // Printed for information: the number of late keys depends on timing, so it is not
        // checked.
        qInfo("%d keys sent during the load, %d arrived after it", sent, late);
    }

    // A termination signal while "Save project before exiting?" is open closes
    // the dialog and saves the unnamed project all the same.
    void signalWhileTheExitQuestionIsOpen() {
        startUp();
        newProject();
        day(2)->subjectBox()->setText(QStringLiteral("kept through the signal"));
        // Must exist before the signal is raised, as SIGTERM would otherwise end the test program.
        TerminationWatcher watcher;
        connect(&watcher, &TerminationWatcher::terminationRequested, window.get(),
                &MainWindow::requestTermination);
        QString caption;
        DialogHelper::answerNextModal(QStringLiteral("saveFirst"), [&](QWidget* dialog) {
            caption = qobject_cast<QMessageBox*>(dialog)->text();
            ::raise(SIGTERM); // and no answer: the signal must close the question
        });
        // Close asks about the unnamed project's edits, and the signal is raised from within that
        // open question.
        window->close();
        waitForEnd();
        QCOMPARE(caption, QStringLiteral("Save project before exiting?"));
        const QStringList saved =
            QDir(projects()).entryList({QStringLiteral("unsaved-*.twp")}, QDir::Files);
        // Exactly one file: the interrupted exit and the termination must not both save a copy.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(loadFile(saved.first().chopped(4)).Days[2].Messages[0].Subject,
                 QStringLiteral("kept through the signal"));
    }

    void terminationSignalsReachTheEventLoop() {
        TerminationWatcher watcher;
        // Checked before raising anything, because an unhandled signal would kill the test run and
        // not just fail this test.
        QVERIFY(watcher.isActive());
        QSignalSpy spy(&watcher, &TerminationWatcher::terminationRequested);
        ::raise(SIGTERM);
        // The signal is passed on through the event loop, so it arrives some time after raise()
        // has returned.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);
        ::raise(SIGINT);
        // A second, different signal shows that the watcher goes on working after the first and
        // reports which one came.
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), SIGINT);
    }

    void capsLockLeds_data() {
        QTest::addColumn<QStringList>("leds"); // name=brightness
        QTest::addColumn<int>("state");        // -1 unknown, 0 off, 1 on
        // Another LED being lit says nothing about Caps Lock, so the answer stays unknown and must
        // not become "off".
        QTest::newRow("no keyboard LED") << QStringList{"input0::numlock=1"} << -1;
        QTest::newRow("off") << QStringList{"input3::capslock=0", "input3::numlock=1"} << 0;
        // One lit Caps Lock LED is enough, even when the keyboard listed before it is off.
        QTest::newRow("one of two keyboards on")
            << QStringList{"input3::capslock=0", "input7::capslock=1"} << 1;
    }
    void capsLockLeds() {
        QFETCH(QStringList, leds);
        // Hides the member of the same name; this one is the expected result of the row.
        QFETCH(int, state);
        QTemporaryDir folder;
        for (const QString& led : leds) {
            const QStringList parts = led.split(QLatin1Char('='));
            // Copies the layout Linux uses for LEDs: a folder per LED with a file "brightness"
            // inside. The test therefore needs no real keyboard.
            QDir(folder.path()).mkdir(parts[0]);
            QFile file(folder.path() + QLatin1Char('/') + parts[0] + QStringLiteral("/brightness"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The value ends in a line break, as it does in the system's own files. The file is
            // closed at the end of the loop body, so the data is written before the LEDs are read.
            file.write(parts[1].toLatin1() + "\n");
        }
        const std::optional<bool> read = readCapsLockLeds(folder.path());
        // Folds the three outcomes into one number, so that a failure prints which of them was
        // found.
        QCOMPARE(read.has_value() ? int(*read) : -1, state);
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The class is
// defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
