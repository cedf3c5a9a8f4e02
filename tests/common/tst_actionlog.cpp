/*
 * Exercises the action log at two levels: the functions that append, read, rewrite and merge its
 * lines, and the window that lists them for editing. Most tests set up a log in a temporary
 * folder, act on it through a call or a simulated click, and then compare the bytes on disk with
 * what is expected. The window tests reach widgets by object name and check when an edit stays in
 * the list and when it gets to the file. The merge itself is tested on plain string lists, without
 * a file.
 */
#include "common/ActionLog.h"
#include "settings/ui/LogWindow.h"

#include "support/DialogHelper.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using DialogHelper::find;

namespace {

// Starts with its own space, so a pattern puts it straight after the message: it matches "
// 10:00:00 01-02-2026".
const QString kStamp = QStringLiteral(" \\d\\d:\\d\\d:\\d\\d \\d\\d-\\d\\d-\\d{4}");

// The marker text keeps a file that can't be opened from comparing equal to an empty one.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns a copy of the texts as they are now, so a test has to call it again after each click.
QStringList entries(QWidget* window) {
    QStringList out;
    auto* list = find<QListWidget>(window, "List1");
    for (int row = 0; row < list->count(); ++row)
        out.append(list->item(row)->text());
    return out;
}

// Setting the current row also selects it, and click() runs the connected slots before it returns.
void selectAndDelete(QWidget* window, int row) {
    find<QListWidget>(window, "List1")->setCurrentRow(row);
    find<QPushButton>(window, "Command1")->click();
}

// The pattern has to cover the whole text, so a stray quote or missing stamp fails the match.
// Callers escape regex characters themselves, as in "process\\.".
bool matches(const QString& pattern, const QString& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

} // namespace

class TestActionLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Ends in a slash, because file names are appended to it directly.
    QString m_folder;
    QString m_log;

private slots:
    // Qt Test runs this before each test function and each data row. The temporary folder is
    // shared by all of them, so whatever stands at the log's path is cleared, be it a file or the
    // folder that one test puts there.
    void init() {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.path() + QLatin1Char('/');
        m_log = m_folder + LogFileName;
        QFile::remove(m_log);
        QDir(m_log).removeRecursively();
    }

    // A full disk: the log says why. A line that the disk had room for only in part
    // (the system takes what fits and says nothing) leaves nothing of itself behind,
    // for the next line to run on from.
    void fullDiskNamesTheReason() {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString log = disk.path() + u'/' + LogFileName;
        // Room for some 100 octets more in the file's last page.
        const QByteArray before = QByteArray("\"an older line\"\r\n").repeated(235);
        // 17 bytes times 235 is 3995, which leaves 101 in a 4096-byte page. The line appended
        // below needs over 300, so only part of it can fit.
        QVERIFY(writeBytes(log, before));
        QVERIFY(disk.fill());

        const LogResult appended = AppendLog(log, QString(300, u'a'));
        QVERIFY(!appended.ok);
        QCOMPARE(appended.error, QStringLiteral("No space left on device"));
        QCOMPARE(readBytes(log), before);

        // The new content is far shorter than the old, yet the call has to fail and leave the old
        // bytes whole.
        const LogResult rewritten = writeLog(log, QStringList{"\"an older line\"", "by hand"});
        QVERIFY(!rewritten.ok);
        QCOMPARE(rewritten.error, QStringLiteral("No space left on device"));
        QCOMPARE(readBytes(log), before);
    }

    void appendWritesQuotedStampedLines() {
        QVERIFY(AppendLog(m_log, QStringLiteral("Caf\u00e9 \u20ac \"q\"")).ok);
        QVERIFY(AppendLog(m_log, QStringLiteral("reply\r\nsecond")).ok);
        // Two lines that each end in a line feed split into three parts, the last one empty.
        const QList<QByteArray> lines = readBytes(m_log).split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[2].isEmpty()); // every line ends with CR LF
        // Each byte is read back as Latin-1, so the euro sign shows as \x80, its Windows-1252
        // code. The quotes inside the message are stored as they are, without escaping.
        QVERIFY2(QRegularExpression("^\"Caf\\xe9 \\x80 \"q\"" + kStamp + "\"\\r$")
                     .match(QString::fromLatin1(lines[0]))
                     .hasMatch(),
                 lines[0].constData());
        // The carriage return and the line feed each become a space, hence two spaces, and the
        // message stays on one line.
        QVERIFY2(matches("\"reply  second" + kStamp + "\"\\r", QString::fromLatin1(lines[1])),
                 lines[1].constData());

