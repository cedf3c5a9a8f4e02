#include "newsgroups/DownloadWorker.h"
#include "newsgroups/MasterList.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/ui/NewsgroupWindow.h"
#include "support/DialogHelper.h"
#include "support/FakeNewsServer.h"
#include "support/TestServer.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <memory>

using DialogHelper::find;

namespace {

// A scripted news server for what a real one will not do on demand: list slowly,
// or drop the connection halfway through the list.
class FakeListServer : public QObject {
    Q_OBJECT
public:
    // Bursts: 2000 lines every 5 ms, the closing line with the last of them.
    // Trickle: one line a millisecond, each sent on its own.
    enum class Mode { Slow, DropMidList, Bursts, Trickle };

    FakeListServer(Mode mode, int lines)
        : m_mode(mode)
        , m_lines(lines) {
        connect(&m_server, &QTcpServer::newConnection, this, &FakeListServer::accept);
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    int linesSent() const { return m_sent; }

private:
    void accept() {
        QTcpSocket* socket = m_server.nextPendingConnection();
        socket->setParent(this);
        socket->write("200 fake server ready\r\n");
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray command = socket->readLine().trimmed();
                if (command == "CAPABILITIES")
                    socket->write("101 Capability list:\r\nVERSION 2\r\nREADER\r\n.\r\n");
                else if (command == "LIST ACTIVE")
                    startList(socket);
                else if (command == "QUIT")
                    socket->write("205 bye\r\n");
                else
                    socket->write("500 What?\r\n");
            }
        });
    }
    void startList(QTcpSocket* socket) {
        socket->write("215 list follows\r\n");
        if (m_mode == Mode::Trickle)
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* timer = new QTimer(socket);
        timer->setInterval(m_mode == Mode::Slow ? 20 : m_mode == Mode::Bursts ? 5 : 1);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer] {
            const int burst = m_mode == Mode::Bursts ? 2000 : 1;
            for (int i = 0; i < burst && m_sent < m_lines; ++i)
                socket->write(QStringLiteral("fake.group%1 10 1 y\r\n").arg(m_sent++).toLatin1());
            if (m_sent < m_lines)
                return;
            timer->stop();
            if (m_mode == Mode::DropMidList)
                socket->disconnectFromHost();
            else
                socket->write(".\r\n");
        });
        timer->start();
    }

    QTcpServer m_server;
    Mode m_mode;
    int m_lines;
    int m_sent = 0;
};

QString statusOf(QWidget* window) {
    return find<QLabel>(window, "status")->text();
}

void setBounds(QWidget* window, const QString& lower, const QString& upper) {
    // Lower first when it drops, upper first when it rises, as a user must.
    auto* text1 = find<QLineEdit>(window, "Text1");
    auto* text2 = find<QLineEdit>(window, "Text2");
    text1->setText(lower);
    text2->setText(upper);
    text1->setText(lower);
}

QStringList masterItems(NewsgroupWindow& window) {
    return window.masterModel().items();
}

// The groups whose counts the test server fixes. Others, such as the group that the
// posting tests fill, can come into any range while the suite runs.
QStringList countGroups(NewsgroupWindow& window) {
    return masterItems(window).filter(QStringLiteral("local.count."));
}

// The test server offers LIST COUNTS: these groups hold no article, however far
// apart the marks in their active lines (100, 1000, 0 and 20,000 articles).
const QStringList EmptyCountGroups{"local.count.a <0>", "local.count.b <0>", "local.count.c <0>",
                                   "local.count.d <0>"};

// The status after a download that added what the master list now holds.
QString doneText(NewsgroupWindow& window) {
    return QStringLiteral("Done! %1 newsgroups added.").arg(masterItems(window).size());
}

// Runs "Get Newsgroups" (or another button that downloads) to its end: the download
// runs on its own thread, and the window unlocks its buttons when it hears of the end.
void getNewsgroups(NewsgroupWindow* window, const char* button = "Command1") {
    QTRY_VERIFY(window->isMasterListReady());
    auto* get = find<QPushButton>(window, button);
    auto* other =
        find<QPushButton>(window, qstrcmp(button, "Command1") ? "Command1" : "newGroupsButton");
    QTest::mouseClick(get, Qt::LeftButton);
    QVERIFY(!get->isEnabled());
    QVERIFY(!other->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(get->isEnabled(), 30000);
    QVERIFY(other->isEnabled());
}

} // namespace

