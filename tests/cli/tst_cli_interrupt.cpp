/*
 * Runs the posting program as a separate process against a live news server and judges it by what
 * the server then holds. `batch()` builds a project whose subjects start with a tag unique to this
 * test run, the project is saved to a temporary folder, and `arguments()` points the program at
 * it. One test polls the program's output file to choose when to send the signal, starts a second
 * run on the same folder and counts subjects; the other cuts the project file short first. Both
 * read the next article number before they start the program, so that only later articles are
 * looked at.
 */
#include "support/ProgramRun.h"
#include "support/TestFiles.h"
#include "support/TestServer.h"

#include "common/ActionLog.h"
#include "posting/PostRecord.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// tarnwell-post broken off at a random moment of a long batch, by each signal a
// scheduler or a user sends and by a kill, then finished by the next run: every
// entry reaches the real server exactly once, and the record stays whole.
namespace {

// Large enough to leave work after the break: the moment is drawn from the first third, so 200 or
// more entries are still to be reported when it is reached.
constexpr int BatchSize = 300;

QStringList linesIn(const QString& path) {
    QFile file(path);
    // No lines rather than a failure, so a poll that cannot read the file yet simply tries again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return unstampedLines(QString::fromUtf8(file.readAll()), Stamps::Optional);
}

// Lines that start so, after the "[N] " that names a connection when there are several.
int countStarting(const QStringList& lines, const QString& start) {
    // One digit is enough for the four connections used here: "[3] Article posted: x" is counted
    // as "Article posted: x", and a line without the number is left as it is.
    static const QRegularExpression connection(QStringLiteral("^\\[\\d\\] "));
    return int(std::count_if(lines.cbegin(), lines.cend(), [&start](QString line) {
        return line.remove(connection).startsWith(start);
    }));
}

} // namespace

class TestCliInterrupt : public QObject {
    Q_OBJECT

    QTemporaryDir m_home; // the per-user settings of this test alone, the programs' too
    // Starts each subject, which tells this run's articles from others in the same group.
    QString m_tag;
    // Shared by the rows, so a row's moment depends on the seed and on how many rows drew before
    // it.
    QRandomGenerator m_random;

    Project batch(const QString& name, int size) {
        Project p;
        p.Name = name;
        p.Config.Host = TestServer::plainHost();
        p.Config.UserName = TestServer::userName();
        p.Config.Password = TestServer::password();
        p.Config.SenderAddress = QStringLiteral("Cron <cron@poster.example>");
        // Keeps the numbering true whatever a new project starts with: a batch entry names its
        // message by position, counted from 1. Index 2 is the day that `arguments()` calls "wed".
        p.Days[2].Messages.clear();
        for (int i = 1; i <= size; ++i) {
            p.Days[2].Messages << Message{"local.test",
                                          QStringLiteral("%1 %2 %3").arg(m_tag, name).arg(i),
                                          QStringLiteral("Entry %1.\r\n").arg(i)};
            p.Days[2].Batch << QStringLiteral("%1<x>local.test").arg(i);
        }
        return p;
    }

    // Both runs must get the same folder, project and day, or the second would not find what the
    // first left.
    static QStringList arguments(const QString& dataDir, const QString& name, int connections) {
        return {"--data-dir",    dataDir,
                "--project",     name,
                "--day",         "wed",
                "--ca-file",     TestServer::innRoot() + "/etc/ca.pem",
                "--connections", QString::number(connections)};
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Set in this process before any program is started, because child processes inherit it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        m_tag = TestServer::uniqueTag(QStringLiteral("int"));
        const quint32 seed = QRandomGenerator::system()->generate();
        m_random.seed(seed);
        // Logged so that a failing run's moments can be drawn again from the same seed.
        qInfo("moments drawn with seed %u", seed);
    }

