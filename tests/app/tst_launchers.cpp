// Every toolbar button and menu entry of the main window opens its window, and the
// three posting launchers start a run of the right kind.

#include "app/ui/MainWindow.h"
#include "editor/ui/DayTab.h"
#include "support/DialogHelper.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using DialogHelper::find;

namespace {

// Closes whatever modal window opened, recording its name.
void closeNextModal(QString* name) {
    DialogHelper::answerNextModal([name](QWidget* modal) {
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
    QCOMPARE(form10->objectName(), QStringLiteral("Form10"));
    auto* exit = find<QPushButton>(form10, QStringLiteral("Command2"));
    auto* list = find<QListWidget>(form10, QStringLiteral("List1"));
    auto* poll = new QTimer(form10);
    QObject::connect(poll, &QTimer::timeout, form10, [=] {
        if (!exit->isEnabled())
            return;
        poll->stop();
        for (int i = 0; i < list->count(); ++i)
            lines->append(list->item(i)->text().section(QLatin1Char(' '), 0, -3));
        exit->click();
    });
    poll->start(20);
}

// Answers modal windows by name in whatever order they become active; a handler
// may wait (spinning the event loop) while the next window is answered.
void answerEach(QObject* context, QHash<QString, std::function<void(QWidget*)>> handlers) {
    auto* timer = new QTimer(context);
    auto pending = std::make_shared<QHash<QString, std::function<void(QWidget*)>>>(handlers);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pending] {
        QWidget* modal = QApplication::activeModalWidget();
        const auto handler = modal ? pending->take(modal->objectName()) : nullptr;
        if (!handler)
            return;
        if (pending->isEmpty())
            timer->deleteLater();
        handler(modal);
    });
    timer->start(10);
}

// Answers the next modal windows one after the other, each with its handler.
void answerInOrder(QObject* context, QList<std::function<void(QWidget*)>> handlers) {
    auto* timer = new QTimer(context);
    auto pending = std::make_shared<QList<std::function<void(QWidget*)>>>(handlers);
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pending, last] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == *last || !modal->isVisible())
            return;
        *last = modal;
        const auto handler = pending->takeFirst();
        if (pending->isEmpty())
            timer->deleteLater();
        handler(modal);
    });
    timer->start(10);
}

void clickAnswer(QWidget* box, QMessageBox::StandardButton button, QString* text = nullptr) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    QVERIFY(messageBox);
    if (text)
        *text = messageBox->text();
    messageBox->button(button)->click();
}

void finishNextPostingRun(QStringList* lines) {
    DialogHelper::answerNextModal([lines](QWidget* modal) { collectAndExit(modal, lines); });
}

} // namespace

class LaunchersTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    Project project;
    ProgramState state;
    std::unique_ptr<MainWindow> window;

    DayTab* activeTab() { return window->dayTab(window->activeDay()); }
    void compose(const QString& groups, const QString& subject, const QString& body) {
        activeTab()->newsgroupsBox()->setText(groups);
        activeTab()->subjectBox()->setText(subject);
        activeTab()->bodyBox()->setPlainText(body);
        window->UpdateDayButtons(); // the tick that enables the posting buttons
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
        settings.setValue(QStringLiteral("data/path"), home.path() + QStringLiteral("/data/"));
        settings.sync();
        window = std::make_unique<MainWindow>(project, state);
        QSignalSpy started(window.get(), &MainWindow::startedUp);
        QVERIFY(window->StartUp());
        QTRY_COMPARE(started.count(), 1); // the window takes input from then on
        window->show();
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
        closeNextModal(&opened);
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
        answerEach(this, {{QStringLiteral("Form6"),
                           [](QWidget* config) {
                               find<QLineEdit>(config, QStringLiteral("Text1"))
                                   ->setText(QStringLiteral("127.0.0.1:1"));
                               find<QPushButton>(config, QStringLiteral("Command1"))->click();
                           }},
                          {QStringLiteral("Form10"),
                           [&](QWidget* form10) { collectAndExit(form10, &lines); }}});
        find<QPushButton>(activeTab(), QStringLiteral("Command8"))->click();
        QCOMPARE(project.Config.Host, QStringLiteral("127.0.0.1:1"));
        QCOMPARE(lines.value(0), QStringLiteral("Posting single message."));
        QVERIFY(lines.value(2).startsWith(
            QStringLiteral("Connection failed! Check config settings. ")));
    }

    void postBatchPostsTheDaysBatch() {
        project.Config.Host = QStringLiteral("127.0.0.1:1");
        compose(QStringLiteral("local.test"), QStringLiteral("Hello"), QStringLiteral("Body"));
        find<QPushButton>(activeTab(), QStringLiteral("Command2"))->click(); // into the batch
        window->UpdateDayButtons();
        QStringList lines;
        finishNextPostingRun(&lines);
        find<QPushButton>(activeTab(), QStringLiteral("Command6"))->click();
        QCOMPARE(lines.value(0), QStringLiteral("Starting batch process."));
    }

    void bulkPostNeedsBothConfirmations() {
        project.Config.Host = QStringLiteral("127.0.0.1:1");
        project.WorkGroups = {QStringLiteral("local.test"), QStringLiteral("local.test2")};
        QString text;
        DialogHelper::answerNextMessageBox(QMessageBox::No, &text);
        find<QPushButton>(window.get(), QStringLiteral("Command17"))->click();
        QVERIFY(text.endsWith(QStringLiteral("Number of work newsgroups=2")));

        QStringList lines;
        answerInOrder(this, {[](QWidget* box) { clickAnswer(box, QMessageBox::Yes); },
                             [&](QWidget* box) { clickAnswer(box, QMessageBox::Yes, &text); },
                             [&](QWidget* form10) { collectAndExit(form10, &lines); }});
        find<QPushButton>(window.get(), QStringLiteral("Command17"))->click();
        QCOMPARE(text, QStringLiteral("Final check: Are you sure?"));
        QCOMPARE(lines.value(0), QStringLiteral("STARTING BULK WORK NEWSGROUPS POST!"));
    }
};

QTEST_MAIN(LaunchersTest)
#include "tst_launchers.moc"
