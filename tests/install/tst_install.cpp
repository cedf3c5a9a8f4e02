/*
 * Builds one installed tree and then examines it from outside. The first slot runs the install
 * into a temporary directory, and Qt Test runs no other slot if that one fails, so the later tests
 * can take the tree for granted. They list its files, parse them or start programs through
 * runProgram, and judge each run by exit code, standard output and standard error. Slots ending in
 * _data supply the rows for the slot of the same name; they run after the install too, so their
 * rows can hold installed paths.
 */
#include "support/ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Installs the build tree into a temporary prefix, the way the Debian package is made,
// and checks what a user meets there: the programs' manners, the manual pages and the
// desktop data that software centres read.

namespace {

// Names the desktop entry, the icon and the metainfo file, and is also the value of the entry's
// Icon line, so all of these must change together.
const QString AppId = QStringLiteral("io.github.tarnwell.Tarnwell");

// Gives the full path found on PATH, or an empty string when there is none. initTestCase rules out
// the empty case for every tool used here.
QString tool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// No display of any kind: what a shell over ssh or a cron job has.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run often sets it to "offscreen", which would let a program
    // that needs a display start all the same and hide the mistake.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString installed(const QString& path) const { return m_prefix.filePath(path); }

    // Formats the installed page itself: -l takes a file path instead of searching the manual
    // path. The fixed width and locale make the text independent of the caller's terminal and
    // language, which the tests that match its layout need.
    ProgramOutcome renderManPage(const QString& page, int width = 80) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MANWIDTH"), QString::number(width));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return runProgram(tool(QStringLiteral("man")),
                          {QStringLiteral("--warnings"), QStringLiteral("-l"),
                           installed(QStringLiteral("share/man/man1/%1.1.gz").arg(page))},
                          environment);
    }