    void interruptedThenFinished_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("signalName");
        QTest::addColumn<bool>("loseRecord"); // the record is gone before the next run
        QTest::addColumn<int>("connections");
        QTest::newRow("kill") << int(SIGKILL) << "SIGKILL" << false << 1;
        // The same values as the row above, but its own draw breaks the batch off at another
        // moment.
        QTest::newRow("kill again") << int(SIGKILL) << "SIGKILL" << false << 1;
        QTest::newRow("term") << int(SIGTERM) << "SIGTERM" << false << 1;
        QTest::newRow("int") << int(SIGINT) << "SIGINT" << false << 1;
        QTest::newRow("hup") << int(SIGHUP) << "SIGHUP" << false << 1;
        QTest::newRow("kill, record lost") << int(SIGKILL) << "SIGKILL" << true << 1;
        QTest::newRow("term, record lost") << int(SIGTERM) << "SIGTERM" << true << 1;
        QTest::newRow("kill, 4 connections") << int(SIGKILL) << "SIGKILL" << false << 4;
        QTest::newRow("term, 4 connections") << int(SIGTERM) << "SIGTERM" << false << 4;
        QTest::newRow("kill, record lost, 4 connections") << int(SIGKILL) << "SIGKILL" << true << 4;
    }
    void interruptedThenFinished() {
        QFETCH(int, signalNumber);
        QFETCH(QString, signalName);
        QFETCH(bool, loseRecord);
        QFETCH(int, connections);
        QTemporaryDir dir;
        const QString dataDir = dir.path() + u'/';
        QVERIFY(QDir().mkpath(dataDir + "projects"));
        // Serves as project name, file name and part of the subject: "kill, 4 connections" becomes
        // "kill4connections". The names stay distinct between rows.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).remove(u' ').remove(u',');
        QVERIFY(
            SaveProject(batch(name, BatchSize), dataDir + "projects/", [](const QString&) {}).ok);
        const qint64 from = TestServer::nextArticleNumber("local.test");
        // `bounded(100)` gives 0 to 99, so the moment lies between 1 and 100 and at least one
        // article is out before the signal.
        const int moment = 1 + int(m_random.bounded(BatchSize / 3));

        // The scheduler's way: standard output into a file.
        const QString outPath = dir.filePath("out.txt");
        QProcess first;
        first.setStandardOutputFile(outPath);
        first.start(PostProgram, arguments(dataDir, name, connections));
        QVERIFY(first.waitForStarted());
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // A program that has ended also stops the wait, so the check below
                         // reports it at once instead of after two minutes.
                         return countStarting(linesIn(outPath), "Article posted: ") >= moment ||
                                first.state() == QProcess::NotRunning;
                     },
                     120000),
                 "the run posted too little");
        QVERIFY2(first.state() == QProcess::Running, "the run ended before it could be broken off");
        ::kill(pid_t(first.processId()), signalNumber);
        const ProgramOutcome stopped = finishProgram(first);
        const QStringList out = linesIn(outPath);
        // SIGKILL cannot be caught, so closing lines can be asked only of the other signals.
        if (signalNumber != SIGKILL) {
            // It ends its own way, every line out, the last one naming the signal.
            const QString last = QStringLiteral("Stopped by signal %1.").arg(signalName);
            QCOMPARE(stopped.exitCode, 1);
            QCOMPARE(out.last(), last);
            QVERIFY(countStarting(out, "Articles accepted: ") == 1);
            QVERIFY(out.contains("Disconnected from newsgroup host."));
            const LogLines log = readLog(dataDir + LogFileName);
            QVERIFY(log.ok);
            // The log puts the text in quotes: for SIGTERM its last line starts with "Stopped by
            // signal SIGTERM." and a space after the closing quote.
            QVERIFY2(log.lines.last().startsWith(u'"' + last + u' '), qPrintable(log.lines.last()));
        }
        if (loseRecord) {
            // SQLite may keep committed rows in the -wal file, which a killed program leaves
            // behind, so the side files must go along with the database.
            for (const QString suffix : {"", "-wal", "-shm"})
                QVERIFY(!QFile::exists(PostRecord::pathIn(dataDir) + suffix) ||
                        QFile::remove(PostRecord::pathIn(dataDir) + suffix));
        }

        // The next run finishes the batch: a resume, or with the record lost the
        // same day's batch again.
        const QStringList again = loseRecord ? QStringList{} : QStringList{"--resume"};
        const ProgramOutcome finished =
            runProgram(PostProgram, arguments(dataDir, name, connections) + again);
        const QStringList lines = unstampedLines(finished.out, Stamps::Optional);
        QVERIFY2(finished.exitCode == 0, qPrintable(finished.out + finished.err));
        // At least, not exactly: the program goes on posting between the last poll and the signal.
        if (loseRecord)
            QVERIFY(countStarting(lines, "Already on the server: ") >= moment);

        // Keyed by subject, which is unique to an entry: a lost entry makes the size 299, a
        // doubled one gives a count of 2.
        QHash<QString, int> copies;
        for (const auto& [subject, id] : TestServer::overview("local.test", from))
            if (subject.startsWith(m_tag + u' ' + name + u' '))
                ++copies[subject];
        QCOMPARE(copies.size(), BatchSize);
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("%1 copies of %2").arg(it.value()).arg(it.key())));
        QCOMPARE(sqliteIntegrity(PostRecord::pathIn(dataDir)), QStringLiteral("ok"));
    }

    // A project file cut short is never posted as what little of it could be read.
    void aCutProjectPostsNothing_data() {
        QTest::addColumn<double>("kept"); // the share of the file left
        QTest::newRow("in the configuration") << 0.02;
        QTest::newRow("in the days") << 0.5;
        QTest::newRow("near the end") << 0.97;
    }
    void aCutProjectPostsNothing() {
        QFETCH(double, kept);
        QTemporaryDir dir;
        const QString dataDir = dir.path() + u'/';
        QVERIFY(QDir().mkpath(dataDir + "projects"));
        QVERIFY(SaveProject(batch("cut", 3), dataDir + "projects/", [](const QString&) {}).ok);
        QFile file(dataDir + "projects/cut.twp");
        // Rounds down to whole bytes: 0.97 of a 1,000-byte file keeps 970.
        QVERIFY(file.resize(qint64(file.size() * kept)));

        const qint64 from = TestServer::nextArticleNumber("local.test");
        const ProgramOutcome o = runProgram(PostProgram, arguments(dataDir, "cut", 1));
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.contains("cut.twp.damaged") && o.err.contains("Nothing was posted."),
                 qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
        for (const auto& [subject, id] : TestServer::overview("local.test", from))
            QVERIFY(!subject.startsWith(m_tag + " cut "));
        // The run has to stop before it creates a record, not merely leave one without rows.
        QVERIFY(!QFile::exists(PostRecord::pathIn(dataDir)));
    }
};

// Needs no display, yet provides the application object and event loop that `qWaitFor` and
// `QProcess` work with.
QTEST_GUILESS_MAIN(TestCliInterrupt)
#include "tst_cli_interrupt.moc"
