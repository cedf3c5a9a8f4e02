/*
 * Drives the posting, configuration and history windows as a user would, with keys and clicks, and
 * compares what they show with the post record, the stored settings and the articles on a test
 * server. The tests share one data directory, through which the posting and history windows and
 * the test code reach the same record file; that file is removed before each test, while settings
 * stay and are kept apart by project name. Much of the work runs off the window's thread, so the
 * tests wait on signals or retry their comparisons instead of reading a result at once. The reply
 * to a modal box has to be queued before the action that opens the box.
 */
#include "support/DialogHelper.h"
#include "support/Gnupg.h"
#include "support/ServerSession.h"
#include "support/TestServer.h"

#include "posting/PostRecord.h"
#include "posting/PostingRun.h"
#include "posting/ui/BulkPostConfirm.h"
#include "posting/ui/HistoryWindow.h"
#include "posting/ui/PeriodicPostingBox.h"
#include "posting/ui/PostingWindow.h"
#include "settings/ui/ConfigWindow.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The windows of the post record: "Resume" in the posting window, the spam warning
// before a bulk post, and the history.
class TestRecordWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_home; // the per-user settings of this test alone
    ProgramState m_state;
    QString m_tag;

    // Worked out at each call because DataDirectory is set only in initTestCase. The windows are
    // given the same m_state, so the tests open the very file the windows write.
    QString recordPath() const { return PostRecord::pathIn(m_state.DataDirectory); }

    // The name is more than a label: both the record's rows and the posting settings are looked up
    // by it. Since settings outlive a test, a new test should take a name of its own.
    Project serverProject(const QString& name) {
        Project project;
        project.Name = name;
        project.Config.Host = TestServer::plainHost();
        project.Config.UserName = TestServer::userName();
        project.Config.Password = TestServer::password();
        project.Config.SenderAddress = QStringLiteral("Tester <tester@poster.example>");
        return project;
    }

    // Keeps the event loop turning while it waits, so signals from the run are delivered to the
    // window in the meantime. Returns false if the run has not ended after 30 seconds, so callers
    // wrap it in QVERIFY.
    static bool runEnded(PostingWindow& window) {
        return QTest::qWaitFor([&] { return window.run().hasEnded(); }, 30000);
    }

    // To be called between constructing the window and show(), so that the certificates and the
    // time limit are in place before the run connects. The 10 seconds given to the client are
    // shorter than the 30 of runEnded.
    static void trustTestServer(PostingWindow& window) {
        window.run().clientOptions().caCertificates = TestServer::caCertificates();
        window.run().clientOptions().timeoutMs = 10000;
    }

