// The batch-entry and day rules, without windows.

#include "editor/BatchEntry.h"
#include "editor/BodyText.h"
#include "editor/DayRules.h"
#include "editor/PickerRules.h"

#include <QTest>

namespace {

// Checks the plain functions behind batch entries, day slots, message bodies and the pickers by
// calling them on small values built in memory. Most tests come in pairs: the slot ending in _data
// fills a table, and the slot of the same name then runs once per row, fetching its columns by
// name. Helpers build a day or a recent list from strings, the function under test changes it in
// place, and the result is compared as a whole. Message positions count from 0, while the number
// at the front of a batch entry is the position plus one.
DaySlot dayWith(const QStringList& subjects, const QStringList& batch = {}) {
    DaySlot day;
    // Emptied first so that subjects[i] ends up at index i, whatever messages a new DaySlot starts
    // with.
    day.Messages.clear();
    for (const QString& subject : subjects)
        day.Messages.append(
            Message{QStringLiteral("alt.test"), subject, subject + QStringLiteral(" body")});
    day.Batch = batch;
    return day;
}

QStringList subjectsOf(const DaySlot& day) {
    QStringList subjects;
    for (const Message& message : day.Messages)
        subjects.append(message.Subject);
    return subjects;
}

// Fills the first slots in order and leaves the others empty. The list must not be longer than the
// number of slots, since the loop assigns by index and does not grow anything.
RecentSubjects recentOf(const QStringList& filled) {
    RecentSubjects recent;
    for (int i = 0; i < filled.size(); ++i)
        recent[i] = filled[i];
    return recent;
}

} // namespace

