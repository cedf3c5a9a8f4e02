// Every toolbar button and menu entry of the main window opens its window, and the
// three posting launchers start a run of the right kind.

#include "app/ui/MainWindow.h"
#include "editor/ui/DayTab.h"
#include "posting/ui/PostingWindow.h"
#include "support/DialogHelper.h"
#include "support/FakeNewsServer.h"
#include "support/MainWindowStart.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using DialogHelper::find;

namespace {

// Closes the modal window expected, recording the name of what opened.
void closeNextModal(const QString& expected, QString* name) {
    DialogHelper::answerNextModal(expected, [name](QWidget* modal) {
        *name = modal->objectName();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    });
}

// Once the run of a posting window has ended, takes its status lines and leaves it.
// It polls instead of waiting: the run's own waits sit lower on the stack.
void collectAndExit(QWidget* form10, QStringList* lines) {
    auto* window = qobject_cast<PostingWindow*>(form10);
    QVERIFY(window);
    auto* exit = find<QPushButton>(window, QStringLiteral("Command2"));
    auto* list = find<QListWidget>(window, QStringLiteral("List1"));
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        if (!window->run().hasEnded())
            return;
        poll->stop();
        for (int i = 0; i < list->count(); ++i)
            lines->append(list->item(i)->text().section(QLatin1Char(' '), 0, -3));
        exit->click();
    });
    poll->start(20);
}

void clickAnswer(QWidget* box, QMessageBox::StandardButton button, QString* text = nullptr) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    QVERIFY(messageBox);
    if (text)
        *text = messageBox->text();
    messageBox->button(button)->click();
}

// The day's buttons follow its fields at the window's next tick.
void clickWhenEnabled(QWidget* parent, const char* name) {
    auto* button = find<QPushButton>(parent, QLatin1String(name));
    QTRY_VERIFY(button->isEnabled());
    button->click();
}

void finishNextPostingRun(QStringList* lines) {
    DialogHelper::answerNextModal(QStringLiteral("Form10"),
                                  [lines](QWidget* modal) { collectAndExit(modal, lines); });
}

} // namespace

class LaunchersTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    Project project;
    ProgramState state;
    std::unique_ptr<MainWindow> window;

    DayTab* activeTab() { return window->dayTab(window->activeDay()); }
    void selectDay(int day) {
        window->selectDay(day);
        window->UpdateDayButtons();
    }
    void compose(const QString& groups, const QString& subject, const QString& body) {
        activeTab()->newsgroupsBox()->setText(groups);
        activeTab()->subjectBox()->setText(subject);
        activeTab()->bodyBox()->setPlainText(body);
        window->UpdateDayButtons(); // the tick that enables the posting buttons
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        MainWindowStart::usePrivateHome(home);
        MainWindowStart::setDataFolder(home.path() + QStringLiteral("/data/"));
        window = MainWindowStart::startedUp(project, state);
        QVERIFY(window);
        // Without a sender nothing is posted (the server would refuse it).
        project.Config.SenderAddress = QStringLiteral("poster@launch.example");
        window->show();
        // The tests compose in the tab that the first tick leaves.
        QVERIFY(MainWindowStart::waitForTheFirstTick(*window));
    }

    void cleanupTestCase() { window.reset(); }

    void toolbarOpensItsWindow_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Config") << "Command3"
                                << "Form6";
        QTest::newRow("Newsgroups") << "Command11"
                                    << "Form8";
        QTest::newRow("Organizations") << "Command12"
                                       << "Form5";
        QTest::newRow("Addresses") << "Command13"
                                   << "Form4";
        QTest::newRow("Notes") << "Command14"
                               << "Form11";
        QTest::newRow("Log") << "Command15"
                             << "Form7";
        QTest::newRow("Print") << "Command18"
                               << "Form14";
        QTest::newRow("Help") << "Command19"
                              << "helpWindow";
        QTest::newRow("Contents") << "helpcontents"
                                  << "helpWindow";
        QTest::newRow("About") << "about"
                               << "aboutBox";
    }
    void toolbarOpensItsWindow() {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        QString opened;
        closeNextModal(expected, &opened);
        if (auto* button = window->findChild<QPushButton*>(control))
            button->click();
        else
            find<QAction>(window.get(), control)->trigger();
        QTRY_COMPARE(opened, expected);
    }

    void postThisMessageAsksForAHostFirst() {
        project.Config.Host.clear();
        compose(QStringLiteral("local.test"), QStringLiteral("Hello"), QStringLiteral("Body"));
        // The run asks for the host before it connects; a port nobody listens on
        // makes it end quickly with a failed connection.
        QStringList lines;
        DialogHelper::answerNextModal(QStringLiteral("Form6"), [](QWidget* config) {
            find<QLineEdit>(config, QStringLiteral("Text1"))
                ->setText(QStringLiteral("127.0.0.1:1"));
            find<QPushButton>(config, QStringLiteral("Command1"))->click();
        });
        finishNextPostingRun(&lines);
        clickWhenEnabled(activeTab(), "Command8");
        QTRY_VERIFY(!lines.isEmpty()); // the run has ended
        QCOMPARE(project.Config.Host, QStringLiteral("127.0.0.1:1"));
        QCOMPARE(lines.value(0), QStringLiteral("Posting single message."));
        QVERIFY(lines.value(2).startsWith(
            QStringLiteral("Connection failed! Check config settings. ")));
    }

    void postBatchPostsTheDaysBatch() {
        project.Config.Host = QStringLiteral("127.0.0.1:1");
        compose(QStringLiteral("local.test"), QStringLiteral("Hello"), QStringLiteral("Body"));
        clickWhenEnabled(activeTab(), "Command2"); // into the batch
        window->UpdateDayButtons();
        QStringList lines;
        finishNextPostingRun(&lines);
        clickWhenEnabled(activeTab(), "Command6");
        QTRY_VERIFY(!lines.isEmpty());
        QCOMPARE(lines.value(0), QStringLiteral("Starting batch process."));
    }

    // Post Batch a second time the same day names what the server took already and
    // asks, No first: No posts only the rest (here nothing), Yes posts it all again,
    // as copies of their own.
    void aSecondBatchTheSameDayAsksFirst() {
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.keepArticles();
        project.Config.Host = server.host();
        project.Config.SenderAddress = QStringLiteral("poster@launch.example");
        const int today = window->activeDay();
        selectDay(5);
        compose(QStringLiteral("alt.test"), QStringLiteral("Twice a day"), QStringLiteral("Twice"));
        clickWhenEnabled(activeTab(), "Command2");
        window->UpdateDayButtons();
        QStringList lines;
        finishNextPostingRun(&lines); // nothing asked first: the run comes at once
        clickWhenEnabled(activeTab(), "Command6");
        QTRY_VERIFY(lines.contains("Batch completed."));
        QCOMPARE(server.kept.size(), 1);

        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            QString question;
            lines.clear();
            DialogHelper::answerNextModal(QStringLiteral("postedAlready"), [&](QWidget* box) {
                auto* messageBox = qobject_cast<QMessageBox*>(box);
                QVERIFY(messageBox);
                QCOMPARE(messageBox->defaultButton(), messageBox->button(QMessageBox::No));
                finishNextPostingRun(&lines);
                clickAnswer(box, answer, &question);
            });
            clickWhenEnabled(activeTab(), "Command6");
            QTRY_VERIFY(lines.contains("Batch completed."));
            QVERIFY2(question.contains("Twice a day<alt.test>"), qPrintable(question));
        }
        QCOMPARE(server.kept.size(), 2); // the copy asked for, under an id of its own
        QVERIFY(FakeNewsServer::messageIdOf(server.kept.at(0)) !=
                FakeNewsServer::messageIdOf(server.kept.at(1)));
        selectDay(today);
    }

    // A batch broken off: File > Resume Batch finishes it, the article whose answer
    // was lost looked up first; then there is nothing left to resume.
    void resumeBatchFinishesTheDay() {
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.keepArticles();
        // The second article is lost with the connection.
        server.on("POST", FakeNewsServer::Reply{
                              .text = "340 send it\r\n", .once = true, .closeAfterBlock = true});
        server.on("POST",
                  FakeNewsServer::Reply{.text = "340 send it\r\n", .once = true, .keep = true});
        project.Config.Host = server.host();
        const int today = window->activeDay();
        selectDay(6);
        for (const QString subject : {"Resume one", "Resume two"}) {
            if (subject.endsWith("two"))
                clickWhenEnabled(activeTab(), "Command7"); // a new message
            compose(QStringLiteral("alt.test"), subject, subject);
            clickWhenEnabled(activeTab(), "Command2");
            window->UpdateDayButtons();
        }
        QStringList lines;
        finishNextPostingRun(&lines);
        clickWhenEnabled(activeTab(), "Command6");
        QTRY_VERIFY(!lines.isEmpty());
        QVERIFY2(lines.contains("Articles accepted: 1, refused: 0, unknown: 1."),
                 qPrintable(lines.join(u'|')));

        auto* file = find<QMenu>(window.get(), QStringLiteral("file"));
        auto* resume = find<QAction>(window.get(), QStringLiteral("resumebatch"));
        emit file->aboutToShow(); // the record is read off the window's thread
        QTRY_VERIFY(resume->isEnabled());
        lines.clear();
        finishNextPostingRun(&lines);
        resume->trigger();
        QTRY_VERIFY(!lines.isEmpty());
        QVERIFY2(lines.contains("Posting again: Resume two<alt.test>"),
                 qPrintable(lines.join(u'|')));
        QCOMPARE(server.kept.size(), 2);
        emit file->aboutToShow();
        QTRY_VERIFY(!resume->isEnabled());
        selectDay(today);
    }

    void bulkPostNeedsBothConfirmations() {
        project.Config.Host = QStringLiteral("127.0.0.1:1");
        project.WorkGroups = {QStringLiteral("local.test"), QStringLiteral("local.test2")};
        QString text;
        DialogHelper::answerNextMessageBox(QMessageBox::No, &text);
        find<QPushButton>(window.get(), QStringLiteral("Command17"))->click();
        QTRY_VERIFY(!text.isEmpty()); // answered
        QVERIFY(text.endsWith(QStringLiteral("Number of work newsgroups=2\n"
                                             "Breidbart index of this post: 2.0\n"
                                             "Index of this message over the last 45 days: 0.0\n"
                                             "Both together: 2.0 (the limit is 20.0)")));

        QStringList lines;
        DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* box) {
            DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* finalCheck) {
                finishNextPostingRun(&lines);
                clickAnswer(finalCheck, QMessageBox::Yes, &text);
            });
            clickAnswer(box, QMessageBox::Yes);
        });
        find<QPushButton>(window.get(), QStringLiteral("Command17"))->click();
        QTRY_VERIFY(!lines.isEmpty());
        QCOMPARE(text, QStringLiteral("Final check: Are you sure?"));
        QCOMPARE(lines.value(0), QStringLiteral("STARTING BULK WORK NEWSGROUPS POST!"));
    }
};

QTEST_MAIN(LaunchersTest)
#include "tst_launchers.moc"
