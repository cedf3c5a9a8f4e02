// The real program as a child process, ended by signals at the moments that
// used to lose data: during its start-up load, during the save that a first
// signal started, and while its start-up message box is open. Each waits for
// the program's own report of where it stands, never for a fixed time.

#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QString Program = QStringLiteral(TARNWELL_BINARY_DIR "/src/app/tarnwell");
// An upper limit for the waits, not a delay: the QTRY macros go on as soon as their condition
// holds.
constexpr int kGenerousMs = 120000;

// A project large enough that loading and saving it take a while.
Project sizeableProject() {
    Project p;
    p.Name = QStringLiteral("default");
    p.Config.Host = QStringLiteral("news.example.org");
    p.WorkGroups = {QStringLiteral("alt.test"), QStringLiteral("misc.test")};
    const QString body = QString(900, QLatin1Char('b')) + QStringLiteral("\r\nend");
    // Every day gets 6000 bodies of 905 characters, about 5.4 million characters a day, which is
    // what gives the signals time to land in the middle of the work.
    for (int d = 0; d < DayCount; ++d) {
        DaySlot& slot = p.Days[d];
        slot.Messages.clear();
        for (int i = 0; i < 6000; ++i)
            slot.Messages.append({QStringLiteral("alt.test"),
                                  QStringLiteral("Day %1 message %2").arg(d).arg(i + 1), body});
        // The pattern holds %1 twice and the first arg() fills both places, so i = 1 on day 0
        // gives "1<Day 0 message 1>alt.test", the number and subject of the first message appended
        // above.
        for (int i = 1; i <= 1000; ++i)
            slot.Batch.append(QStringLiteral("%1<Day %2 message %1>alt.test").arg(i).arg(d));
    }
    return p;
}

} // namespace

class TerminationTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Ends in a slash, because projects() appends its folder name directly.
    QString m_data;
    QProcess m_program;
    QByteArray m_log; // what the program reported on stderr

    QString projects() const { return m_data + QStringLiteral("projects/"); }

    // Writes the settings file below the XDG_CONFIG_HOME that start() gives the program. QSettings
    // stores the change at the latest when it is destroyed on return, so call this before start().
    void setDataPath(const QString& path) {
        QSettings settings(m_home.path() + QStringLiteral("/config/TWL/TWL.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("data/path"), path);
    }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/share"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The waits read the reports of this log category from stderr; with the category off they
        // would run into their time limit.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarnwell.life.info=true"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::SeparateChannels);
        // A report left over from an earlier test would satisfy waitForReport() at once.
        m_log.clear();
        connect(&m_program, &QProcess::readyReadStandardError, this,
                [this] { m_log += m_program.readAllStandardError(); });
        m_program.start(Program, {});
        QVERIFY2(m_program.waitForStarted(), qPrintable(m_program.errorString()));
    }

    // A program that has already ended has no id; kill(0) would signal this test's
    // own process group.
    void signal(int number) {
        const qint64 pid = m_program.processId();
        QVERIFY2(pid > 0, "the program ended before the signal");
        QCOMPARE(::kill(pid_t(pid), number), 0);
    }

    // Searches everything logged since start(), so a report that has already arrived counts too.
    // The wait runs the event loop, which lets the lambda in start() add new output to m_log.
    void waitForReport(const char* text) {
        QTRY_VERIFY2_WITH_TIMEOUT(m_log.contains(text), qPrintable(QString::fromUtf8(m_log)),
                                  kGenerousMs);
    }

    void waitForExit(int code) {
        QTRY_VERIFY_WITH_TIMEOUT(m_program.state() == QProcess::NotRunning, kGenerousMs);
        // Picks up what is still buffered, since the tests look for the last reports in m_log
        // after this returns.
        m_log += m_program.readAllStandardError();
        // A process that dies of an unhandled signal gives CrashExit, so this shows that the
        // program handled the signal and ended by itself.
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), code);
    }

    Project readBack() const {
        Project p;
        p.Name = QStringLiteral("default");
        // QVERIFY returns without a value and cannot be used in a function that returns a Project,
        // so the failure is recorded by hand.
        if (!LoadProject(p, projects(), [](const QString&) {}).ok)
            QTest::qFail("the project file does not load", __FILE__, __LINE__);
        return p;
    }

private slots:
    void initTestCase() { QVERIFY(QFile::exists(Program)); }

    void init() {
        // Numbers the data folders, /data1/ then /data2/, so that no test finds the project file
        // of another.
        static int run = 0;
        m_data = m_home.path() + QStringLiteral("/data%1/").arg(++run);
        QVERIFY(QDir().mkpath(projects()));
        setDataPath(m_data);
    }

    void cleanup() {
        // Reached with a live program when a test failed half-way. The one QProcess serves all
        // tests and must have ended before it can start again.
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        disconnect(&m_program, nullptr, this, nullptr);
    }

    void signalDuringTheStartUpLoad() {
        const Project stored = sizeableProject();
        QVERIFY(SaveProject(stored, projects(), [](const QString&) {}).ok);
        const qint64 size = QFileInfo(projects() + QStringLiteral("default.twp")).size();
        start();
        waitForReport("load started");
        signal(SIGTERM);
        waitForExit(0);
        QVERIFY2(m_log.contains("ended"), m_log.constData());
        // A fast machine may finish the load first. That is noted but does not fail the test,
        // since the file must be unharmed either way.
        if (!m_log.contains("termination requested while busy"))
            qInfo("the load had ended before the signal arrived");
        QCOMPARE(QFileInfo(projects() + QStringLiteral("default.twp")).size(), size);
        QCOMPARE(readBack(), stored);
        QVERIFY(!QFile::exists(projects() + QStringLiteral("default.twp.damaged")));
    }

    void secondSignalDuringTheSave() {
        const Project stored = sizeableProject();
        QVERIFY(SaveProject(stored, projects(), [](const QString&) {}).ok);
        start();
        waitForReport("load finished");
        signal(SIGTERM);
        waitForReport("save started");
        signal(SIGINT); // never skips the save that runs
        waitForExit(0);
        // Exactly one finished save: the second signal neither cut it short nor caused another.
        QCOMPARE(m_log.count("save finished ok"), 1);
        QCOMPARE(readBack(), stored);
    }

    void signalWhileTheStartUpMessageBoxIsOpen() {
        // A plain file stands where the data path needs a folder, so nothing can be created below
        // it and the program has to show its error.
        QFile blocker(m_home.path() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setDataPath(blocker.fileName() + QStringLiteral("/data/"));
        start();
        waitForReport("data folder error shown");
        signal(SIGTERM);
        waitForExit(1); // it could not start; the signal ended it all the same
    }
};

QTEST_GUILESS_MAIN(TerminationTest)
#include "tst_termination.moc"