// Holds no state between tests: each one builds its own day or list, so they can run in any order
// or singly.
class DayRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The number is the run of digits at the very start of the entry. 0 stands for "names no
    // message", which is free for that use because valid numbers start at 1.
    void entryNumber_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "3<Weekly news>alt.test,misc.test" << 3;
        QTest::newRow("several digits") << "125<s>g" << 125;
        QTest::newRow("leading zeros") << "007<s>g" << 7;
        QTest::newRow("digits only") << "12" << 12;
        QTest::newRow("no digit") << "<s>g" << 0;
        QTest::newRow("letters first") << "x3<s>g" << 0;
        QTest::newRow("empty") << "" << 0;
        // The highest index a day may have is 32767, so the highest entry number is 32767 + 1 =
        // 32768; one more already reads as 0.
        QTest::newRow("highest message") << "32768<s>g" << 32768;
        QTest::newRow("beyond any message") << "32769<s>g" << 0;
        // Twenty digits do not fit even in 64 bits. The result has to be 0 and not a wrapped value
        // that happens to name a real message.
        QTest::newRow("would overflow") << "99999999999999999999<s>g" << 0;
    }
    void entryNumber() {
        QFETCH(QString, entry);
        QFETCH(int, number);
        QCOMPARE(batchEntryNumber(entry), number);
    }

    // An entry has the form number<subject>newsgroups. The subject runs from the first '<' to the
    // next '>', and whatever follows is the newsgroups, so both parts may be empty but both marks
    // must be there in that order.
    void entryParts_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("newsgroups");
        QTest::newRow("plain") << "3<Weekly news>alt.test,misc.test" << true << "Weekly news"
                               << "alt.test,misc.test";
        QTest::newRow("empty parts") << "2<>" << true << ""
                                     << "";
        // A subject that holds '>' does not survive being read back: "a>b" with group "c" is
        // written as "3<a>b>c" and read as subject "a" and groups "b>c".
        QTest::newRow("'>' in subject splits early") << "3<a>b>c" << true << "a"
                                                     << "b>c";
        QTest::newRow("'<' in subject") << "3<a<b>c" << true << "a<b"
                                        << "c";
        QTest::newRow("no '<'") << "3a>b" << false << ""
                                << "";
        QTest::newRow("no '>'") << "3<ab" << false << ""
                                << "";
        QTest::newRow("'>' before '<'") << "3>a<b" << false << ""
                                        << "";
    }
    void entryParts() {
        QFETCH(QString, entry);
        QFETCH(bool, wellFormed);
        const auto parts = readBatchEntryParts(entry);
        QCOMPARE(parts.has_value(), wellFormed);
        // Rows marked as malformed carry empty strings in the last two columns only to fill the
        // table; they are not compared.
        if (parts) {
            QFETCH(QString, subject);
            QFETCH(QString, newsgroups);
            QCOMPARE(parts->subject.toString(), subject);
            QCOMPARE(parts->newsgroups.toString(), newsgroups);
        }
    }

    // Takes the number as it appears in the entry, not the index. With empty parts both marks are
    // still written, and "2<>" is one of the well-formed rows above.
    void makeEntry() {
        QCOMPARE(
            makeBatchEntry(3, QStringLiteral("Weekly news"), QStringLiteral("alt.test,misc.test")),
            QStringLiteral("3<Weekly news>alt.test,misc.test"));
        QCOMPARE(makeBatchEntry(2, {}, {}), QStringLiteral("2<>"));
    }

    // p is an index, so p = 1 concerns entries numbered 2. The rewritten column lists the rows of
    // the batch that changed, in ascending order, which lets a view update just those rows.
    void refresh_data() {
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<int>("p");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("rewritten");
        // The message at index 1 now has subject "New" and newsgroups "g".
        QTest::newRow("entry of the message rewritten in place")
            << QStringList{"1<A>g", "2<Old>g", "3<C>g"} << 1
            << QStringList{"1<A>g", "2<New>g", "3<C>g"} << QList<int>{1};
        // An entry that already has the right text is not reported, so an empty result means there
        // is nothing to repaint.
        QTest::newRow("entry already current left alone")
            << QStringList{"2<New>g"} << 1 << QStringList{"2<New>g"} << QList<int>{};
        QTest::newRow("newsgroups differ")
            << QStringList{"2<New>other"} << 1 << QStringList{"2<New>g"} << QList<int>{0};
        QTest::newRow("subject compared with case")
            << QStringList{"2<new>g"} << 1 << QStringList{"2<New>g"} << QList<int>{0};
        QTest::newRow("every entry with the number")
            << QStringList{"2<x>g", "1<A>g", "2<y>g"} << 1
            << QStringList{"2<New>g", "1<A>g", "2<New>g"} << QList<int>{0, 2};
        // None of these three can be split into parts, yet the leading 2 is readable, and the
        // number is enough to claim the entry and write it afresh.
        QTest::newRow("malformed entries rewritten in the proper format")
            << QStringList{"2New>g", "2<New", "2>New<g"} << 1
            << QStringList{"2<New>g", "2<New>g", "2<New>g"} << QList<int>{0, 1, 2};
        QTest::newRow("entries naming no message untouched")
            << QStringList{"<New>x", "junk"} << 1 << QStringList{"<New>x", "junk"} << QList<int>{};
    }
    void refresh() {
        QFETCH(QStringList, batch);
        QFETCH(int, p);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, rewritten);
        // The stored message has newsgroups "alt.test", while the expected entries end in "g": the
        // text comes from the arguments, not from the day.
        DaySlot day = dayWith({"A", "New", "C"}, batch);
        QCOMPARE(RefreshBatchEntries(day, p, QStringLiteral("New"), QStringLiteral("g")),
                 rewritten);
        QCOMPARE(day.Batch, expected);
    }

    // Two things happen to the batch when the message at index p goes: entries numbered p + 1 are
    // removed, and higher numbers drop by one so that they still name the same messages.
    void dropMessage_data() {
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<int>("p");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("delete 2 of 4 with entries 1, 2, 4")
            << QStringList{"1<a>x", "2<b>y", "4<d>z"} << 1 << QStringList{"1<a>x", "3<d>z"};
        // With p = 1, both entries numbered 2 go, 4 becomes 3, 3 becomes 2 and 1 stays. The
        // entries keep the order they were added in and are not sorted by number.
        QTest::newRow("order kept, every entry of the message removed")
            << QStringList{"4<d>z", "2<b>y", "1<a>x", "2<b>y", "3<c>w"} << 1
            << QStringList{"3<d>z", "1<a>x", "2<c>w"};
        // Only the digits are replaced; the text is not split and joined again, as that would
        // depend on where '>' falls. The number 10 is lowered although the day has just four
        // messages.
        QTest::newRow("renumbering keeps the text, '>' in subject included")
            << QStringList{"10<a>b>c"} << 3 << QStringList{"9<a>b>c"};
        QTest::newRow("entry with no '<' keeps its text after the number")
            << QStringList{"5junk"} << 0 << QStringList{"4junk"};
        QTest::newRow("entry with no number untouched")
            << QStringList{"<a>b", "x"} << 0 << QStringList{"<a>b", "x"};
        QTest::newRow("empty batch") << QStringList{} << 0 << QStringList{};
    }
    void dropMessage() {
        QFETCH(QStringList, batch);
        QFETCH(int, p);
        QFETCH(QStringList, expected);
        DaySlot day = dayWith({"a", "b", "c", "d"}, batch);
        DropMessageFromBatch(day, p);
        QCOMPARE(day.Batch, expected);
    }

    // Deleting has to change the messages and the batch together. Index 1 is "b", so entry 2 goes,
    // and "d" moves from index 3 to 2 and from entry 4 to entry 3.
    void deleteMessageShiftsTheTable() {
        DaySlot day =
            dayWith({"a", "b", "c", "d"}, {"1<a>alt.test", "2<b>alt.test", "4<d>alt.test"});
        QVERIFY(DeleteMessage(day, 1));
        QCOMPARE(subjectsOf(day), (QStringList{"a", "c", "d"}));
        QCOMPARE(day.LastIndex(), 2);
        QCOMPARE(day.Batch, (QStringList{"1<a>alt.test", "3<d>alt.test"}));

        QVERIFY(DeleteMessage(day, 2)); // the last
        QCOMPARE(subjectsOf(day), (QStringList{"a", "c"}));

        DaySlot one = dayWith({"only"}, {"1<only>alt.test"});
        // A day keeps at least one message: deleting the sole one is refused, and neither the
        // message nor its entry is touched.
        QVERIFY(!DeleteMessage(one, 0));
        QCOMPARE(one.Messages.size(), 1);
        QCOMPARE(one.Batch.size(), 1);
        QVERIFY(!DeleteMessage(day, 5)); // names no message
    }

    void appendMessageStopsAtTheLimit() {
        DaySlot day;
        // resize() takes a count, so 32767 messages end at index 32766. That leaves room for
        // exactly one more, and the second append must fail without changing the day.
        day.Messages.resize(MaxLastIndex); // last index 32766
        QVERIFY(appendMessage(day));
        QCOMPARE(day.LastIndex(), MaxLastIndex);
        QVERIFY(!appendMessage(day));
        QCOMPARE(day.LastIndex(), MaxLastIndex);
    }

    // The index 3 gives the entry number 4. New entries go to the end, so the batch keeps the
    // order of adding: 4 before 2.
    void addToBatch() {
        DaySlot day = dayWith({"a", "b", "c", "d"});
        QVERIFY(AddToBatch(day, 3, QStringLiteral("d"), QStringLiteral("g")));
        QVERIFY(AddToBatch(day, 1, QStringLiteral("b"), QStringLiteral("g")));
        // The number alone decides: a changed subject is still the same message.
        QVERIFY(!AddToBatch(day, 3, QStringLiteral("changed"), QStringLiteral("g")));
        QCOMPARE(day.Batch, (QStringList{"4<d>g", "2<b>g"}));

        DaySlot full = dayWith({"a"});
        // The filler has no number, so it cannot be taken for an entry of message 1. The refusal
        // below can then come only from the count of entries.
        for (int i = 0; i < MaxLastIndex; ++i)
            full.Batch.append(QStringLiteral("<>"));
        QVERIFY(!AddToBatch(full, 0, QStringLiteral("a"), QStringLiteral("g")));
        QCOMPARE(full.Batch.size(), MaxLastIndex);
    }

    // The inverse of numbering: an entry's number less one, or -1 if that is not an index of the
    // day. With three messages, 3 gives 2 and 4 gives -1.
    void batchEntryIndex_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << "1<a>g" << 0;
        QTest::newRow("last") << "3<c>g" << 2;
        QTest::newRow("beyond the day") << "4<d>g" << -1;
        QTest::newRow("no number") << "<a>g" << -1;
        QTest::newRow("zero") << "0<a>g" << -1;
    }
    void batchEntryIndex() {
        QFETCH(QString, entry);
        QFETCH(int, index);
        // The leading :: is needed because this slot has the same name as the function and would
        // hide it.
        QCOMPARE(::batchEntryIndex(dayWith({"a", "b", "c"}), entry), index);
    }

    void rememberSubject_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("after"); // the first slots
        QTest::newRow("new subject goes first")
            << QStringList{"b", "c"} << "a" << QStringList{"a", "b", "c"};
        // The comparison ignores case, and a match leaves both the stored spelling and the
        // position alone.
        QTest::newRow("present in another case: no change, no move")
            << QStringList{"b", "Weekly"} << "WEEKLY" << QStringList{"b", "Weekly"};
        // Free slots hold empty strings, so an empty subject must not push "b" down while one is
        // free.
        QTest::newRow("empty subject while a slot is free")
            << QStringList{"b"} << "" << QStringList{"b"};
        QTest::newRow("case kept") << QStringList{} << "MiXed" << QStringList{"MiXed"};
    }
    void rememberSubject() {
        QFETCH(QStringList, before);
        QFETCH(QString, subject);
        QFETCH(QStringList, after);
        RecentSubjects recent = recentOf(before);
        RememberSubject(recent, subject);
        // Compares the full set of slots, so a stray value behind the expected ones fails too.
        QCOMPARE(recent, recentOf(after));
    }

    void rememberSubjectWhenFull() {
        // Filled with s1 to s50 at indexes 0 to 49. Adding one moves each down a slot, so s49 goes
        // from 48 to 49 and s50 is dropped.
        RecentSubjects recent;
        for (int i = 0; i < RecentSubjectSlots; ++i)
            recent[i] = QStringLiteral("s%1").arg(i + 1);
        RememberSubject(recent, QStringLiteral("new"));
        QCOMPARE(recent[0], QStringLiteral("new"));
        QCOMPARE(recent[1], QStringLiteral("s1"));
        QCOMPARE(recent[49], QStringLiteral("s49")); // s50 fell off
        // With no free slot left, the empty subject is one more text.
        RememberSubject(recent, QString());
        QCOMPARE(recent[0], QString());
        QCOMPARE(recent[1], QStringLiteral("new"));
    }

    // Bodies are stored with CR LF and edited with LF. Converting there and back must give the
    // stored text again, or merely showing a message would alter it.
    void bodyLineBreaks() {
        const QString stored = QStringLiteral("one\r\ntwo\r\n\r\nthree");
        QCOMPARE(bodyForEditor(stored), QStringLiteral("one\ntwo\n\nthree"));
        QCOMPARE(bodyForProject(bodyForEditor(stored)), stored);
        QCOMPARE(bodyForProject(QStringLiteral("no breaks")), QStringLiteral("no breaks"));

        // A small body goes into the box as it is; a large one in paragraphs of
        // BodyParagraphLines lines, which read back as the same lines.
        QCOMPARE(bodyForBox(QStringLiteral("one\ntwo")), QStringLiteral("one\ntwo"));
        // The line is 17 characters with its break, so this makes 170000 characters.
        const QString large = QStringLiteral("a uuencoded line\n").repeated(10000);
        QVERIFY(large.size() > BodyGroupingChars);
        const QString grouped = bodyForBox(large);
        // Every 32nd line break stays a real one: 10000 / 32 gives 312 paragraphs, and the last 16
        // breaks are line separators like the others inside a paragraph.
        QCOMPARE(grouped.count(QLatin1Char('\n')), qsizetype(10000 / BodyParagraphLines));
        QCOMPARE(grouped.indexOf(QLatin1Char('\n')),
                 qsizetype(BodyParagraphLines) * 17 - 1); // after the 32nd line
        QCOMPARE(QString(grouped).replace(QChar(QChar::LineSeparator), QLatin1Char('\n')), large);
    }

    // The limit applies to a single line without its break. Five lines at the limit pass although
    // the text is far longer, and a last line with no break after it is measured too.
    void oversizedLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oversized");
        const QString limit(LongestWrappedLine, QLatin1Char('x'));
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one line at the limit") << limit << false;
        QTest::newRow("one line past it") << limit + "x" << true;
        QTest::newRow("many lines at the limit") << (limit + "\n").repeated(5) << false;
        QTest::newRow("last line past it") << "a\nb\n" + limit + "x" << true;
        QTest::newRow("middle line past it") << "a\n" + limit + "x\nb" << true;
    }
    void oversizedLine() {
        QFETCH(QString, text);
        QFETCH(bool, oversized);
        QCOMPARE(hasOversizedLine(text), oversized);
    }

    // When the day tab's controls may be used.
    void enabledDayControls_data() {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("enabled"); // n p a s b r d
        // In the letters, n needs a complete message and room in the day, p, a and s need a
        // complete message, b needs an entry, r a selected entry and d a second message.
        QTest::newRow("one incomplete message") << 1 << 0 << false << false << "-------";
        QTest::newRow("complete") << 1 << 0 << true << false << "npas---";
        QTest::newRow("two messages, a batch, a selection") << 2 << 1 << false << true << "----brd";
        QTest::newRow("full day") << MaxLastIndex + 1 << 0 << true << false << "-pas--d";
    }
    void enabledDayControls() {
        QFETCH(int, messages);
        QFETCH(int, entries);
        QFETCH(bool, complete);
        QFETCH(bool, selected);
        QFETCH(QString, enabled);
        DaySlot day;
        // These messages are empty. Whether the shown one is complete is told by the argument
        // alone and not worked out from the day.
        day.Messages = QList<Message>(messages);
        for (int i = 0; i < entries; ++i)
            day.Batch << QStringLiteral("1<s>g");
        const DayControls c = ::enabledDayControls(day, complete, selected);
        // Starting from a QString makes each + append a character; two plain chars would be added
        // as integers.
        const QString got = QString(c.newMessage ? 'n' : '-') + (c.post ? 'p' : '-') +
                            (c.addToBatch ? 'a' : '-') + (c.paging ? 's' : '-') +
                            (c.postBatch ? 'b' : '-') + (c.removeEntry ? 'r' : '-') +
                            (c.deleteMessage ? 'd' : '-');
        QCOMPARE(got, enabled);
    }

    // Deleting the last message moves to another position, so its subject is kept. Deleting any
    // other leaves the position as it is and records nothing.
    void subjectsRememberedOnLeaving() {
        QVERIFY(remembersSubjectOn(SubjectLeft::Paging));
        QVERIFY(remembersSubjectOn(SubjectLeft::DeletingLast));
        QVERIFY(remembersSubjectOn(SubjectLeft::SwitchingTab));
        QVERIFY(!remembersSubjectOn(SubjectLeft::DeletingOther));
    }

    void pickerRules() {
        QCOMPARE(joinNewsgroup({}, QStringLiteral("alt.a")), QStringLiteral("alt.a"));
        QCOMPARE(joinNewsgroup(QStringLiteral("alt.a"), QStringLiteral("alt.b")),
                 QStringLiteral("alt.a,alt.b"));
        // Sorted without regard to case: a comparison by character code would put "C" before "a.Y"
        // and "b.x". The sort must also be stable, as "A.y" and "a.Y" count as equal.
        const QStringList shown = sortedWorkGroups({QStringLiteral("b.x"), QStringLiteral("A.y"),
                                                    QStringLiteral("a.Y"), QStringLiteral("C")});
        QCOMPARE(shown, QStringList({"A.y", "a.Y", "b.x", "C"})); // equal names keep their order
        QVERIFY(!canAddWorkGroup(shown, QString()));
        QVERIFY(!canAddWorkGroup(shown, QStringLiteral("b.x")));
        QVERIFY(canAddWorkGroup(shown, QStringLiteral("B.X"))); // another spelling is another name
        // "a.y" equals rows 0 and 1 when case is ignored, so it goes in at 2. A name past all
        // others gets 4, the row count, which means appending.
        QCOMPARE(workGroupInsertRow(shown, QStringLiteral("a.y")), 2); // after its equals
        QCOMPARE(workGroupInsertRow(shown, QStringLiteral("0")), 0);
        QCOMPARE(workGroupInsertRow(shown, QStringLiteral("z")), 4);
    }
};

// Starts without a GUI application, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(DayRulesTest)
#include "tst_dayrules.moc"
