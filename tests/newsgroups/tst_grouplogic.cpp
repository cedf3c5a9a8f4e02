/*
 * Checks the newsgroup list logic without opening a window: server lines are parsed to a name and
 * a count, items are formatted and taken apart, the master list is written to disk and read back,
 * and the sorted model is changed step by step. Where a test has a slot of the same name ending in
 * _data, QtTest calls that first to fill a table and then runs the test once per row. Tests that
 * touch the disk make their own temporary folder, and the class has no data members, so a test can
 * be run alone or moved.
 */
#include "newsgroups/GroupLine.h"
#include "newsgroups/MasterList.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/WorkGroupCopy.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <limits>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

// The marker text for a file that cannot be opened keeps it apart from an empty file, so comparing
// with expected bytes fails visibly instead of matching an empty array.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file is opened without text mode, so CRLF and bare LF reach the disk exactly as given. A
// failed QVERIFY returns from this helper alone: the test is marked as failed, but its caller runs
// on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestGroupLogic : public QObject {
    Q_OBJECT
private slots:
    // Accepted lines have the form "name high low flag" with exactly three blanks, and the count
    // is high - low + 1. For the first row that is 100 - 1 + 1 = 100. For refused rows the name
    // and count columns are fillers that the test does not compare.
    void parseGroupLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        constexpr int max = std::numeric_limits<std::int32_t>::max();
        constexpr int min = std::numeric_limits<std::int32_t>::min();
        QTest::newRow("example") << "alt.test 0000000100 0000000001 y" << true << "alt.test" << 100;
        // Low one above high is how an empty group shows: 4 - 5 + 1 = 0. A wider gap is not raised
        // to zero, so the next row gives 3 - 10 + 1 = -6.
        QTest::newRow("empty group") << "empty.group 4 5 y" << true << "empty.group" << 0;
        QTest::newRow("negative") << "neg.group 3 10 y" << true << "neg.group" << -6;
        // The low field "1x" counts as its leading number 1, and a flag of "n" does not refuse the
        // line, so the count is 10 - 1 + 1 = 10.
        QTest::newRow("flag not read") << "a.b 10 1x n" << true << "a.b" << 10;
        QTest::newRow("two blanks, no flag") << "a.b 10 1" << false << "" << 0;
        QTest::newRow("four blanks") << "a.b 10 5 1 y" << false << "" << 0;
        // The blank at the end is the fourth one, and that alone refuses the line. The next row
        // does have three blanks but nothing before the first, so there the empty name is the
        // reason.
        QTest::newRow("trailing blank") << "a.b 10 1 y " << false << "" << 0;
        QTest::newRow("no name") << " 10 1 y" << false << "" << 0;
        QTest::newRow("empty line") << "" << false << "" << 0;
        QTest::newRow("tabs are no blanks") << "a.b\t10\t1\ty" << false << "" << 0;
        // This line has its three blanks, so the count of blanks cannot refuse it; the tab has to
        // be caught as a control character. The escape and DEL rows below work the same way.
        QTest::newRow("tab inside a field") << "a.b \t10 1 y" << false << "" << 0;
        // QStringLiteral keeps the characters after the NUL. A plain literal would be cut there,
        // and the next row would then test "a.b 10 1 y", which is a valid line.
        QTest::newRow("NUL in the name") << QStringLiteral("a.b\0x 10 1 y") << false << "" << 0;
        QTest::newRow("NUL at the end") << QStringLiteral("a.b 10 1 y\0") << false << "" << 0;
        QTest::newRow("terminal escape") << "a.b 10 1 \x1b[2Jy" << false << "" << 0;
        QTest::newRow("DEL") << "a.b\x7f 10 1 y" << false << "" << 0;
        // The difference has to be taken before anything is cut to 32 bits: 9000000000 -
        // 8999999000 + 1 = 1001. Clamping both numbers first would make them equal and give 1.
        QTest::newRow("64-bit article numbers")
            << "big.g 9000000000 8999999000 y" << true << "big.g" << 1001;
        QTest::newRow("64-bit, negative count")
            << "big.g 8999999000 9000000000 y" << true << "big.g" << -999;
        QTest::newRow("64-bit, count clamped")
            << "big.g 9000000000000 1 y" << true << "big.g" << max;
        QTest::newRow("beyond 64 bits")
            << "huge.g 99999999999999999999999 2 y" << true << "huge.g" << max;
        // Fields without a number count as 0, so the line is still accepted with 0 - 0 + 1 = 1.
        QTest::newRow("text for numbers") << "a.b x y y" << true << "a.b" << 1;
        QTest::newRow("high clamped") << "big.group 99999999999 1 y" << true << "big.group" << max;
        // The sum is 2147483647 - 0 + 1 = 2147483648, one more than 32 bits hold. It has to stay
        // at the maximum and not wrap round to a negative count.
        QTest::newRow("count clamped") << "big.group 2147483647 0 y" << true << "big.group" << max;
        QTest::newRow("low clamped") << "odd.group -5 99999999999 y" << true << "odd.group" << min;
        // A half goes to the even neighbour: 2.5 becomes 2, and 2 - 1 + 1 = 2. In the next row 3.5
        // becomes 4, which gives 4.
        QTest::newRow("halves to even") << "r.g 2.5 1 y" << true << "r.g" << 2;
        QTest::newRow("odd half up") << "r.g 3.5 1 y" << true << "r.g" << 4;
    }
    void parseGroupLine() {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        const std::optional<GroupLine> group = ParseGroupLine(line);
        // A mismatch here ends the test, so the optional is not dereferenced below when a line
        // that should be accepted was refused.
        QCOMPARE(group.has_value(), accepted);
        if (accepted) {
            QTEST(group->name, "name");
            QTEST(int(group->count), "count");
        }
    }

    // LIST COUNTS lines: the server's own count, the same rules for the rest.
    void parseCountsLine_data() {
        // These lines have one field more, "name high low count flag", and so need exactly four
        // blanks. The first row shows which number wins: the span would be 20000 - 1 + 1 = 20000,
        // but the stated count of 0 is taken.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("count");
        QTest::newRow("exact count, not the span") << "local.count.d 20000 1 0 y" << true << 0;
        QTest::newRow("count below the span") << "a.b 0000000150 0000000051 42 m" << true << 42;
        QTest::newRow("count clamped")
            << "a.b 1 1 99999999999 y" << true << std::numeric_limits<std::int32_t>::max();
        // Three blanks are right for ParseGroupLine but one too few here, so the two line formats
        // cannot be mistaken for each other.
        QTest::newRow("a LIST ACTIVE line") << "a.b 10 1 y" << false << 0;
        QTest::newRow("five blanks") << "a.b 10 1 5 y x" << false << 0;
        QTest::newRow("no name") << " 10 1 5 y" << false << 0;
        QTest::newRow("control character") << "a.b 10 1 5 \x1by" << false << 0;
    }
    void parseCountsLine() {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        const std::optional<GroupLine> group = ParseCountsLine(line);
        QCOMPARE(group.has_value(), accepted);
        if (accepted) {
            // There is no name column; the expected name is cut from the line itself, up to its
            // first blank.
            QCOMPARE(group->name, line.left(line.indexOf(u' ')));
            QTEST(int(group->count), "count");
        }
    }

    // The number at the start of the text is taken, after blanks and an optional sign, and what
    // follows it is ignored. Text without a number gives 0, halves go to the even neighbour, and
    // results outside 32 bits stop at the nearest limit.
    void wholeNumberValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "1000" << 1000;
        QTest::newRow("leading blanks, trailing text") << "   42abc" << 42;
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sign only") << "-" << 0;
        QTest::newRow("plus") << "+7" << 7;
        QTest::newRow("0.5 to even") << "0.5" << 0;
        QTest::newRow("1.5 to even") << "1.5" << 2;
        QTest::newRow("-2.5 to even") << "-2.5" << -2;
        // Going to the even neighbour applies to an exact half only. This is slightly more than
        // 2.5, so it becomes 3, where 2.5 itself would become 2.
        QTest::newRow("just above half") << "2.5000001" << 3;
        QTest::newRow("below half") << "2.49999999999999999999" << 2;
        QTest::newRow("fraction without digits") << "7." << 7;
        QTest::newRow("huge") << "12345678901234567890123"
                              << std::numeric_limits<std::int32_t>::max();
        QTest::newRow("huge negative") << "-9999999999" << std::numeric_limits<std::int32_t>::min();
        QTest::newRow("max stays") << "2147483647" << 2147483647;
        // Rounding this half to even would give 2147483648, which is out of range, so the limit
        // has to hold after rounding as well.
        QTest::newRow("just above max") << "2147483647.5" << 2147483647;
    }
    void wholeNumberValue() {
        QFETCH(QString, text);
        // The leading :: is needed because this slot has the same name as the function under test
        // and hides it inside the class.
        QTEST(int(::wholeNumberValue(text)), "value");
    }

    void masterItemAndName_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("formatted") << FormatMasterItem("alt.test", 100) << "alt.test";
        QTest::newRow("negative count") << FormatMasterItem("a.b", -3) << "a.b";
        // With no "<" in the item the whole text is the name, less the blanks around it. An item
        // that starts with "<" has no name in front of it and is returned whole, as the next row
        // shows.
        QTest::newRow("no <") << "  hand.edited  "
                              << "hand.edited";
        QTest::newRow("< first") << "<12>"
                                 << "<12>";
        // The character before "<" is dropped without a look at what it is. In a formatted item it
        // is the blank; here it is the last "t", so "alt.test" becomes "alt.tes".
        QTest::newRow("no blank before <") << "alt.test<5>"
                                           << "alt.tes";
        QTest::newRow("empty") << ""
                               << "";
    }
    void masterItemAndName() {
        QFETCH(QString, item);
        QTEST(GroupNameOf(item), "name");
    }
    void formatMasterItem() {
        QCOMPARE(FormatMasterItem("alt.test", 100), QStringLiteral("alt.test <100>"));
        QCOMPARE(FormatMasterItem("x", -2), QStringLiteral("x <-2>"));
    }

    void masterListRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(MasterListFileName);
        // The accented letter shows the encoding of the file: it is one character in memory and
        // has to be the single byte E9 on disk, as in Latin-1, not the two bytes of UTF-8.
        const QStringList items{"alt.test <100>", QString::fromUtf8("de.caf\u00e9 <5>"),
                                "comp.lang <1050>"};
        QVERIFY(writeMasterList(path, items).ok);
        QCOMPARE(readAll(path),
                 QByteArray("3\r\nalt.test <100>\r\nde.caf\xe9 <5>\r\ncomp.lang <1050>\r\n"));
        QCOMPARE(readMasterList(path), items);

        // An empty list still writes its count line, so the result is a file with "0" and not an
        // empty file.
        QVERIFY(writeMasterList(path, {}).ok);
        QCOMPARE(readAll(path), QByteArray("0\r\n"));
        QCOMPARE(readMasterList(path), QStringList());
    }

    // The time of the last fetch rides after the items, where a reader that takes
    // only the counted items never looks; a file without it (an older one) has none.
    void masterListLastFetch() {
        QTemporaryDir dir;
        const QString path = dir.filePath(MasterListFileName);
        // The time is handed over in Berlin time, 07:45:37 in December, and has to be stored in
        // UTC as 064537. Comparing QDateTime values compares the instant, so the zone of the value
        // read back does not matter.
        const QDateTime fetched(QDate(2026, 12, 18), QTime(6, 45, 37), Qt::UTC);
        QVERIFY(writeMasterList(path, {"alt.test <100>"},
                                fetched.toTimeZone(QTimeZone("Europe/Berlin")))
                    .ok);
        QCOMPARE(readAll(path),
                 QByteArray("1\r\nalt.test <100>\r\nlast fetch: 20261218064537\r\n"));
        const MasterListFile file = readMasterListFile(path);
        QCOMPARE(file.items, QStringList{"alt.test <100>"});
        QCOMPARE(file.lastFetch, fetched);
        QCOMPARE(readMasterList(path), QStringList{"alt.test <100>"});

        // In the second content the count of 3 claims the lines that follow, so the time line is
        // read as the second item and no time is left. In the third the line is in the right place
        // but holds no date.
        for (const QByteArray& bytes :
             {QByteArray("1\r\nalt.test <100>\r\n"),                      // older file
              QByteArray("3\r\na <1>\r\nlast fetch: 20261218064537\r\n"), // short: an item
              QByteArray("1\r\na <1>\r\nlast fetch: tomorrow\r\n")}) {
            writeBytes(path, bytes);
            QVERIFY2(!readMasterListFile(path).lastFetch.isValid(), bytes.constData());
        }
    }

    // A refresh adds a group once: not when the list holds it (whatever its count),
    // nor twice from one batch; a name that only starts the same is another group.
    void unlistedGroupsOnly() {
        SortedTextModel master;
        // Names are compared with regard to case, although sorting ignores it. That is why
        // "alt.TEST" counts as new beside "alt.test" and "Alt.Test", while "comp.a <9>" is left
        // out because "comp.a" is listed with another count.
        master.setItems({"alt.test <100>", "Alt.Test <7>", "alt.test.sub <3>", "comp.a <1>"});
        const SortedTextModel::SortedItems fresh = unlistedGroups(
            master, SortedTextModel::sortedItems({"alt.test <0>", "alt.tes <0>", "alt.TEST <0>",
                                                  "alt.test.sub2 <0>", "new.g <0>", "new.g <5>",
                                                  "comp.a <9>"}));
        QCOMPARE(fresh.items,
                 (QStringList{"alt.tes <0>", "alt.TEST <0>", "alt.test.sub2 <0>", "new.g <0>"}));
        // Items and sort keys are parallel lists, so a group that is left out has to go from both
        // or the remaining keys would belong to the wrong items.
        QCOMPARE(fresh.keys.size(), fresh.items.size());
        QCOMPARE(fresh.keys.first(), QStringLiteral("alt.tes <0>"));
    }

    void masterListReading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("items");
        // The count is an upper limit, not a promise: 5 are announced, 3 are there, and those 3
        // are returned. In the next row the count of 1 stops the reading before "b <2>".
        QTest::newRow("short file") << QByteArray("5\r\na <1>\r\nb <2>\r\nc <3>\r\n")
                                    << QStringList{"a <1>", "b <2>", "c <3>"};
        QTest::newRow("more lines than counted")
            << QByteArray("1\r\na <1>\r\nb <2>\r\n") << QStringList{"a <1>"};
        QTest::newRow("no number") << QByteArray("groups\r\na <1>\r\n") << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // A line is read as a field: blanks in front are skipped and a comma ends it. So " 2,x" is
        // the count 2, "   a <1>,tail" is "a <1>", and the last line counts even without a line
        // end.
        QTest::newRow("field rule")
            << QByteArray(" 2,x\r\n   a <1>,tail\r\nb <2>") << QStringList{"a <1>", "b <2>"};
        QTest::newRow("bare LF") << QByteArray("2\na <1>\nb <2>\n")
                                 << QStringList{"a <1>", "b <2>"};
    }
    void masterListReading() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(MasterListFileName);
        writeBytes(path, bytes);
        QTEST(readMasterList(path), "items");
    }
    void masterListMissingAndUnwritable() {
        QTemporaryDir dir;
        // A missing file reads as an empty list, just as an empty file does. Writing does not
        // create missing folders; it fails and gives a reason.
        QCOMPARE(readMasterList(dir.filePath("missing.dat")), QStringList());
        const SafeWriteResult result =
            writeMasterList(dir.filePath("no/such/folder/newslist.dat"), {"a <1>"});
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

    // A write that the system refuses names the system's reason, and leaves the
    // previous file whole. A file size limit stands in for a full disk.
    void masterListWriteNamesItsCause() {
        QTemporaryDir dir;
        const QString path = dir.filePath("newslist.dat");
        QVERIFY(writeMasterList(path, {"old.group <5>"}).ok);
        const QByteArray before = readAll(path);

        // The list has to be far larger than the 4096 bytes allowed below. With 20000 lines of at
        // least 16 bytes it cannot fit.
        QStringList items;
        for (int i = 0; i < 20000; ++i)
            items << QStringLiteral("alt.group%1 <%1>").arg(i);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the file size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored, the write call fails with EFBIG instead, and that is the error under
        // test.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Lowering just the soft limit lets the process raise it again without special rights.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const SafeWriteResult result = writeMasterList(path, items);
        // The limit and the handler are put back before the checks, because a failed check returns
        // at once and would leave later tests with the 4096 byte limit.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!result.ok);
        QCOMPARE(result.error, qt_error_string(EFBIG));
        QCOMPARE(readAll(path), before);
    }

    void findInMasterList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // The search runs over the whole item, name and count alike: "10" is found in <100>, in
        // <1050> and in the name "rec.10s".
        QTest::newRow("name or count")
            << "10" << QStringList{"alt.test <100>", "comp.lang <1050>", "rec.10s <3>"};
        QTest::newRow("case counts") << "ALT" << QStringList{};
        QTest::newRow("across the blank") << "t <" << QStringList{"alt.test <100>"};
        // An empty string is contained in any string, so a plain substring test would return the
        // whole list. Empty text has to be handled as a case of its own.
        QTest::newRow("empty text") << "" << QStringList{};
    }
    void findInMasterList() {
        const QStringList items{"alt.test <100>", "comp.lang <1050>", "rec.10s <3>", "sci.x <2>"};
        QFETCH(QString, text);
        QTEST(FindInMasterList(items, text), "found");
    }

    void copyRules() {
        // "<junk>" starts with "<" and so is its own name. " <5>" loses the blank before "<" and
        // is left with an empty name, which is not copied.
        QCOMPARE(workGroupNamesOf({"a.b <1>", "<junk>", " <5>", "c.d <2>"}),
                 (QStringList{"a.b", "<junk>", "c.d"}));

        const QStringList work{"alt.test", "Comp.x", "misc.y"};
        QVERIFY(isDuplicateByWalk(work, "alt.test"));
        // Capitals have smaller character codes than small letters, so the first entry "alt.test"
        // is already greater than "ALT.TEST" and ends the walk.
        QVERIFY(!isDuplicateByWalk(work, "ALT.TEST"));
        QVERIFY(!isDuplicateByWalk(work, "zzz"));
        QVERIFY(!isDuplicateByWalk({}, "a"));
        // The walk ends at the first greater entry by character codes, so in a
        // list sorted without regard to case it can miss a later equal entry.
        QVERIFY(isDuplicateByWalk(work, "misc.y"));
        // The code of "b" is 98 and that of "C" is 67, so the walk stops at "b" and does not reach
        // the equal entry behind it.
        QVERIFY(!isDuplicateByWalk({"b", "C"}, "C"));
    }

    void sortedModel() {
        SortedTextModel model;
        // The tester listens to the model's signals during the steps below and reports a test
        // failure when a change is announced wrongly, even if the resulting items are right.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems({"rec.b", "Alt.c", "alt.a", "comp.z"});
        QCOMPARE(model.items(), (QStringList{"alt.a", "Alt.c", "comp.z", "rec.b"}));
        QCOMPARE(model.insertSorted("ALT.A"), 1); // after the item it equals
        QCOMPARE(model.insertSorted("zz"), 5);
        // Before the next merge the rows are alt.a, ALT.A, Alt.c, comp.z, rec.b, zz, zzy, zzz, so
        // the two persistent indexes below point at alt.a in row 0 and comp.z in row 3.
        model.mergeSorted(SortedTextModel::sortedItems({"zzz", "zzy"})); // all after the end
        // A view's selection follows its items through a merge mid-list.
        const QPersistentModelIndex first = model.index(0), compZ = model.index(3);
        model.mergeSorted(SortedTextModel::sortedItems({"Comp.a", "b", "REC.B", "aaa"}));
        QCOMPARE(model.items(), (QStringList{"aaa", "alt.a", "ALT.A", "Alt.c", "b", "Comp.a",
                                             "comp.z", "rec.b", "REC.B", "zz", "zzy", "zzz"}));
        // One new item, aaa, lands before alt.a and moves it from 0 to 1. Three, aaa, b and
        // Comp.a, land before comp.z and move it from 3 to 6.
        QCOMPARE(first.row(), 1);
        QCOMPARE(compZ.row(), 6);
        QCOMPARE(compZ.data().toString(), QStringLiteral("comp.z"));
        // The row numbers all refer to the list before the removal: aaa, alt.a, ALT.A, Comp.a and
        // zzy. Counting anew after a removed row would take other items.
        model.removeRowList({0, 1, 2, 5, 10});
        QCOMPARE(model.items(),
                 (QStringList{"Alt.c", "b", "comp.z", "rec.b", "REC.B", "zz", "zzz"}));
        QCOMPARE(model.data(model.index(2)).toString(), QStringLiteral("comp.z"));
        // Taking the items empties the model and hands over the lower-case sort keys with them.
        // rec.b and REC.B share one key, which is why it appears twice.
        const SortedTextModel::SortedItems taken = model.takeItems();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(taken.keys, (QStringList{"alt.c", "b", "comp.z", "rec.b", "rec.b", "zz", "zzz"}));
    }
};

// No GUI application is created, since the model and the functions here need no widgets. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestGroupLogic)
#include "tst_grouplogic.moc"