private slots:
    void initTestCase() {
        // Checked before anything runs, so that a missing tool is reported by name and not as a
        // puzzling failure in a later test.
        for (const char* name : {"cmake", "man", "desktop-file-validate", "appstreamcli"})
            QVERIFY2(!tool(QString::fromLatin1(name)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: run scripts/setup").arg(name)));
        QVERIFY(m_prefix.isValid());
        const ProgramOutcome o =
            runProgram(tool(QStringLiteral("cmake")),
                       {QStringLiteral("--install"), QStringLiteral(TARNWELL_BINARY_DIR),
                        QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
    }

    // The whole tree, so that a file left out of the package (or one that lands in the
    // wrong place) shows here.
    void installsTheExpectedFiles() {
        QStringList files;
        QDirIterator it(m_prefix.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_prefix.path()).relativeFilePath(it.next());
        // The iterator promises no order, so both lists must be sorted alike. The order is by
        // character code: '-' comes before '.', which puts tarnwell-post.1.gz ahead of
        // tarnwell.1.gz. A new entry in the expected list has to go in its sorted place.
        files.sort();
        const QStringList expected{
            QStringLiteral("bin/tarnwell"),
            QStringLiteral("bin/tarnwell-post"),
            QStringLiteral("share/applications/%1.desktop").arg(AppId),
            QStringLiteral("share/doc/tarnwell/copyright"),
            QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId),
            QStringLiteral("share/man/man1/tarnwell-post.1.gz"),
            QStringLiteral("share/man/man1/tarnwell.1.gz"),
            QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId),
        };
        QCOMPARE(files, expected);
    }

    void programsAnswer_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display"); // false: started with no display at all
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outStart");
        QTest::addColumn<QString>("err");

        const QString version = QStringLiteral(TARNWELL_VERSION);
        for (const QString& program :
             {QStringLiteral("tarnwell"), QStringLiteral("tarnwell-post")}) {
            const QByteArray p = program.toUtf8();
            // The expected text ends in a newline, so a longer version that merely begins with the
            // right one does not pass.
            QTest::newRow(p + " --version")
                << program << QStringList{"--version"} << false << 0
                << QStringLiteral("%1 %2\n").arg(program, version) << QString();
            QTest::newRow(p + " -v")
                << program << QStringList{"-v"} << false << 0
                << QStringLiteral("%1 %2\n").arg(program, version) << QString();
            QTest::newRow(p + " --help") << program << QStringList{"--help"} << false << 0
                                         << QStringLiteral("Usage: %1").arg(program) << QString();
            QTest::newRow(p + " -h") << program << QStringList{"-h"} << false << 0
                                     << QStringLiteral("Usage: %1").arg(program) << QString();
            // The valid --help after the bad option must not rescue the call: the row expects exit
            // code 2 and nothing on standard output.
            QTest::newRow(p + " unknown option")
                << program << QStringList{"--loud", "--help"} << true << 2 << QString()
                << QStringLiteral("%1: unknown option --loud (see --help)\n").arg(program);
            QTest::newRow(p + " unexpected argument")
                << program << QStringList{"weekly"} << true << 2 << QString()
                << QStringLiteral("%1: unexpected argument \"weekly\" (see --help)\n").arg(program);
            QTest::newRow(p + " value after a switch")
                << program << QStringList{"--version=2"} << true << 2 << QString()
                << QStringLiteral("%1: unexpected value after '--version' (see --help)\n")
                       .arg(program);
        }
    }
    void programsAnswer() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, outStart);
        QFETCH(QString, err);

        const ProgramOutcome o =
            runProgram(installed("bin/" + program), arguments,
                       display ? QProcessEnvironment::systemEnvironment() : withoutDisplay());
        QCOMPARE(o.exitCode, exitCode);
        QCOMPARE(o.err, err);
        // Every string starts with the empty string, so an empty expectation needs an exact
        // comparison; startsWith would accept any output.
        if (outStart.isEmpty())
            QCOMPARE(o.out, QString());
        else
            QVERIFY2(o.out.startsWith(outStart), qPrintable(o.out));
    }

    void manPagesRender_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("width");
        for (const char* page : {"tarnwell", "tarnwell-post"})
            for (int width : {80, 60}) {
                QTest::addRow("%s at %d columns", page, width) << page << width;
            }
    }
    void manPagesRender() {
        QFETCH(QString, page);
        QFETCH(int, width);
        const ProgramOutcome o = renderManPage(page, width);
        QCOMPARE(o.exitCode, 0);
        // The formatter's warnings arrive on standard error and need not change the exit code, so
        // both are checked.
        QCOMPARE(o.err, QString());
        QVERIFY2(o.out.startsWith(page.toUpper() + "(1)"), qPrintable(o.out.left(200)));
        QVERIFY2(o.out.contains(QStringLiteral("Tarnwell " TARNWELL_VERSION)),
                 "the page's footer names another version");
        // A heading stands alone at the left margin. The newlines on both sides keep a word such
        // as FILES inside indented text from counting as one.
        for (const char* section :
             {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "SECURITY"})
            QVERIFY2(o.out.contains(QStringLiteral("\n%1\n").arg(section)), section);
    }

    // Every option that --help lists has its paragraph in the manual page.
    void manPagesDescribeEveryOption_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("tarnwell") << QStringLiteral("tarnwell");
        QTest::newRow("tarnwell-post") << QStringLiteral("tarnwell-post");
    }
    void manPagesDescribeEveryOption() {
        QFETCH(QString, program);
        const ProgramOutcome help =
            runProgram(installed("bin/" + program), {"--help"}, withoutDisplay());
        QCOMPARE(help.exitCode, 0);
        const QString optionList = help.out.mid(help.out.indexOf("Options:"));
        // Takes the long name from a line such as "  -v, --version", giving "--version". The
        // anchor and the exact two-space indent leave out options that are only mentioned in a
        // description.
        const QRegularExpression optionLine(QStringLiteral("^  (?:-\\w, )?(--[\\w-]+)"),
                                            QRegularExpression::MultilineOption);
        QStringList options;
        for (const QRegularExpressionMatch& m : optionLine.globalMatch(optionList))
            options << m.captured(1);
        // Guards the loop below: if the help layout changed and the pattern matched nothing, the
        // loop would pass without checking anything.
        QVERIFY2(options.contains("--help") && options.contains("--version"), qPrintable(help.out));

        const ProgramOutcome page = renderManPage(program);
        QCOMPARE(page.exitCode, 0);
        // Keeps the text between the OPTIONS heading and the next line that starts with EXIT, so
        // the page must have EXIT STATUS after OPTIONS. Without an OPTIONS heading the result is
        // empty and every option fails.
        const QString optionsSection = page.out.section(QStringLiteral("\nOPTIONS\n"), 1)
                                           .section(QStringLiteral("\nEXIT"), 0, 0);
        for (const QString& option : options) {
            // Seven spaces are the body indent of the rendered page, so the option must open a
            // line there; a mention in running text is not enough.
            const QRegularExpression paragraph(
                QStringLiteral("^       (?:-\\w, )?%1\\b").arg(QRegularExpression::escape(option)),
                QRegularExpression::MultilineOption);
            QVERIFY2(paragraph.match(optionsSection).hasMatch(),
                     qPrintable(option + " has no paragraph under OPTIONS"));
        }
    }

    // The menu finds the icon, and Wayland the entry, by the one id.
    void desktopEntryNamesTheIcon() {
        QFile entry(installed(QStringLiteral("share/applications/%1.desktop").arg(AppId)));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        // Comparing whole lines makes the match exact: "Exec=tarnwell-post" would not satisfy the
        // check for "Exec=tarnwell".
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
        QVERIFY(lines.contains("Icon=" + AppId));
        QVERIFY(lines.contains(QStringLiteral("Exec=tarnwell")));
    }

    void desktopEntryValidates() {
        const ProgramOutcome o =
            runProgram(tool(QStringLiteral("desktop-file-validate")),
                       {installed(QStringLiteral("share/applications/%1.desktop").arg(AppId))});
        QCOMPARE(o.exitCode, 0);
        // The validator can print warnings and hints and still exit with 0, so silence is required
        // as well.
        QCOMPARE(o.out + o.err, QString());
    }

    // validate-tree also finds the desktop entry and the icon that the metadata names.
    void appStreamDataValidates_data() {
        QTest::addColumn<QStringList>("arguments");
        // With --no-net the result does not depend on a connection or on remote sites.
        QTest::newRow("file") << QStringList{
            "validate", "--no-net",
            installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId))};
        QTest::newRow("tree") << QStringList{"validate-tree", "--no-net", m_prefix.path()};
    }
    void appStreamDataNamesThisRelease() {
        QFile data(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId)));
        QVERIFY(data.open(QIODevice::ReadOnly));
        // A plain text search, not XML parsing: version must be the first attribute, after one
        // space and in double quotes.
        QVERIFY(data.readAll().contains("<release version=\"" TARNWELL_VERSION "\""));
    }

    void appStreamDataValidates() {
        QFETCH(QStringList, arguments);
        const ProgramOutcome o = runProgram(tool(QStringLiteral("appstreamcli")), arguments);
        QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
        // Warnings fail the test as errors do, whatever the exit code. The multiline option makes
        // ^ match at each line; otherwise only the first would be examined.
        const QRegularExpression complaint(QStringLiteral("^[EW]: "),
                                           QRegularExpression::MultilineOption);
        QVERIFY2(!complaint.match(o.out + o.err).hasMatch(), qPrintable(o.out + o.err));
    }
};

// Starts a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