class TestGroupDownload : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ProgramState m_state;
    Project m_project;

    // The project's server is the test server, with its log-on.
    void useTestServer() {
        m_project.Config.Host = TestServer::plainHost();
        m_project.Config.UserName = TestServer::userName();
        m_project.Config.Password = TestServer::password();
    }
    static void trustTestServer(NewsgroupWindow& window) {
        window.download().clientOptions().caCertificates = TestServer::caCertificates();
    }

    // A shown window whose project lists from the fake server, counts 0 to 100 let in.
    std::unique_ptr<NewsgroupWindow> windowListingFrom(const FakeListServer& server) {
        m_project.Config.Host = server.host();
        auto window = std::make_unique<NewsgroupWindow>(m_project, m_state);
        window->show();
        setBounds(window.get(), "0", "100");
        return window;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_state.DataDirectory = m_dir.path() + u'/';
    }
    void init() {
        m_project = Project{};
        QVERIFY(writeMasterList(m_state.dataFile(MasterListFileName), {"old.group <5>"}).ok);
    }

    void downloadFromTheServer() {
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        useTestServer();
        NewsgroupWindow window(m_project, m_state);
        trustTestServer(window);
        QAbstractItemModelTester tester(&window.masterModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();

        // The counts are the server's exact ones (LIST COUNTS), and both bounds are
        // inclusive.
        setBounds(&window, "0", "0");
        getNewsgroups(&window);
        QCOMPARE(statusOf(&window), doneText(window));
        QCOMPARE(countGroups(window), EmptyCountGroups);
        for (const char* name : {"Command1", "Command2", "Command4", "Command5", "Command6",
                                 "Command7", "newGroupsButton"})
            QVERIFY2(find<QPushButton>(&window, name)->isEnabled(), name);
        // The master list now has the server's time of this download.
        QVERIFY(window.lastFetch().isValid());
        QVERIFY(qAbs(window.lastFetch().secsTo(QDateTime::currentDateTimeUtc())) < 600);

        // A second download counts only its own groups.
        setBounds(&window, "100", "20000");
        getNewsgroups(&window);
        QCOMPARE(statusOf(&window), doneText(window));
        QCOMPARE(countGroups(window), QStringList());
    }

    // Where the server offers no LIST COUNTS, a group's count is the span of its
    // article numbers, high - low + 1.
    void countsFollowTheListForm_data() {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("LIST COUNTS") << QByteArray("VERSION 2\r\nREADER\r\nLIST ACTIVE COUNTS\r\n")
                                     << QStringList{"b.g <100>", "c.g <500>"};
        QTest::newRow("LIST ACTIVE") << QByteArray("VERSION 2\r\nREADER\r\nLIST ACTIVE\r\n")
                                     << QStringList{"a.g <100>", "b.g <1000>"};
    }
    void countsFollowTheListForm() {
        QFETCH(QByteArray, capabilities);
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.setCapabilities(capabilities);
        server.on("LIST COUNTS", {.text = "215 counts\r\na.g 150 51 1001 y\r\nb.g 1000 1 100 "
                                          "y\r\nc.g 20000 1 500 m\r\n.\r\n"});
        server.on("LIST ACTIVE", {.text = "215 list\r\na.g 150 51 y\r\nb.g 1000 1 y\r\nc.g "
                                          "20000 1 m\r\n.\r\n"});
        m_project.Config.Host = server.host();
        NewsgroupWindow window(m_project, m_state);
        window.show();
        setBounds(&window, "100", "1000");
        getNewsgroups(&window);
        QTEST(masterItems(window), "items");
        QCOMPARE(statusOf(&window), doneText(window));
        // A server that does not tell its time leaves the list without one.
        QVERIFY(!window.lastFetch().isValid());
    }

    // "Get New Groups" after the server's operator made groups: only those are
    // fetched, filtered as a download is, each listed once; the time travels with
    // the list through "newslist.dat".
    void getNewGroupsAfterNewgroup() {
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        useTestServer();
        const QString path = m_state.dataFile(MasterListFileName);
        auto window = std::make_unique<NewsgroupWindow>(m_project, m_state);
        trustTestServer(*window);
        window->show();
        setBounds(window.get(), "0", "0");
        QTRY_VERIFY(window->isMasterListReady());

        // A list without the time of its fetch (as every older file is) cannot say
        // which groups are new.
        auto* newGroups = find<QPushButton>(window.get(), "newGroupsButton");
        QTest::mouseClick(newGroups, Qt::LeftButton);
        QCOMPARE(statusOf(window.get()), FullDownloadFirstText());
        QCOMPARE(masterItems(*window), QStringList{"old.group <5>"});
        QVERIFY(newGroups->isEnabled());

        getNewsgroups(window.get());
        const QDateTime fetched = window->lastFetch();
        QVERIFY(fetched.isValid());
        const qsizetype listed = masterItems(*window).size();
        const QStringList made = TestServer::uniqueGroupNames(QStringLiteral("window"), 2);
        TestServer::createGroups(made);
        const auto cleanup = qScopeGuard([&] { TestServer::removeGroups(made); });

        getNewsgroups(window.get(), "newGroupsButton");
        QCOMPARE(statusOf(window.get()), NewGroupsAddedText(2));
        QCOMPARE(masterItems(*window).size(), listed + 2);
        for (const QString& name : made)
            QVERIFY2(masterItems(*window).contains(name + " <0>"), qPrintable(name));
        QVERIFY(window->lastFetch() >= fetched);

        // Asked again (the time has a margin): nothing is listed twice.
        getNewsgroups(window.get(), "newGroupsButton");
        QCOMPARE(statusOf(window.get()), NewGroupsAddedText(0));
        QCOMPARE(masterItems(*window).size(), listed + 2);

        // The bounds apply to new groups too.
        const QStringList more = TestServer::uniqueGroupNames(QStringLiteral("window"), 1);
        TestServer::createGroups(more);
        const auto cleanupMore = qScopeGuard([&] { TestServer::removeGroups(more); });
        setBounds(window.get(), "1", "10");
        getNewsgroups(window.get(), "newGroupsButton");
        QCOMPARE(statusOf(window.get()), NewGroupsAddedText(0));
        QVERIFY(!masterItems(*window).contains(more.first() + " <0>"));

        // "Exit" keeps the time with the list.
        const QDateTime last = window->lastFetch();
        QTest::mouseClick(find<QPushButton>(window.get(), "Command2"), Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(readMasterListFile(path).lastFetch, last);
        NewsgroupWindow reopened(m_project, m_state);
        QTRY_VERIFY(reopened.isMasterListReady());
        QCOMPARE(reopened.lastFetch(), last);
        QCOMPARE(reopened.masterModel().size(), listed + 2);
    }

    // The download talks to the server on a thread of its own: it runs to its end
    // while the window's thread is held and never turns its event loop.
    void downloadRunsOffTheWindowThread() {
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        useTestServer();
        NewsgroupWindow window(m_project, m_state);
        trustTestServer(window);
        window.show();
        setBounds(&window, "0", "0");
        QSemaphore ended;
        connect(
            &window.download(), &DownloadWorker::finished, &window.download(),
            [&] { ended.release(); }, Qt::DirectConnection);
        auto* get = find<QPushButton>(&window, "Command1");
        QTRY_VERIFY(window.isMasterListReady());
        QTest::mouseClick(get, Qt::LeftButton); // returns at once
        QVERIFY(!get->isEnabled());

        // Held here, without the event loop, until the run's own thread says it ended.
        QVERIFY(ended.tryAcquire(1, 30000));
        QVERIFY(!get->isEnabled()); // the window has not heard of it yet

        QTRY_VERIFY(get->isEnabled());
        QCOMPARE(statusOf(&window), doneText(window));
        QCOMPARE(countGroups(window), EmptyCountGroups);
    }

    void hostIsRequiredBeforeConnecting() {
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        int asked = 0;
        bool lockedWhenAsked = false;
        QPushButton* get = nullptr;
        NewsgroupWindow window(m_project, m_state, [&](std::function<void(bool)> then) {
            ++asked;
            lockedWhenAsked = get && !get->isEnabled();
            m_project.Config.Host = TestServer::plainHost();
            then(true);
        });
        get = find<QPushButton>(&window, "Command1");
        trustTestServer(window);
        window.show();
        setBounds(&window, "0", "0");
        getNewsgroups(&window);
        QCOMPARE(asked, 1);
        QVERIFY(lockedWhenAsked);
        QCOMPARE(statusOf(&window), doneText(window));
        QCOMPARE(countGroups(window), EmptyCountGroups);

        // No host at all: the download ends as a failed connection.
        NewsgroupWindow noHost(m_project, m_state,
                               [](std::function<void(bool)> then) { then(false); });
        noHost.show();
        getNewsgroups(&noHost);
        QCOMPARE(statusOf(&noHost), QStringLiteral("Connection failed! Check config settings. "));
        QCOMPARE(masterItems(noHost), QStringList{"old.group <5>"});
    }

    void connectionFailureKeepsTheMasterList() {
        QTcpServer closed; // a port that nobody listens on once this is closed
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        m_project.Config.Host = QStringLiteral("127.0.0.1:%1").arg(port);
        NewsgroupWindow window(m_project, m_state);
        window.show();
        getNewsgroups(&window);
        QVERIFY2(statusOf(&window).startsWith("Connection failed! Check config settings. "),
                 qPrintable(statusOf(&window)));
        QVERIFY2(statusOf(&window).size() > 42, "the client's reason follows the text");
        QCOMPARE(masterItems(window), QStringList{"old.group <5>"});
        QVERIFY(find<QPushButton>(&window, "Command1")->isEnabled());
    }

    void stopWhileListing() {
        FakeListServer server(FakeListServer::Mode::Slow, 500);
        const auto window = windowListingFrom(server);
        bool stopped = false;
        auto* stop = find<QPushButton>(window.get(), "Command3");
        connect(&window->masterModel(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (window->masterModel().size() >= 3 && !stopped) {
                QVERIFY(stop->isEnabled());
                stopped = true;
                QTimer::singleShot(0, stop, &QPushButton::click);
            }
        });
        getNewsgroups(window.get());
        QVERIFY(stopped);
        QVERIFY2(server.linesSent() < 500, "Stop ends the download before the list ends");
        const qsizetype added = masterItems(*window).size();
        QVERIFY(added >= 3 && added < 500);
        QCOMPARE(statusOf(window.get()), QStringLiteral("Done! %1 newsgroups added.").arg(added));
        QVERIFY(!window->lastFetch().isValid()); // a list cut short has no time
        // Lines still on their way are no part of the ended download.
        const int sent = server.linesSent();
        QTRY_VERIFY(server.linesSent() >= sent + 3);
        QCOMPARE(masterItems(*window).size(), added);
    }

    void longListArrivingInBursts() {
        // Lines keep arriving while the handler works through earlier ones; the
        // last of them and the list's end must still be seen.
        FakeListServer server(FakeListServer::Mode::Bursts, 40000);
        const auto window = windowListingFrom(server);
        window->download().clientOptions().timeoutMs = 5000;
        getNewsgroups(window.get());
        QCOMPARE(statusOf(window.get()), QStringLiteral("Done! 40000 newsgroups added."));
        const QStringList items = masterItems(*window);
        QCOMPARE(items.size(), 40000);
        // The groups come in number order (group10 before group2), in many bundles.
        const auto byCase = [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        };
        QVERIFY(std::is_sorted(items.cbegin(), items.cend(), byCase));
        QVERIFY(items.contains("fake.group39999 <10>"));
    }

    // Every bundle costs the window a merge as long as its list: the groups reach it
    // by the clock, at most one bundle per 50 ms (and the rest at the end), however
    // many pieces the list arrives in.
    void aTrickledListArrivesInFewBundles() {
        FakeListServer server(FakeListServer::Mode::Trickle, 400);
        const auto window = windowListingFrom(server);
        int bundles = 0;
        connect(&window->download(), &DownloadWorker::groupsArrived, this, [&] { ++bundles; });
        QElapsedTimer clock;
        clock.start();
        getNewsgroups(window.get());
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(masterItems(*window).size(), 400);
        QVERIFY2(bundles <= elapsed / 50 + 2,
                 qPrintable(QStringLiteral("%1 bundles in %2 ms").arg(bundles).arg(elapsed)));
    }

    void failureMidListKeepsWhatArrived() {
        FakeListServer server(FakeListServer::Mode::DropMidList, 40);
        const auto window = windowListingFrom(server);
        getNewsgroups(window.get());
        QVERIFY2(statusOf(window.get()).startsWith("Error while getting newsgroups! "),
                 qPrintable(statusOf(window.get())));
        QCOMPARE(masterItems(*window).size(), 40);
        QVERIFY(masterItems(*window).contains("fake.group39 <10>"));
    }
};

QTEST_MAIN(TestGroupDownload)
#include "tst_groupdownload.moc"
