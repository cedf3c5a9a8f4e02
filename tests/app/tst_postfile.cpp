// Post File from the main window against the real server: offered by the yEnc paste
// for a large file, read with a progress bar, posted by the posting window with the
// bytes and the rate, stopped by Stop and finished by Resume with every part on the
// server exactly once.

#include "app/ui/MainWindow.h"
#include "editor/ui/DayTab.h"
#include "posting/PostingSettings.h"
#include "posting/ui/PostFileWindow.h"
#include "posting/ui/PostingWindow.h"
#include "support/DialogHelper.h"
#include "support/MainWindowStart.h"
#include "support/TestFiles.h"
#include "support/TestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using DialogHelper::find;

namespace {

QStringList shownLines(QWidget* form10) {
    auto* list = find<QListWidget>(form10, QStringLiteral("List1"));
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text().section(QLatin1Char(' '), 0, -3);
    return lines;
}

} // namespace

class PostFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    Project project;
    ProgramState state;
    std::unique_ptr<MainWindow> window;

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        MainWindowStart::usePrivateHome(home);
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        // The windows' runs trust the test server's certificate authority as the
        // system's own.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(TestServer::caCertificates());
        QSslConfiguration::setDefaultConfiguration(ssl);
        MainWindowStart::setDataFolder(home.path() + QStringLiteral("/data/"));
        window = MainWindowStart::startedUp(project, state);
        QVERIFY(window);
        window->show();
        // The test fills the tab that the first tick leaves.
        QVERIFY(MainWindowStart::waitForTheFirstTick(*window));
        project.Config.Host = TestServer::plainHost();
        project.Config.UserName = TestServer::userName();
        project.Config.Password = TestServer::password();
        project.Config.SenderAddress = QStringLiteral("Window <window@files.example>");
    }
    void cleanupTestCase() { window.reset(); }

    void stopThenResumePostsEachPartOnce() {
        // Small parts: many articles, so that Stop comes in the middle.
        PostingSettings settings = loadPostingSettings(project.Name);
        settings.partKiB = 16;
        savePostingSettings(project.Name, settings);
        constexpr int Parts = 70;
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes(Parts * 16 * 1024 - 5, 30);
        const QString path = writeTestFile(dir, QStringLiteral("big.bin"), bytes);
        const QString tag = QStringLiteral("win-%1").arg(QRandomGenerator::system()->generate());
        window->dayTab(window->activeDay())->newsgroupsBox()->setText(QStringLiteral("local.test"));
        const qint64 from = TestServer::nextArticleNumber("local.test");

        // The yEnc paste of a file this large offers Post File in its place.
        DialogHelper::answerNextModal(QStringLiteral("QFileDialog"), [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(dir.path());
            dialog->selectFile(path);
            DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [](QWidget* box) {
                find<QAbstractButton>(box, QStringLiteral("postFileButton"))->click();
            });
            static_cast<QDialog*>(dialog)->accept();
        });
        QPointer<QWidget> chooser;
        DialogHelper::answerNextModal(QStringLiteral("postFileWindow"),
                                      [&](QWidget* modal) { chooser = modal; });
        find<QPushButton>(window.get(), QStringLiteral("pasteYencButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(chooser, DialogHelper::DefaultTimeoutMs);
        QCOMPARE(find<QLineEdit>(chooser, QStringLiteral("fileBox"))->text(), path);
        QCOMPARE(find<QLineEdit>(chooser, QStringLiteral("newsgroupsBox"))->text(),
                 QStringLiteral("local.test"));
        find<QLineEdit>(chooser, QStringLiteral("subjectBox"))->setText(tag);

        QPointer<QWidget> form10;
        DialogHelper::answerNextModal(QStringLiteral("Form10"),
                                      [&](QWidget* modal) { form10 = modal; });
        find<QPushButton>(chooser, QStringLiteral("postButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(form10, 60000);
        QCOMPARE(window->work(), MainWindow::Work::Posting);
        auto* posting = qobject_cast<PostingWindow*>(form10.data());
        QVERIFY(posting);
        auto* progress = find<QProgressBar>(form10, QStringLiteral("fileProgress"));
        auto* shownBytes = find<QLabel>(form10, QStringLiteral("fileBytes"));
        QVERIFY(progress->isVisible());

        // Stop once a few parts are in: the run ends cancelled, and Resume is offered.
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() >= 30, 60000);
        QVERIFY2(shownBytes->text().contains(QRegularExpression(" of .*/s$")),
                 qPrintable(shownBytes->text()));
        find<QPushButton>(form10, QStringLiteral("Command1"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(posting->run().hasEnded(), 60000);
        QVERIFY(posting->run().tally().cancelled);
        // The record is read off the window's thread before Resume shows.
        auto* resume = find<QPushButton>(form10, QStringLiteral("resumeButton"));
        QTRY_VERIFY_WITH_TIMEOUT(resume->isVisible(), 30000);
        QVERIFY(progress->value() < 1000);

        resume->click();
        QTRY_VERIFY_WITH_TIMEOUT(posting->run().hasEnded(), 120000);
        const QStringList lines = shownLines(form10);
        QVERIFY2(lines.contains("File completed."), qPrintable(lines.join(u'\n')));
        QCOMPARE(progress->value(), 1000);
        QVERIFY(!resume->isVisible());
        QVERIFY(QFile::exists(path + ".nzb"));
        find<QPushButton>(form10, QStringLiteral("Command2"))->click();
        QTRY_COMPARE(window->work(), MainWindow::Work::Idle);

        QHash<QString, int> copies;
        for (const auto& [subject, id] : TestServer::overview("local.test", from))
            if (subject.startsWith(tag + u' '))
                ++copies[subject];
        QCOMPARE(copies.size(), Parts);
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("%1 copies of %2").arg(it.value()).arg(it.key())));
    }

    // A file that cannot be read leaves the window open, saying why, for another
    // choice; Cancel then closes it and nothing is posted.
    void anUnreadableFileKeepsTheWindow() {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing.bin"));
        QPointer<QWidget> chooser;
        DialogHelper::answerNextModal(QStringLiteral("postFileWindow"),
                                      [&](QWidget* modal) { chooser = modal; });
        find<QAction>(window.get(), QStringLiteral("postfile"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(chooser, DialogHelper::DefaultTimeoutMs);
        auto* post = find<QPushButton>(chooser, QStringLiteral("postButton"));
        find<QLineEdit>(chooser, QStringLiteral("fileBox"))->setText(missing);
        find<QLineEdit>(chooser, QStringLiteral("newsgroupsBox"))->setText(QString());
        QVERIFY(!post->isEnabled()); // no newsgroups
        find<QLineEdit>(chooser, QStringLiteral("newsgroupsBox"))->setText("local.test");
        post->click();
        auto* message = find<QLabel>(chooser, QStringLiteral("messageLabel"));
        QTRY_VERIFY(message->text().startsWith(QStringLiteral("The file cannot be posted: ")));
        QVERIFY(chooser->isVisible());
        find<QPushButton>(chooser, QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!chooser);
        QCOMPARE(window->work(), MainWindow::Work::Idle);
    }
};

QTEST_MAIN(PostFileTest)
#include "tst_postfile.moc"