private slots:
    // Qt Test calls this once, ahead of the other slots, and skips them if a check here fails.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_home.isValid());
        // Has to come before the first settings are loaded or stored, so that they go to m_home
        // and not to the configuration of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        // QTemporaryDir::path() ends without a separator, so one is added to make it a directory
        // prefix.
        m_state.DataDirectory = m_dir.path() + u'/';
        m_tag = TestServer::uniqueTag(QStringLiteral("recwin"));
    }
    // Runs before each test function and before each row of a data-driven one, so counts of rows
    // and the index of recent posts start from nothing. That the file may not exist yet does no
    // harm: the result of remove() is not looked at.
    void init() { QFile::remove(recordPath()); }

    // A batch whose middle entry the server refuses leaves "Resume"; once the message
    // is mended, "Resume" posts it alone and goes away.
    void resumeOffered() {
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        Project project = serverProject(QStringLiteral("resume-window"));
        // Days count from 0 for Monday, so Friday is 4, the same number the request and the record
        // filter use below. This is a reference into project, which matters later when the message
        // is mended.
        DaySlot& friday = project.Days[4];
        friday.Messages = {Message{"local.test", m_tag + " one", "1\r\n"},
                           Message{"local.nosuchgroup", m_tag + " two", "2\r\n"},
                           Message{"local.test", m_tag + " three", "3\r\n"}};
        // The number before the bracket counts from 1 and picks the message: 2 stands for
        // Messages[1]. The rest of an entry does not decide what is posted; entry 2 still names
        // local.nosuchgroup when Resume later posts that message to local.test.
        friday.Batch = {"1<x>local.test", "2<x>local.nosuchgroup", "3<x>local.test"};

        PostingWindow window(project, m_state, {PostingMode::DayBatch, 4, {}}, {});
        trustTestServer(window);
        auto* resume = DialogHelper::find<QPushButton>(&window, "resumeButton");
        auto* exitButton = DialogHelper::find<QPushButton>(&window, "Command2");
        // Set up before show() so that the first check of what is left to resume cannot be missed.
        // The button's state means something only after this signal.
        QSignalSpy checked(&window, &PostingWindow::resumeChecked);
        window.show();
        QVERIFY(runEnded(window));
        QTRY_COMPARE(checked.count(), 1); // read off the window's thread
        QVERIFY(resume->isVisible());
        QVERIFY(resume->isEnabled());

        // Changes the project the window was built with, and the window takes up the new value
        // when Resume is pressed. Otherwise the server would refuse the entry again.
        friday.Messages[1].Newsgroups = QStringLiteral("local.test");
        // The status lines of the first run stay in the window, so the count taken here lets mid()
        // cut out those of the resumed run.
        const qsizetype linesBefore = window.statusLines().size();
        resume->setFocus();
        QTest::keyClick(resume, Qt::Key_Space);
        // The key is handled before keyClick returns, so the run must already be under way here,
        // without a further turn of the event loop.
        QVERIFY(window.run().hasStarted());
        QVERIFY(runEnded(window));
        const QStringList lines = window.statusLines().mid(linesBefore);
        // One attempt means that messages 1 and 3, accepted in the first run, are not sent a
        // second time.
        QCOMPARE(lines.filter("Attempting to post article...").size(), 1);
        QCOMPARE(lines.filter("Article posted: " + m_tag + " two<local.test>").size(), 1);
        // The end of the resumed run brings a second check. Its argument is false because no entry
        // is left, and the button is hidden, not merely disabled.
        QTRY_COMPARE(checked.count(), 2);
        QCOMPARE(checked.last().first().toBool(), false);
        QVERIFY(!resume->isVisible());

        PostRecord record(recordPath());
        // The resumed post adds a row and leaves the refused one in place: 3 rows from the first
        // run and 1 from the second make 4.
        QCOMPARE(record.posts(PostFilter{project.Name, 4}).value.size(), 4);
        // An older refusal does not count against an entry that was accepted later, so the batch
        // has nothing left although the refused row is still there.
        QCOMPARE(resumePosts(project, 4, record).size(), 0);
        exitButton->click();
        QVERIFY(!window.isVisible());
    }

    // Under the threshold the warning names both indexes and offers no cross-post.
    void bulkWarningBelowThreshold() {
        QWidget parent;
        QString text;
        // Starts as true so that the check below fails if the handler never ran.
        bool crossPostOffered = true;
        DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            text = box->text();
            crossPostOffered = box->findChild<QPushButton*>("crossPostButton") != nullptr;
            // The answer to the second box, the final check, is queued before the click because
            // that click is what brings the box up.
            DialogHelper::answerNextMessageBox(QMessageBox::Yes);
            box->button(QMessageBox::Yes)->click();
        });
        // confirmBulkPost hands its choice to a callback; answerOf supplies that callback and
        // gives the choice back as a plain value to compare.
        QCOMPARE(DialogHelper::answerOf<BulkChoice>(
                     [&](auto answer) { confirmBulkPost(&parent, 5, 2.5, answer); }),
                 BulkChoice::PostEach);
        QVERIFY(!crossPostOffered);
        // Separate posts count one each, so 5 groups give 5.0; with the 2.5 already on record the
        // sum is 7.5, below the limit of 20.0. Only the end of the text is compared, which leaves
        // the wording before it free.
        QVERIFY(text.endsWith("Number of work newsgroups=5\n"
                              "Breidbart index of this post: 5.0\n"
                              "Index of this message over the last 45 days: 2.5\n"
                              "Both together: 7.5 (the limit is 20.0)"));
    }

    // Above 20 (with what the record holds of the same body) the warning says what
    // becomes of such posts and "Cross-post" leads, after the final check, to one
    // article to all the work groups.
    void bulkWarningOffersCrossPost_data() {
        QTest::addColumn<int>("groups");
        QTest::addColumn<double>("recent");
        // Two ways over the limit: 25 + 0 = 25 by the groups alone, and 9 + 12 = 21, where the 9
        // groups would pass if nothing had been posted before.
        QTest::newRow("25 groups") << 25 << 0.0;
        QTest::newRow("9 groups, 12 copies before") << 9 << 12.0;
    }
    void bulkWarningOffersCrossPost() {
        QFETCH(int, groups);
        QFETCH(double, recent);
        QWidget parent;
        QString text, finalText;
        DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            text = box->text();
            auto* crossPost = box->findChild<QPushButton*>("crossPostButton");
            QVERIFY(crossPost);
            // Pressing Enter without reading must not post, so No stays the default even though
            // cross-posting is on offer.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            DialogHelper::answerNextMessageBox(QMessageBox::Yes, &finalText);
            crossPost->click();
        });
        // Called twice below. The handler queued for the first call is used up by it, so another
        // has to be queued before the second.
        const auto confirm = [&] {
            return DialogHelper::answerOf<BulkChoice>(
                [&](auto answer) { confirmBulkPost(&parent, groups, recent, answer); });
        };
        QCOMPARE(confirm(), BulkChoice::CrossPost);
        QVERIFY(text.contains("Posts whose Breidbart index exceeds 20 are commonly cancelled as "
                              "spam."));
        // One article to n groups counts as the square root of n, which is the case for
        // cross-posting: 25 groups give "(index 5.0)" and 9 groups "(index 3.0)".
        QVERIFY(text.contains(QStringLiteral("(index %1)").arg(std::sqrt(groups), 0, 'f', 1)));
        // The sum is that of separate posts, not of the cross-post: 25.0 for the first row and
        // 21.0 for the second.
        QVERIFY2(text.contains(QStringLiteral("Both together: %1 (the limit is 20.0)")
                                   .arg(groups + recent, 0, 'f', 1)),
                 qPrintable(text));
        QCOMPARE(finalText, QStringLiteral("Final check: Are you sure?"));

        // No at the final check still posts nothing.
        DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* w) {
            // The first box is answered as before and only the second with No, which shows that
            // choosing the cross-post does not by itself commit to it.
            DialogHelper::answerNextMessageBox(QMessageBox::No);
            DialogHelper::find<QPushButton>(w, "crossPostButton")->click();
        });
        QCOMPARE(confirm(), BulkChoice::Cancel);
    }

    // The cross-post the warning offers, on the real server: one article to all the
    // work groups, follow-ups to the first, recorded once.
    void crossPostRun() {
        Project project = serverProject(QStringLiteral("cross"));
        project.WorkGroups = {"local.test", "local.test2", "local.test3"};
        // The message's own newsgroups are left empty: in a bulk post the groups come from the
        // project's WorkGroups.
        PostingRequest request{PostingMode::Bulk, 0, {{}, m_tag + " cross", "Once.\r\n"}};
        // Takes the place of the user's choice in the warning, which this test does not open.
        request.crossPost = true;
        PostingWindow window(project, m_state, request, {});
        trustTestServer(window);
        QList<ArticleFields> accepted;
        // With the window as context object the lambda runs in the window's thread, so the list is
        // not touched from two threads. Connected before show(), or an early result could be lost.
        connect(&window.run(), &PostingWorker::postFinished, &window,
                [&](const ArticleFields& a, bool ok) {
                    if (ok)
                        accepted << a;
                });
        window.show();
        QVERIFY(runEnded(window));
        QCOMPARE(accepted.size(), 1);
        // Read back from the server by its Message-ID, so the headers checked are those the server
        // holds and not those the client meant to send.
        const std::optional<QByteArray> article =
            TestServer::readArticle(accepted.first().MessageId);
        QVERIFY(article);
        QCOMPARE(TestServer::headerValue(*article, "Newsgroups"),
                 QByteArray("local.test,local.test2,local.test3"));
        QCOMPARE(TestServer::headerValue(*article, "Followup-To"), QByteArray("local.test"));
        // The record was empty at the start, so this article alone makes up the index: the square
        // root of 3, about 1.73, where three separate posts would have made 3.
        QCOMPARE(recentBodyIndex(recordPath(), "Once.\r\n"), std::sqrt(3.0));
        DialogHelper::find<QPushButton>(&window, "Command2")->click();
    }

    // The project's choices of Supersedes, Expires and the arrival check, set in the
    // configuration window with the keyboard alone, are the ones the next run takes.
    void periodicChoicesInConfig() {
        Project project = serverProject(QStringLiteral("configured"));
        // Nothing has been stored under this name yet, so 0 is the default and the 7 found later
        // must come from the window.
        QCOMPARE(loadPostingSettings(project.Name).expiresDays, 0);
        {
            ConfigWindow window(project);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QApplication::setActiveWindow(&window);
            // Mnemonics are shortcuts, and Qt delivers them only to the active window, so the keys
            // have to wait for this.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // A mnemonic clicks a check box the way a mouse click shows, a moment later.
            QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
            QTRY_VERIFY(DialogHelper::find<QCheckBox>(&window, "supersedeCheck")->isChecked());
            // This mnemonic moves the focus to the spin box and changes no value, so the test
            // waits for the focus before it types.
            QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
            auto* expires = DialogHelper::find<QSpinBox>(&window, "expiresDays");
            QTRY_VERIFY(expires->hasFocus());
            // Without the selection the typed 7 would join the 0 already shown instead of
            // replacing it.
            expires->selectAll();
            QTest::keyClicks(expires, "7");
            QTest::keyClick(&window, Qt::Key_K, Qt::AltModifier);
            QTRY_VERIFY(DialogHelper::find<QCheckBox>(&window, "arrivalCheck")->isChecked());
            DialogHelper::find<QPushButton>(&window, "Command1")->click(); // "Ok" stores
            QVERIFY(!window.isVisible());
        }
        const PostingSettings stored = loadPostingSettings(project.Name);
        QVERIFY(stored.supersede);
        QCOMPARE(stored.expiresDays, 7);
        QVERIFY(stored.checkArrival);
        // The settings belong to one project: storing 7 for "configured" leaves another name at
        // the default.
        QCOMPARE(loadPostingSettings(QStringLiteral("other")).expiresDays, 0);

        // Never shown: the fields are filled from the stored settings as the window is built.
        ConfigWindow again(project);
        QVERIFY(DialogHelper::find<QCheckBox>(&again, "supersedeCheck")->isChecked());
        QCOMPARE(DialogHelper::find<QSpinBox>(&again, "expiresDays")->value(), 7);
        QVERIFY(DialogHelper::find<QCheckBox>(&again, "arrivalCheck")->isChecked());
    }

    // "Sign with:" lists the keyring's secret keys once they are read in the background;
    // the key chosen by keyboard is the project's, and shows chosen when the window
    // opens again.
    void signingKeyInConfig() {
        using namespace Gnupg;
        QTemporaryDir keys;
        const QString home = makeHome(keys, "keys");
        const QString key = makeKey(home, "Weekly Poster <poster@example.test>", "rsa2048");
        QVERIFY(!key.isEmpty());
        const QByteArray oldHome = qgetenv("GNUPGHOME");
        // Set before the window is built, so that the listing finds the one key made here and not
        // those of whoever runs the test.
        qputenv("GNUPGHOME", QFile::encodeName(home));
        Project project = serverProject(QStringLiteral("signing"));
        {
            ConfigWindow window(project);
            auto* box = DialogHelper::find<PeriodicPostingBox>(&window, "periodicPosting");
            QSignalSpy listed(box, &PeriodicPostingBox::keysListed);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QApplication::setActiveWindow(&window);
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QVERIFY(listed.wait(30000));
            auto* signWith = DialogHelper::find<QComboBox>(&window, "signingKey");
            // Two entries: the one for not signing, and the single key of the test's keyring.
            QCOMPARE(signWith->count(), 2);
            QCOMPARE(signWith->currentData().toString(), QString()); // unsigned until chosen
            QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
            QTRY_VERIFY(signWith->hasFocus());
            // On a closed combo box the Down key moves the choice by one entry, here from the
            // unsigned entry to the key.
            QTest::keyClick(signWith, Qt::Key_Down);
            QVERIFY(signWith->currentText().contains("Weekly Poster <poster@example.test>"));
            QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier); // Ok keeps it; Escape cancels
            QTRY_VERIFY(!window.isVisible());
        }
        QCOMPARE(loadPostingSettings(project.Name).signingKey, key);
        {
            ConfigWindow again(project);
            auto* box = DialogHelper::find<PeriodicPostingBox>(&again, "periodicPosting");
            // The listing begins with the window's construction, so this window need not be shown.
            // The spy can still be set up afterwards, because the signal arrives only once the
            // event loop turns.
            QSignalSpy listed(box, &PeriodicPostingBox::keysListed);
            QVERIFY(listed.wait(30000));
            QCOMPARE(DialogHelper::find<QComboBox>(&again, "signingKey")->currentData().toString(),
                     key);
        }
        // Done while the temporary directory still exists; it is deleted when the function
        // returns.
        stopAgent(home);
        qputenv("GNUPGHOME", oldHome);
    }

    // Newest first, filtered by project and day; a double-click shows the whole row.
    void historyWindow() {
        {
            PostRecord record(recordPath());
            const QDateTime now = QDateTime::currentDateTimeUtc();
            // Writes one row in a run of its own. Project, day and message go into the subject and
            // the Message-ID, so a cell such as "alpha 2.2" tells which call made it.
            auto add = [&](const QString& project, int day, int message, int minutesAgo,
                           PostOutcome outcome) {
                PostRow row;
                row.run = record.startRun(project, day, int(PostingMode::DayBatch)).value;
                row.project = project;
                row.day = day;
                row.message = message;
                row.newsgroups = QStringLiteral("local.test");
                row.subject = QStringLiteral("%1 %2.%3").arg(project).arg(day).arg(message);
                row.messageId =
                    QStringLiteral("<%1.%2.%3@ours.example>").arg(project).arg(day).arg(message);
                row.outcome = outcome;
                row.time = now.addSecs(-60 * minutesAgo);
                // The row is written first and its outcome with the server's reply set afterwards
                // by id. A row added as Unknown skips that second step and so has no reply.
                const qint64 id = record.addPost(row).value;
                if (outcome == PostOutcome::Accepted)
                    record.setOutcome(id, outcome, 240, "Article received",
                                      QStringLiteral("<theirs.%1@news.example>").arg(message));
                if (outcome == PostOutcome::Refused)
                    record.setOutcome(id, outcome, 441, "No valid newsgroups", {});
            };
            add("alpha", 0, 1, 30, PostOutcome::Accepted);
            add("alpha", 2, 1, 20, PostOutcome::Refused);
            add("alpha", 2, 2, 10, PostOutcome::Accepted);
            add("beta", 2, 1, 5, PostOutcome::Unknown);
            add("beta", FileDay, 1, 40, PostOutcome::Accepted); // a part of a posted file
        }

        Project alpha;
        alpha.Name = QStringLiteral("alpha");
        HistoryWindow window(m_state, alpha);
        // Watches the model through the loading and filtering below and reports broken row or
        // index signals as failures of this test.
        QAbstractItemModelTester tester(&window.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* table = DialogHelper::find<QTableView>(&window, "historyTable");
        auto* projects = DialogHelper::find<QComboBox>(&window, "projectFilter");
        auto* days = DialogHelper::find<QComboBox>(&window, "dayFilter");
        // The project's name is there before the list of projects has been read.
        QCOMPARE(projects->currentText(), QStringLiteral("alpha"));
        const QAbstractItemModel* model = table->model();
        auto cell = [model](int row, int column) {
            return model->index(row, column).data().toString();
        };

        // The rows and the projects are read off the window's thread.
        QTRY_COMPARE(model->rowCount(), 3);
        // "All projects", alpha and beta. Filling the list must not move the choice away from
        // alpha, which is checked again two lines on.
        QTRY_COMPARE(projects->count(), 3);
        QCOMPARE(projects->itemText(2), QStringLiteral("beta"));
        QCOMPARE(projects->currentText(), QStringLiteral("alpha"));
        QCOMPARE(cell(0, PostHistoryModel::SubjectColumn), QStringLiteral("alpha 2.2"));
        QCOMPARE(cell(2, PostHistoryModel::SubjectColumn), QStringLiteral("alpha 0.1"));
        QCOMPARE(cell(0, PostHistoryModel::OutcomeColumn), QStringLiteral("accepted"));
        QCOMPARE(cell(1, PostHistoryModel::OutcomeColumn),
                 QStringLiteral("refused 441 No valid newsgroups"));
        QCOMPARE(cell(0, PostHistoryModel::MessageIdColumn),
                 QStringLiteral("<alpha.2.2@ours.example>"));
        QCOMPARE(cell(0, PostHistoryModel::ServerIdColumn),
                 QStringLiteral("<theirs.2@news.example>"));
        QCOMPARE(cell(0, PostHistoryModel::DayColumn), QStringLiteral("Wednesday"));

        // Drops the row of day 0 and keeps the two of day 2.
        days->setCurrentIndex(days->findText("Wednesday"));
        QTRY_COMPARE(model->rowCount(), 2);
        // The two filters work together: with Wednesday still chosen, beta's row of day 2 joins
        // alpha's two, while its file row stays out.
        projects->setCurrentIndex(projects->findText("All projects"));
        QTRY_COMPARE(model->rowCount(), 3);
        QCOMPARE(cell(0, PostHistoryModel::ProjectColumn), QStringLiteral("beta"));
        QCOMPARE(cell(0, PostHistoryModel::OutcomeColumn), QStringLiteral("unknown"));

        QString details;
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &details);
        // Row 0 is now beta's, so row 1 is "alpha 2.2". visualRect gives viewport coordinates,
        // which is why the clicks go to the viewport and not to the table.
        const QRect cellRect = table->visualRect(model->index(1, PostHistoryModel::SubjectColumn));
        // A double-click, as the user makes it: press and release, then the second press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
        QTRY_VERIFY(!details.isEmpty());
        for (const char* field : {"Project: alpha", "Day: Wednesday", "Message: 2",
                                  "Outcome: accepted", "Message-ID: <alpha.2.2@ours.example>",
                                  "Server's Message-ID: <theirs.2@news.example>",
                                  "Reply: 240 Article received", "Arrival: not checked"})
            QVERIFY2(details.contains(field), qPrintable(details));

        // The project filter still stands at "All projects", so the one row left is beta's part of
        // a file, recorded under FileDay instead of a weekday.
        days->setCurrentIndex(days->findText("Files"));
        QTRY_COMPARE(model->rowCount(), 1);
        QCOMPARE(cell(0, PostHistoryModel::DayColumn), QStringLiteral("File"));
        DialogHelper::find<QPushButton>(&window, "exitButton")->click();
        QVERIFY(!window.isVisible());
    }
    // Resume offers the batch of the chosen row's day while its latest run left an
    // entry, for the project shown only.
    void historyOffersResume() {
        QFile::remove(recordPath());
        Project alpha;
        alpha.Name = QStringLiteral("alpha");
        alpha.Days[2].Messages = {Message{"local.test", "first", "1\r\n"},
                                  Message{"local.test", "second", "2\r\n"}};
        // Two entries, of which the run recorded below covers only the first, so the second is
        // what Resume has to offer.
        alpha.Days[2].Batch = {"1<first>local.test", "2<second>local.test"};
        {
            PostRecord record(recordPath());
            PostRow row;
            row.project = alpha.Name;
            row.day = 2;
            row.message = 1;
            row.subject = QStringLiteral("first");
            row.messageId = QStringLiteral("<first@ours.example>");
            row.outcome = PostOutcome::Accepted;
            row.run = record.startRun(alpha.Name, 2, int(PostingMode::DayBatch)).value;
            QVERIFY(record.addPost(row).value > 0);
            // The same row serves again for beta with day, message and outcome unchanged, so that
            // the project alone makes the difference when the filter is switched.
            row.project = QStringLiteral("beta");
            row.messageId = QStringLiteral("<beta@ours.example>");
            row.run = record.startRun(row.project, 2, int(PostingMode::DayBatch)).value;
            QVERIFY(record.addPost(row).value > 0);
        }
        HistoryWindow window(m_state, alpha);
        QSignalSpy checked(&window, &HistoryWindow::resumeChecked);
        window.show();
        auto* projects = DialogHelper::find<QComboBox>(&window, "projectFilter");
        auto* resume = DialogHelper::find<QPushButton>(&window, "resumeButton");
        QTRY_VERIFY(resume->isEnabled()); // alpha's row, the second entry left
        QSignalSpy asked(&window, &HistoryWindow::resumeRequested);
        resume->click();
        QCOMPARE(asked.count(), 1);
        // The signal carries the number of the day, 2 for Wednesday, and leaves starting the run
        // to its receiver.
        QCOMPARE(asked.first().first().toInt(), 2);

        // The project list arrives later than the window; findText gives -1 until beta is in it.
        QTRY_VERIFY(projects->findText("beta") > 0);
        // Forgets the earlier checks, so that the count of 1 below belongs to the change of
        // filter.
        checked.clear();
        projects->setCurrentIndex(projects->findText("beta"));
        QTRY_COMPARE(checked.count(), 1);
        QVERIFY(!resume->isEnabled()); // not the project shown
        {
            PostRecord record(recordPath());
            PostRow second;
            second.project = alpha.Name;
            second.day = 2;
            second.message = 2;
            second.messageId = QStringLiteral("<second@ours.example>");
            second.outcome = PostOutcome::Accepted;
            // Joins the run that accepted the first message instead of starting another, so this
            // latest run now covers both entries of the batch.
            second.run = record.latestRun(alpha.Name, 2, int(PostingMode::DayBatch)).value->id;
            QVERIFY(record.addPost(second).value > 0);
        }
        checked.clear();
        // The row was added behind the window's back; going back to alpha makes it look at the
        // record again.
        projects->setCurrentIndex(projects->findText("alpha"));
        QTRY_COMPARE(checked.count(), 1);
        QCOMPARE(checked.first().first().toBool(), false);
        QVERIFY(!resume->isEnabled()); // nothing left
    }

    // "Cancel Article" on an accepted row asks first, No chosen unless the user moves to
    // Yes; Yes asks for the cancel, whose run (as the main window starts it) removes
    // the article from the server for its Cancel-Key, and the row shows "cancelled".
    void historyCancelsArticle() {
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        Project project = serverProject(QStringLiteral("cancel-window"));
        const Message message{"local.test", m_tag + " withdrawn", "Posted by mistake.\r\n"};
        PostingRequest single{PostingMode::Single, 1, message};
        single.messageNumber = 1;
        {
            // The block ends the posting window before the history opens, leaving one accepted row
            // in a record that was empty at the start.
            PostingWindow posting(project, m_state, single, {});
            trustTestServer(posting);
            posting.show();
            QVERIFY(runEnded(posting));
            QCOMPARE(posting.run().acceptedCount(), 1);
        }
        HistoryWindow window(m_state, project);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* cancel = DialogHelper::find<QPushButton>(&window, "cancelArticleButton");
        auto* table = DialogHelper::find<QTableView>(&window, "historyTable");
        QTRY_COMPARE(window.model().rowCount(), 1); // the first page, read off the thread
        QTRY_VERIFY(cancel->isEnabled());
        const PostRow posted = window.model().row(0);
        // The table holds what it shows; the record has the article whole.
        const std::optional<PostRow> whole =
            PostRecord(PostRecord::pathIn(m_state.DataDirectory)).post(posted.id).value;
        QVERIFY(whole);
        // The lock is a hash of a key, and a later cancel proves its right by showing that key.
        // Without this header on the original article, the cancel below would have nothing to
        // match.
        QVERIFY(whole->article.ExtraHeaders.first().startsWith("Cancel-Lock: sha256:"));
        QVERIFY(postRowDetails(*whole, m_state.DayNames).contains("Signed: no"));

        QSignalSpy requested(&window, &HistoryWindow::cancelRequested);
        // The question's default is No, which asks for nothing.
        QString question;
        DialogHelper::answerNextModal("cancelArticleQuestion", [&question](QWidget* box) {
            auto* messageBox = qobject_cast<QMessageBox*>(box);
            QVERIFY(messageBox);
            question = messageBox->text();
            QCOMPARE(messageBox->defaultButton(), messageBox->button(QMessageBox::No));
            // Clicks whichever button is the default, so the test follows what Enter would do.
            messageBox->defaultButton()->click();
        });
        table->setFocus();
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!question.isEmpty());
        // The history window is modal itself and becomes the active one again when the question
        // has closed. Only then does a count of 0 show that No asked for nothing.
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&window));
        QVERIFY2(question.contains(posted.postedId()), qPrintable(question));
        QCOMPARE(requested.count(), 0);
        DialogHelper::answerNextModal("cancelArticleQuestion", [](QWidget* box) {
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        cancel->click();
        // One request in all, counted since before the first question, so it comes from Yes alone.
        QTRY_COMPARE(requested.count(), 1);
        const PostRow asked = requested.first().first().value<PostRow>();
        QCOMPARE(asked.id, posted.id);

        // The window has only asked; the run is built here from the row it passed on. The message
        // stays empty because cancelRow says which article is meant.
        PostingRequest cancelRequest{PostingMode::Cancel, asked.day, {}};
        cancelRequest.cancelRow = asked;
        {
            PostingWindow run(project, m_state, cancelRequest, {});
            trustTestServer(run);
            run.show();
            QVERIFY(runEnded(run));
            QVERIFY2(run.statusLines()
                             .filter("Article cancelled: " + message.Subject.toString())
                             .size() == 1,
                     qPrintable(run.statusLines().join(u'\n')));
        }
        ServerSession session;
        QVERIFY2(session.connect(), qPrintable(session.lastText()));
        // Asks the server and not the record. An empty optional would not equal false, so the
        // check passes only on a definite answer that the article is absent.
        QCOMPARE(session.has(posted.postedId()), std::optional<bool>(false));
        // The cancel ran in another window, so the history has to be told to read the record
        // again.
        window.refresh();
        QTRY_COMPARE(window.model().index(0, PostHistoryModel::OutcomeColumn).data().toString(),
                     QStringLiteral("cancelled"));
        QTRY_VERIFY(!cancel->isEnabled()); // withdrawn once
    }
};

// Supplies main() with the application object the widgets need and runs the slots in the order
// they are declared. The moc output is included below because the class with Q_OBJECT is defined
// in a source file, not in a header.
QTEST_MAIN(TestRecordWindows)
#include "tst_recordwindows.moc"
