// A termination signal reaches the program whatever it is doing: every open window
// keeps what it holds, running work stops, nothing asks, and the project is saved.

#include "app/ui/MainWindow.h"
#include "editor/ui/DayTab.h"
#include "extras/ui/UuePaste.h"
#include "project/ProjectFile.h"
#include "support/DialogHelper.h"
#include "support/FakeNewsServer.h"
#include "support/MainWindowStart.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using DialogHelper::find;

namespace {

// What was open or running when the termination came.
enum class Busy {
    OrganizationsEdited,
    AddressesEdited,
    ConfigEdited,
    NewsgroupsEdited,
    Pasting,
    Posting,
    Loading,
    SaveFails,
};

// The exit a user would wait for; far more than any of these needs.
constexpr int ExitWithinMs = 10000;

} // namespace

// Each row runs a whole program life: init starts a new main window over an empty project, the
// test brings about a termination and reads the saved files back, and cleanup destroys the window.
// The window works on project and state by reference, so it is declared after them and is
// destroyed first.
class ShutdownTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QString dataFolder;
    // Counts the rows, so that each gets a data folder of its own (data1, data2 and so on) and
    // finds no project left by an earlier one.
    int run = 0;
    Project project;
    ProgramState state;
    std::unique_ptr<MainWindow> window;

    QString projects() const { return dataFolder + QStringLiteral("projects/"); }
    // Looked up anew on each call, as the active day can change.
    DayTab* activeTab() { return window->dayTab(window->activeDay()); }

    // Reads a project back from disk, so that the checks see what was really saved and not what is
    // still in memory. It reports failure through qFail because QVERIFY contains a bare return,
    // which does not compile in a function with a return value.
    Project loadFile(const QString& name) {
        Project loaded;
        loaded.Name = name;
        if (!LoadProject(loaded, projects(), [](const QString&) {}).ok)
            QTest::qFail(qPrintable(QStringLiteral("could not load %1").arg(name)), __FILE__,
                         __LINE__);
        return loaded;
    }

    // Opens a toolbar window, types text into one of its boxes and, where given,
    // presses a button, all without leaving it; then the termination comes.
    void editAndTerminate(const char* toolbarButton, const QString& form, const char* box,
                          const QString& text, const char* button = nullptr) {
        bool edited = false;
        // The handler is set up before the click that opens the window. It runs while the window
        // is open, so the termination arrives with the window still on the screen.
        DialogHelper::answerNextModal(form, [&](QWidget* opened) {
            auto* entry = find<QLineEdit>(opened, QLatin1String(box));
            // Selects what the box already holds, so that the typing replaces it and is not added
            // to it.
            entry->selectAll();
            QTest::keyClicks(entry, text);
            // Without a button the text stays in the box, confirmed by nothing, and the
            // termination itself has to carry it into the project.
            if (button)
                find<QPushButton>(opened, QLatin1String(button))->click();
            edited = true;
            window->requestTermination();
        });
        find<QPushButton>(window.get(), QLatin1String(toolbarButton))->click();
        QTRY_VERIFY(edited);
    }

    // Large enough that loading it lasts some turns of the event loop, which the Loading case
    // needs to catch it under way: each day gets 1000 messages with bodies of 500 characters. Its
    // name is the one later looked for in the list of projects.
    static Project sizeableProject() {
        Project large;
        large.Name = QStringLiteral("large");
        const QString body = QString(500, QLatin1Char('b'));
        for (DaySlot& slot : large.Days) {
            slot.Messages.clear();
            for (int i = 0; i < 1000; ++i)
                slot.Messages.append(
                    {QStringLiteral("alt.test"), QStringLiteral("S%1").arg(i), body});
        }
        return large;
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        MainWindowStart::usePrivateHome(home);
    }

    void init() {
        dataFolder = home.path() + QStringLiteral("/data%1/").arg(++run);
        MainWindowStart::setDataFolder(dataFolder);
        // Cleared before startedUp, which is handed both; cleanup has destroyed the previous
        // window by now, so nothing is using them.
        project = Project{};
        state = ProgramState{};
        window = MainWindowStart::startedUp(project, state);
        QVERIFY(window);
        window->UpdateDayButtons(); // the first tick, which shows today's tab
        window->show();
    }

    void cleanup() {
        window.reset();
        // A dialog left open is reported against the row that caused it and not against the next
        // one.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void terminationKeepsEverything_data() {
        QTest::addColumn<Busy>("busy");
        QTest::newRow("Organizations list edited") << Busy::OrganizationsEdited;
        QTest::newRow("Addresses list edited") << Busy::AddressesEdited;
        QTest::newRow("Config edited") << Busy::ConfigEdited;
        QTest::newRow("Newsgroups window edited") << Busy::NewsgroupsEdited;
        QTest::newRow("during a paste") << Busy::Pasting;
        QTest::newRow("during a posting run") << Busy::Posting;
        QTest::newRow("during a load") << Busy::Loading;
        QTest::newRow("during a save that fails") << Busy::SaveFails;
    }
    void terminationKeepsEverything() {
        QFETCH(Busy, busy);
        // Typed into the day shown, and not stored anywhere yet.
        activeTab()->subjectBox()->setText(QStringLiteral("typed before the signal"));
        // Noted before the termination, as the checks at the end look for the typed subject under
        // this day.
        const int day = window->activeDay();
        QString savedAs = QStringLiteral("default");
        QTemporaryDir files;
        // The server, the temporary folder and the large project are declared out here and not in
        // their cases because they are needed until the program has ended: a posting run may still
        // hold its connection, and the loaded project is compared at the end.
        FakeNewsServer server;
        const Project large = sizeableProject();

        switch (busy) {
        case Busy::OrganizationsEdited:
            // The first name is a button of the main window and the last one a button inside the
            // opened form. Names such as Command3 occur in several windows, so each is searched
            // for only within its own.
            editAndTerminate("Command12", QStringLiteral("Form5"), "Text1",
                             QStringLiteral("Kept Org"), "Command3");
            break;
        case Busy::AddressesEdited:
            editAndTerminate("Command13", QStringLiteral("Form4"), "Text1",
                             QStringLiteral("kept@example.org"), "Command3");
            break;
        case Busy::ConfigEdited:
            editAndTerminate("Command3", QStringLiteral("Form6"), "Text1",
                             QStringLiteral("news.kept.example"));
            break;
        case Busy::NewsgroupsEdited:
            editAndTerminate("Command11", QStringLiteral("Form8"), "Text1", QStringLiteral("42"));
            break;
        case Busy::Pasting: {
            const QString path = files.filePath(QStringLiteral("big.bin"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 32 MiB, enough to bring up the question and to keep the paste busy when the
            // termination comes.
            QVERIFY(file.write(QByteArray(32 * 1024 * 1024, 'x')) > 0);
            file.close();
            bool terminatedWhilePasting = false;
            auto* paste = window->findChild<UuePaste*>();
            QVERIFY(paste);
            DialogHelper::answerNextModal(QStringLiteral("QFileDialog"), [&](QWidget* modal) {
                DialogHelper::chooseFile(qobject_cast<QFileDialog*>(modal), path);
            });
            // A file this large asks first; Yes starts the paste.
            DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* modal) {
                qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
                // Read right after the click on Yes. If the paste had already finished, the flag
                // would stay false and the row would fail, so it cannot pass without having
                // interrupted a paste.
                terminatedWhilePasting = paste->isRunning();
                window->requestTermination();
            });
            find<QPushButton>(window.get(), QStringLiteral("Command16"))->click();
            QTRY_VERIFY(terminatedWhilePasting);
            break;
        }
        case Busy::Posting: {
            // A server that takes the connection and never says a word.
            server.setGreeting({});
            QVERIFY(server.listen());
            project.Config.Host = server.host();
            activeTab()->newsgroupsBox()->setText(QStringLiteral("alt.test"));
            activeTab()->bodyBox()->setPlainText(QStringLiteral("body"));
            window->UpdateDayButtons();
            bool terminatedWhilePosting = false;
            // Because the server stays silent, the run has no answer to finish on and is still
            // waiting when its window opens and the termination is requested.
            DialogHelper::answerNextModal(QStringLiteral("Form10"), [&](QWidget*) {
                terminatedWhilePosting = true;
                window->requestTermination();
            });
            auto* post = find<QPushButton>(activeTab(), QStringLiteral("Command8"));
            QTRY_VERIFY(post->isEnabled());
            post->click();
            QTRY_VERIFY(terminatedWhilePosting);
            break;
        }
        case Busy::Loading: {
            // Must be on disk before the dialog opens, since the handler below picks it from the
            // dialog's list.
            QVERIFY(SaveProject(large, projects(), [](const QString&) {}).ok);
            DialogHelper::answerNextModal(QStringLiteral("Form13"), [](QWidget* dialog) {
                auto* list = find<QListWidget>(dialog, QStringLiteral("List1"));
                list->setCurrentItem(
                    list->findItems(QStringLiteral("large"), Qt::MatchExactly).first());
                find<QPushButton>(dialog, QStringLiteral("Command1"))->click();
            });
            // The save of "default" runs first; the termination comes while the
            // load that follows runs, on a turn of the event loop while it does.
            auto* watch = new QTimer(window.get());
            // With an interval of 0 the timer fires on each turn of the event loop and so notices
            // ProjectLoading soon after it is set. It is stopped before the request, so that the
            // termination is asked for only once.
            connect(watch, &QTimer::timeout, this, [this, watch] {
                if (!state.ProjectLoading)
                    return;
                watch->stop();
                window->requestTermination();
            });
            watch->start(0);
            find<QAction>(window.get(), QStringLiteral("openproject"))->trigger();
            savedAs = QStringLiteral("large");
            break;
        }
        case Busy::SaveFails:
            // A folder where the project's file goes: no save can replace it.
            QVERIFY(QFile::remove(projects() + QStringLiteral("default.twp")));
            QVERIFY(QDir().mkdir(projects() + QStringLiteral("default.twp")));
            window->requestTermination();
            break;
        }

        QTRY_VERIFY_WITH_TIMEOUT(window->life().hasEnded(), ExitWithinMs);
        // Nothing may be left asking, not even after a save that failed: that outcome is told by
        // the exit code, 1 in place of 0.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(window->life().exitCode(), busy == Busy::SaveFails ? 1 : 0);

        if (busy == Busy::SaveFails) {
            // When the project's own file cannot be replaced, its contents must turn up in exactly
            // one file beside it. chopped(4) takes off ".twp", since loadFile expects the name
            // without its ending.
            const QStringList kept =
                QDir(projects()).entryList({QStringLiteral("unsaved-*.twp")}, QDir::Files);
            QCOMPARE(kept.size(), 1);
            savedAs = kept.first().chopped(4);
        }
        const Project saved = loadFile(savedAs);
        // Two files count here: "large" must come through unchanged, and the typed subject belongs
        // to "default", saved before the load began. The return skips the check below, which would
        // find S0 as the first subject in "large".
        if (busy == Busy::Loading) {
            QCOMPARE(saved.Days, large.Days);
            QCOMPARE(loadFile(QStringLiteral("default")).Days[day].Messages[0].Subject,
                     QStringLiteral("typed before the signal"));
            return;
        }
        QCOMPARE(saved.Days[day].Messages[0].Subject, QStringLiteral("typed before the signal"));
        // Only the cases with something more to look at appear here. For a posting run and a
        // failed save, the subject checked above is the whole proof.
        switch (busy) {
        case Busy::OrganizationsEdited:
            // The whole list is compared, so an entry added twice would fail as well as a missing
            // one.
            QCOMPARE(saved.Organizations, QStringList{QStringLiteral("Kept Org")});
            break;
        case Busy::AddressesEdited:
            QCOMPARE(saved.Senders, QStringList{QStringLiteral("kept@example.org")});
            break;
        case Busy::ConfigEdited:
            QCOMPARE(saved.Config.Host, QStringLiteral("news.kept.example"));
            break;
        case Busy::NewsgroupsEdited:
            QCOMPARE(saved.DownloadFilter.Minimum, 42);
            break;
        case Busy::Pasting: // stopped: nothing of the file came in
            QVERIFY(
                !saved.Days[day].Messages[0].Body.toString().contains(QStringLiteral("begin 644")));
            break;
        default:
            break;
        }
    }
};

QTEST_MAIN(ShutdownTest)
#include "tst_shutdown.moc"