        // A folder in place of the file makes the open fail whatever the user's permissions are.
        QVERIFY(QDir().mkpath(m_folder + "blocked.txt"));
        const LogResult failed = AppendLog(m_folder + "blocked.txt", "x");
        QVERIFY(!failed.ok);
        QVERIFY(!failed.error.isEmpty());
    }

    void appendedLogHasNoHeadingAndKeepsItsFirstLine() {
        QVERIFY(AppendLog(m_log, "Starting batch process.").ok);
        LogWindow window(m_folder);
        window.show();
        QCOMPARE(window.objectName(), QStringLiteral("Form7"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Log"));
        QCOMPARE(entries(&window).size(), 1);
        QVERIFY(matches("\"Starting batch process\\." + kStamp + "\"", entries(&window)[0]));

        // The delete button leaves this first line in place.
        selectAndDelete(&window, 0);
        QCOMPARE(entries(&window).size(), 1);

        const QByteArray before = readBytes(m_log);
        auto* box = find<QLineEdit>(&window, "Text1");
        QTest::keyClicks(box, "by hand");
        // Return adds the entry and empties the box, and must not close the window as well.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(window.isVisible());
        QCOMPARE(box->text(), QString());
        find<QPushButton>(&window, "Command3")->click(); // empty box: nothing
        QTest::keyClicks(box, "second");
        find<QPushButton>(&window, "Command3")->click();
        QCOMPARE(entries(&window).size(), 3);
        // Entries typed by hand get the stamp but no quotes, unlike appended lines.
        QVERIFY(matches("by hand" + kStamp, entries(&window)[1]));
        QCOMPARE(readBytes(m_log), before); // added entries wait for Exit

        // With nothing selected, the delete button removes nothing.
        find<QListWidget>(&window, "List1")->clearSelection();
        find<QPushButton>(&window, "Command1")->click();
        QCOMPARE(entries(&window).size(), 3);
        selectAndDelete(&window, 2);
        const QStringList kept = entries(&window);
        QCOMPARE(kept.size(), 2);

        find<QPushButton>(&window, "Command2")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(readBytes(m_log), (kept.join("\r\n") + "\r\n").toLatin1());
    }

    // Another program appends while the window is open: after Exit the file holds the
    // user's deletion and addition and every appended line, and an appender that kept
    // the file open across the rewrite goes on in the new file.
    void exitKeepsLinesAppendedMeanwhile() {
        QVERIFY(writeBytes(m_log, "\"first\"\r\n\"second\"\r\n\"third\"\r\n"));
        LogAppender other(m_log);
        QVERIFY(other.append("before the window").ok);
        LogWindow window(m_folder);
        window.show();
        QCOMPARE(entries(&window).size(), 4);
        selectAndDelete(&window, 1);
        auto* box = find<QLineEdit>(&window, "Text1");
        QTest::keyClicks(box, "by hand");
        QTest::keyClick(box, Qt::Key_Return);

        QVERIFY(other.append("while open").ok);
        QVERIFY(AppendLog(m_log, "from a second program").ok);
        find<QPushButton>(&window, "Command2")->click();
        QVERIFY(!window.isVisible());
        QVERIFY(other.append("after the exit").ok);

        // Four lines less the deleted "second", plus two appended while the window was open, one
        // typed and one appended after the exit, make seven. The typed entry comes after the lines
        // that others appended before the exit.
        const QStringList lines = readLog(m_log).lines;
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.mid(0, 2), (QStringList{"\"first\"", "\"third\""}));
        QVERIFY(matches("\"before the window" + kStamp + "\"", lines[2]));
        QVERIFY(matches("\"while open" + kStamp + "\"", lines[3]));
        QVERIFY(matches("\"from a second program" + kStamp + "\"", lines[4]));
        QVERIFY(matches("by hand" + kStamp, lines[5]));
        QVERIFY(matches("\"after the exit" + kStamp + "\"", lines[6]));
    }

    // Each row gives the lines as first read, the indexes of those still kept, the entries added,
    // the file's present lines and the expected result. An index left out means a deletion: {0, 2}
    // of a, b, c deletes b.
    void mergeOfEdits_data() {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QList<int>>("keptBaseLines");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("merged");
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("unchanged file")
            << abc << QList<int>{0, 2} << QStringList{"n"} << abc << QStringList{"a", "c", "n"};
        QTest::newRow("appended meanwhile")
            << abc << QList<int>{0, 1} << QStringList{"n"} << QStringList{"a", "b", "c", "x", "y"}
            << QStringList{"a", "b", "x", "y", "n"};
        QTest::newRow("last line deleted, appended meanwhile")
            << abc << QList<int>{0} << QStringList{} << QStringList{"a", "b", "c", "x"}
            << QStringList{"a", "x"};
        // Another window reset or rewrote the file: the deleted lines are taken out of
        // it where they still are, and the entries added here follow.
        QTest::newRow("rewritten meanwhile")
            << abc << QList<int>{0, 2} << QStringList{"n"} << QStringList{"h", "b", "c", "x"}
            << QStringList{"h", "c", "x", "n"};
        // Kept lines aren't written back once they are gone from the file; only the added entry
        // remains.
        QTest::newRow("removed meanwhile")
            << abc << QList<int>{0, 1, 2} << QStringList{"n"} << QStringList{} << QStringList{"n"};
        // With no base lines the added entries go before the appended ones, so a heading stays on
        // top.
        QTest::newRow("nothing read, appended meanwhile")
            << QStringList{} << QList<int>{} << QStringList{"heading", "n"} << QStringList{"x"}
            << QStringList{"heading", "n", "x"};
    }
    void mergeOfEdits() {
        QFETCH(QStringList, base);
        QFETCH(QList<int>, keptBaseLines);
        QFETCH(QStringList, added);
        QFETCH(QStringList, current);
        QList<LogRow> rows;
        // A row that came from the file carries its index in the base, while -1 marks one added in
        // the window.
        for (int line : keptBaseLines)
            rows.append({base[line], line});
        for (const QString& text : added)
            rows.append({text, -1});
        QTEST(mergeLogEdits(base, rows, current), "merged");
    }

    // Without edits, opening and leaving must not change a byte: bare lines, an empty line, inner
    // quotes and non-ASCII bytes all survive.
    void openAndExitRewritesSameBytes() {
        const QByteArray fixture = "\"Brannock Newsgroup Poster Log 10:00:00 01-02-2026\"\r\n"
                                   "a bare line with caf\xe9 and \x80\r\n"
                                   "\"Article posted: \"x\" 10:00:01 01-02-2026\"\r\n"
                                   "\r\n"
                                   "last\r\n";
        QVERIFY(writeBytes(m_log, fixture));
        LogWindow window(m_folder);
        window.show();
        QCOMPARE(entries(&window).size(), 5);
        QCOMPARE(entries(&window)[1], QStringLiteral("a bare line with caf\u00e9 and \u20ac"));
        find<QPushButton>(&window, "Command2")->click();
        QCOMPARE(readBytes(m_log), fixture);
    }

    // Opening the window is enough to create the file. The list shows the heading without the
    // quotes that the file has around it.
    void missingLogStartsWithHeading() {
        LogWindow window(m_folder);
        window.show();
        QCOMPARE(entries(&window).size(), 1);
        const QString heading = entries(&window)[0];
        // The space here and the one that begins kStamp make two before the time.
        QVERIFY2(matches("Brannock Newsgroup Poster Log " + kStamp, heading), qPrintable(heading));
        QCOMPARE(readBytes(m_log), ("\"" + heading + "\"\r\n").toLatin1());
    }

    void resetThenExitStoresHeadingWithoutQuotes() {
        QVERIFY(writeBytes(m_log, "one\r\ntwo\r\n"));
        LogWindow window(m_folder);
        window.show();
        find<QPushButton>(&window, "Command5")->click();
        QCOMPARE(entries(&window).size(), 1);
        const QString heading = entries(&window)[0];
        QVERIFY(matches("Brannock Newsgroup Poster Log " + kStamp, heading));
        QCOMPARE(readBytes(m_log), ("\"" + heading + "\"\r\n").toLatin1()); // at once, quoted
        // Exit writes the entries as listed, so the quotes that the reset put in the file are gone
        // afterwards.
        find<QPushButton>(&window, "Command2")->click();
        QCOMPARE(readBytes(m_log), (heading + "\r\n").toLatin1());
    }

    void unwritableLogKeepsWindowOpen() {
        QVERIFY(QDir().mkpath(m_log)); // a folder where the file should be
        LogWindow window(m_folder);
        window.show();
        QCOMPARE(entries(&window).size(), 1);
        QTest::keyClicks(find<QLineEdit>(&window, "Text1"), "keep me");
        find<QPushButton>(&window, "Command3")->click();

        QString text;
        // Has to be set up before the click, which is what brings up the message box.
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
        find<QPushButton>(&window, "Command2")->click();
        QTRY_VERIFY(!text.isEmpty()); // answered
        QVERIFY(window.isVisible());
        QVERIFY2(text.contains(QDir::toNativeSeparators(m_log)) && text.contains("directory"),
                 qPrintable(text));

        // With the obstacle gone, a second Exit succeeds and still has the typed entry to write.
        QVERIFY(QDir(m_log).removeRecursively());
        find<QPushButton>(&window, "Command2")->click();
        QVERIFY(!window.isVisible());
        QVERIFY(readBytes(m_log).contains("keep me"));
    }
};

// The window tests need an application object, which this macro creates before it runs the slots.
// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestActionLog)
#include "tst_actionlog.moc"
