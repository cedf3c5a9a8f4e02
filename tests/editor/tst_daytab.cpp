// One day tab driven through its real controls, offscreen.

#include "editor/BodyText.h"
#include "editor/ui/DayTab.h"
#include "support/DialogHelper.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <memory>

using DialogHelper::find;

namespace {

// Drives a real DayTab with key presses and mouse clicks and checks both what it shows and what it
// writes to the project. A test first fills the project, then calls open(), which builds, fills
// and shows the tab, then acts on controls found by object name. The tab works on the fixture's
// own project and state, so edits appear there without a save, and a change made to the project
// directly shows only after fill(). Button states are brought up to date by calling
// updateButtons() and not by waiting for a timer.
const QString Groups = QStringLiteral("alt.test");

// Replaces both the messages and the batch of one day, bypassing the tab, so call it before open()
// or follow it with fill(). Bodies are made in the stored form with CR LF: subject "a" gets the
// body "a\r\nbody".
void setMessages(Project& project, int day, const QStringList& subjects,
                 const QStringList& batch = {}) {
    DaySlot& slot = project.Days[day];
    slot.Messages.clear();
    for (const QString& subject : subjects)
        slot.Messages.append(Message{Groups, subject, subject + QStringLiteral("\r\nbody")});
    slot.Batch = batch;
}

QStringList subjectsOf(const DaySlot& day) {
    QStringList subjects;
    for (const Message& message : day.Messages)
        subjects.append(message.Subject);
    return subjects;
}

// Leaves out the free slots, so a test can name just the subjects it expects, newest first.
QStringList recentList(const Project& project) {
    QStringList list;
    for (const QString& subject : project.RecentSubjects) {
        if (!subject.isEmpty())
            list.append(subject);
    }
    return list;
}

} // namespace

// The fixture owns the project and the state that the tab is given, and replaces them for each
// test. Tests compare these objects directly after acting on the controls.
class DayTabTest : public QObject {
    Q_OBJECT

    Project project;
    ProgramState state;
    // Declared after project and state so that it is destroyed before them, as it works on both.
    std::unique_ptr<DayTab> tab;

    // The search starts at the tab. The picker forms use some of the same names, such as List1 and
    // Text1, so their controls must be looked up from the form instead.
    template <typename T> T* control(const char* name) {
        return find<T>(tab.get(), QLatin1String(name));
    }
    QScrollBar* scroll() { return control<QScrollBar>("HScroll1"); }
    QLineEdit* text1() { return control<QLineEdit>("Text1"); }
    QLineEdit* text2() { return control<QLineEdit>("Text2"); }
    QPlainTextEdit* body() { return control<QPlainTextEdit>("RichTextBox1"); }
    QString label4() { return control<QLabel>("Label4")->text(); }
    QListView* list1() { return control<QListView>("List1"); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    // Reads the rows through the list's model, so that comparing them with the day's Batch shows
    // whether the view was told of a change.
    QStringList listed() {
        QStringList rows;
        QAbstractItemModel* model = list1()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->index(row, 0).data().toString());
        return rows;
    }
    // Uses a real click, so the tab reacts as it would to a user. The row has to lie inside the
    // visible part of the list, since the click goes to the centre of its rectangle.
    void selectEntry(int row) {
        const QModelIndex index = list1()->model()->index(row, 0);
        list1()->doItemsLayout(); // rows added since the last paint have no place yet
        QTest::mouseClick(list1()->viewport(), Qt::LeftButton, {},
                          list1()->visualRect(index).center());
    }

    void open(int day = 0) {
        tab = std::make_unique<DayTab>(project, state, day);
        tab->fill();
        tab->show();
        tab->activateWindow();
        // Keyboard focus belongs to the active window, so tests that set focus and type need the
        // activation to have taken place.
        QVERIFY(QTest::qWaitForWindowActive(tab.get()));
        tab->updateButtons(); // the timer's tick
    }

private slots:
    // Runs before each test and each data row, so nothing typed or remembered in one carries over
    // to the next.
    void init() {
        project = Project{};
        state = ProgramState{};
    }
    // Runs after a failed test as well, and removes the tab before init() replaces the objects it
    // works on.
    void cleanup() { tab.reset(); }

    void aBodyWithAVeryLongLineIsShownUnwrapped() {
        // One character over the limit, the shortest line that turns wrapping off.
        const QString longLine(LongestWrappedLine + 1, QLatin1Char('x'));
        project.Days[0].Messages = {Message{"g", "long", longLine},
                                    Message{"g", "short", "a\r\nb"}};
        open();
        QCOMPARE(body()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The wrap mode follows the message shown and is not kept from the one before: the short
        // body wraps again.
        scroll()->setValue(1);
        QCOMPARE(body()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        body()->setPlainText(longLine); // pasted: later edits stay quick
        QCOMPARE(body()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(project.Days[0].Messages[1].Body, longLine);
    }

    // A keystroke must not copy a large body: its edits reach the project when the
    // message is left, when typing pauses, and when a reader asks for them first.
    void aLargeBodyIsStoredWhenLeftPausedOrAskedFor() {
        // 25 characters a line make 250000 in total, enough for the tab to hold edits back. The
        // text ends with a line break, so what is typed at the end starts a new line.
        const QString large = QStringLiteral("A line of a large body.\r\n").repeated(10000);
        project.Days[0].Messages = {Message{"g", "big", large}, Message{"g", "next", "n"},
                                    Message{"g", "third", "t"}};
        open();
        // Types through key events, since setting the text would replace the body and not edit it.
        auto typeAtEnd = [this](const QString& text) {
            body()->setFocus();
            body()->moveCursor(QTextCursor::End);
            QTest::keyClicks(body(), text);
        };
        typeAtEnd(QStringLiteral("a"));
        // The edit belongs to message 1, though the position is already moving to message 2.
        // Storing it under the new position would overwrite "n", hence both checks.
        scroll()->setValue(1); // leaving the message
        QCOMPARE(project.Days[0].Messages[0].Body, large + QStringLiteral("a"));
        QCOMPARE(project.Days[0].Messages[1].Body, QStringLiteral("n"));

        scroll()->setValue(0);
        typeAtEnd(QStringLiteral("b"));
        // The reader must get the "b" that has just been typed, without waiting for a pause. The
        // "a" is there because the body was stored on leaving and loaded again.
        QCOMPARE(tab->storedBody(), large + QStringLiteral("ab")); // asked for
        typeAtEnd(QStringLiteral("c"));
        tab->storePendingBody();
        QCOMPARE(project.Days[0].Messages[0].Body, large + QStringLiteral("abc"));
        // Return puts a single LF into the editor, and the stored text must have CR LF at that
        // place.
        QTest::keyClick(body(), Qt::Key_Return);
        QTest::keyClicks(body(), QStringLiteral("d"));
        // Keeps the event loop running until the pause has passed and the text arrives; a plain
        // comparison here would come too early.
        QTRY_COMPARE(project.Days[0].Messages[0].Body,
                     large + QStringLiteral("abc\r\nd")); // paused

        // An edit of a message that is deleted, or of a project that a load replaced,
        // lands nowhere.
        typeAtEnd(QStringLiteral("e"));
        // The held-back "e" belongs to index 0. After the deletion "next" has that index, so an
        // edit stored by position would overwrite its body "n".
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        QCOMPARE(subjectsOf(project.Days[0]), (QStringList{"next", "third"}));
        QCOMPARE(project.Days[0].Messages[0].Body, QStringLiteral("n"));
        project.Days[0].Messages = {Message{"g", "big", large}};
        tab->fill();
        typeAtEnd(QStringLiteral("f"));
        Project replaced;
        replaced.Days[0].Messages = {Message{"g", "loaded", "l"}};
        project = replaced;
        // Filling has to forget the held-back "f"; otherwise the next line would write the old
        // large body over "loaded". The whole project is compared, so a write anywhere in it would
        // show.
        tab->fill();
        tab->storePendingBody();
        QCOMPARE(project, replaced);
    }

    // A finished paste hands the tab a new document and the body as stored.
    void aReplacedBodyIsShownStoredAndEditable() {
        setMessages(project, 0, {"a", "b"});
        open();
        auto* document = new QTextDocument;
        // QPlainTextEdit accepts only a document that has this kind of layout, so it is set before
        // the document is handed over.
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        document->setPlainText(QStringLiteral("a\nbegin 644 x\n`\nend\n"));
        // The editor's text and the stored text are passed separately, one with LF and the other
        // with CR LF, and must describe the same lines.
        tab->replaceBody(document, QStringLiteral("a\r\nbegin 644 x\r\n`\r\nend\r\n"), false);
        QCOMPARE(body()->document(), document);
        // The document was created without a parent. The editor has become its owner, so the test
        // must not delete it.
        QCOMPARE(document->parent(), body());
        QCOMPARE(project.Days[0].Messages[0].Body,
                 QStringLiteral("a\r\nbegin 644 x\r\n`\r\nend\r\n"));
        body()->setFocus();
        body()->moveCursor(QTextCursor::End);
        QTest::keyClicks(body(), QStringLiteral("z"));
        QCOMPARE(project.Days[0].Messages[0].Body,
                 QStringLiteral("a\r\nbegin 644 x\r\n`\r\nend\r\nz"));
        QVERIFY(document->isUndoRedoEnabled());
        // Moving on must work with the replaced document too, and loading message 2 into the box
        // must not store it back with bare LF.
        scroll()->setValue(1);
        QCOMPARE(body()->toPlainText(), QStringLiteral("b\nbody"));
        QCOMPARE(project.Days[0].Messages[1].Body, QStringLiteral("b\r\nbody"));
    }

    void deleteInTheMiddleShiftsMessagesAndRenumbersEntries() {
        setMessages(project, 0, {"a", "b", "c", "d"},
                    {"1<a>alt.test", "2<b>alt.test", "4<d>alt.test"});
        open();
        // Checks the model's signals against its rows throughout the test and reports a mismatch
        // as a failure. It has to be attached before the deletion, which removes one row and
        // changes another.
        QAbstractItemModelTester tester(list1()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        scroll()->setValue(1);
        // Moving from message 1 to 2 recorded "a". This is the state that the deletion below must
        // leave alone.
        QCOMPARE(recentList(project), QStringList{"a"});
        QTest::mouseClick(button("Command1"), Qt::LeftButton);

        QCOMPARE(subjectsOf(project.Days[0]), (QStringList{"a", "c", "d"}));
        QCOMPARE(project.Days[0].Batch, (QStringList{"1<a>alt.test", "3<d>alt.test"}));
        QCOMPARE(listed(), project.Days[0].Batch);
        // The position stays at 1, but "c" has moved into it. The controls must therefore be
        // refilled even though the scroll bar reports no new value.
        QCOMPARE(scroll()->value(), 1);
        QCOMPARE(scroll()->maximum(), 2);
        QCOMPARE(text2()->text(), QStringLiteral("c"));
        QCOMPARE(body()->toPlainText(), QStringLiteral("c\nbody"));
        QCOMPARE(label4(), QStringLiteral("Message:2"));
        QCOMPARE(recentList(project), QStringList{"a"}); // nothing recorded by the shift
        // The refill stored nothing: the shown body keeps its stored CR LF.
        QCOMPARE(project.Days[0].Messages[1].Body, QStringLiteral("c\r\nbody"));
    }

    // Index 2 no longer exists after the deletion, so the position falls back to 1. That is a
    // move, so the subject left, "c", is recorded in the first slot.
    void deleteTheLastShowsThePreviousAndRemembersTheDeleted() {
        setMessages(project, 0, {"a", "b", "c"});
        open();
        scroll()->setValue(2);
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        QCOMPARE(subjectsOf(project.Days[0]), (QStringList{"a", "b"}));
        QCOMPARE(scroll()->value(), 1);
        QCOMPARE(label4(), QStringLiteral("Message:2"));
        QCOMPARE(text2()->text(), QStringLiteral("b"));
        QCOMPARE(project.RecentSubjects[0], QStringLiteral("c"));
    }

    void typingInTheSubjectRefreshesOnlyItsEntry() {
        // The entries are in reverse order, so message 2 is at row 0. A mix-up of row and message
        // index would then show.
        setMessages(project, 0, {"first", "Old"}, {"2<Old>alt.test", "1<first>alt.test"});
        open();
        scroll()->setValue(1);
        // The spies start after the move to message 2, so they count only what the key press
        // causes.
        QSignalSpy changed(list1()->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(list1()->model(), &QAbstractItemModel::modelReset);
        text2()->setFocus();
        // Moves the cursor to the end without selecting, so the key adds to the text and does not
        // replace it.
        text2()->end(false);
        QTest::keyClick(text2(), Qt::Key_X);

        QCOMPARE(project.Days[0].Messages[1].Subject, QStringLiteral("Oldx"));
        QCOMPARE(project.Days[0].Batch, (QStringList{"2<Oldx>alt.test", "1<first>alt.test"}));
        QCOMPARE(listed(), project.Days[0].Batch);
        // One changed row and no reset: a reset would make the view lose its selection with each
        // key typed.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(reset.count(), 0);

        // The newsgroups box refreshes it too.
        text1()->setFocus();
        text1()->end(false);
        QTest::keyClicks(text1(), QStringLiteral(",b"));
        QCOMPARE(project.Days[0].Batch.at(0), QStringLiteral("2<Oldx>alt.test,b"));
    }

    // Clearing keeps the message in its place and its entry in the batch; only their contents go,
    // so entry 2 becomes "2<>".
    void clearEmptiesTheMessageAndItsEntry() {
        setMessages(project, 0, {"a", "b"}, {"2<b>alt.test"});
        open();
        scroll()->setValue(1);
        // Taken after the move, which has already recorded "a"; clearing itself must not add "b".
        const QStringList recentBefore = recentList(project);
        QTest::mouseClick(button("Command4"), Qt::LeftButton);
        QCOMPARE(project.Days[0].Messages[1], Message{});
        QCOMPARE(project.Days[0].Messages.size(), 2);
        QCOMPARE(project.Days[0].Batch, QStringList{"2<>"});
        QCOMPARE(label4(), QStringLiteral("Message:2"));
        QCOMPARE(recentList(project), recentBefore);

        tab->updateButtons();
        // These need a complete message, and the cleared one is not. Deleting stays possible
        // because there are two messages, and posting the batch because it has an entry.
        for (const char* name : {"Command7", "Command8", "Command2"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QVERIFY(!scroll()->isEnabled());
        QVERIFY(button("Command1")->isEnabled());
        QVERIFY(button("Command6")->isEnabled());
    }

    void pagingRemembersTheSubjectLeft() {
        setMessages(project, 0, {"one", "two", "three", "four"});
        open();
        scroll()->setValue(2);
        // Getting to message 3 recorded "one". Emptying the list leaves only what the next step
        // records.
        project.RecentSubjects = {};
        // Acts as one click on the bar's arrow, from 2 to 3, instead of setting a value.
        scroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(scroll()->value(), 3);
        QCOMPARE(text2()->text(), QStringLiteral("four"));
        QCOMPARE(label4(), QStringLiteral("Message:4"));
        QCOMPARE(recentList(project), QStringList{"three"});
    }

    // From one message at index 0, the new one takes index 1 and is shown at once with empty
    // boxes. Leaving the first records its subject.
    void newMessageGoesToTheEnd() {
        setMessages(project, 0, {"one"});
        open();
        QTest::mouseClick(button("Command7"), Qt::LeftButton);
        QCOMPARE(project.Days[0].Messages.size(), 2);
        QCOMPARE(scroll()->value(), 1);
        QCOMPARE(label4(), QStringLiteral("Message:2"));
        QVERIFY(text1()->text().isEmpty() && text2()->text().isEmpty());
        QVERIFY(body()->toPlainText().isEmpty());
        QCOMPARE(recentList(project), QStringList{"one"});
    }

    void fullDayTakesNoNewMessage() {
        setMessages(project, 0, {"a"});
        // Makes 32768 messages, the most a day can hold. The one shown is complete, so the limit
        // is the only reason for the button to be off, and the other button stays on.
        project.Days[0].Messages.resize(MaxLastIndex + 1,
                                        Message{Groups, QStringLiteral("s"), QStringLiteral("b")});
        open();
        tab->updateButtons();
        QVERIFY(!button("Command7")->isEnabled());
        QVERIFY(button("Command8")->isEnabled());
    }

    // In the typed column, \r stands for the Enter key.
    void keystrokeFilters_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("newsgroups refuses < and >") << "Text1"
                                                    << "a<b>c"
                                                    << "abc";
        QTest::newRow("subject takes < and >") << "Text2"
                                               << "a<b>c"
                                               << "a<b>c";
        QTest::newRow("newsgroups swallows Enter") << "Text1"
                                                   << "a\rb"
                                                   << "ab";
        QTest::newRow("subject swallows Enter") << "Text2"
                                                << "a\rb"
                                                << "ab";
    }
    void keystrokeFilters() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        setMessages(project, 0, {""});
        // setMessages() puts in a newsgroup; without this the box would not start empty and the
        // result would hold more than what was typed.
        project.Days[0].Messages[0].Newsgroups = {};
        open();
        auto* edit = find<QLineEdit>(tab.get(), box);
        edit->setFocus();
        // Sent one by one because Enter has to arrive as a key of its own, as it does from a
        // keyboard.
        for (QChar c : typed) {
            if (c == u'\r')
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::keyClicks(edit, QString(c));
        }
        QCOMPARE(edit->text(), result);
    }

    // Three fields must be filled for a message to be complete, and the last three rows each leave
    // out one of them. The other columns vary separately, so that no button's state follows from
    // completeness by accident.
    void enabledStates_data() {
        QTest::addColumn<QStringList>("fields"); // newsgroups, subject, body of message 1
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("withBatch");
        QTest::addColumn<bool>("complete");
        QTest::newRow("complete, two messages, batch")
            << QStringList{"g", "s", "b"} << 2 << true << true;
        QTest::newRow("no body") << QStringList{"g", "s", ""} << 1 << false << false;
        QTest::newRow("no subject") << QStringList{"g", "", "b"} << 2 << true << false;
        QTest::newRow("no newsgroups") << QStringList{"", "s", "b"} << 1 << true << false;
    }
    void enabledStates() {
        QFETCH(QStringList, fields);
        QFETCH(int, messages);
        QFETCH(bool, withBatch);
        QFETCH(bool, complete);
        // The entry names message 2 even in the row where the day has one message: posting the
        // batch depends on there being an entry, not on what it names.
        setMessages(project, 0, QStringList(messages, QStringLiteral("x")),
                    withBatch ? QStringList{"2<x>alt.test"} : QStringList{});
        project.Days[0].Messages[0] = Message{fields[0], fields[1], fields[2]};
        open();
        tab->updateButtons();
        QCOMPARE(button("Command7")->isEnabled(), complete);
        QCOMPARE(button("Command8")->isEnabled(), complete);
        QCOMPARE(button("Command2")->isEnabled(), complete);
        QCOMPARE(scroll()->isEnabled(), complete);
        QCOMPARE(button("Command1")->isEnabled(), messages > 1);
        QCOMPARE(button("Command6")->isEnabled(), withBatch);
        QVERIFY(!button("Command5")->isEnabled()); // nothing selected
    }

    void batchCommands() {
        setMessages(project, 0, {"one", "two", "three", "four", "five"});
        open();
        QAbstractItemModelTester tester(list1()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Index 3 gives entry 4 and index 1 then gives entry 2, in the order of adding. Changing
        // the subject rewrites entry 2 at once, so the third click finds its number taken and adds
        // nothing.
        scroll()->setValue(3);
        QTest::mouseClick(button("Command2"), Qt::LeftButton);
        scroll()->setValue(1);
        QTest::mouseClick(button("Command2"), Qt::LeftButton);
        text2()->setText(QStringLiteral("changed"));
        QTest::mouseClick(button("Command2"), Qt::LeftButton); // already there: ignored
        QCOMPARE(project.Days[0].Batch, (QStringList{"4<four>alt.test", "2<changed>alt.test"}));
        QCOMPARE(listed(), project.Days[0].Batch);

        // A click on an entry moves to its message, remembering the one left.
        project.Days[0].Batch.append(QStringLiteral("5<five>alt.test"));
        tab->fill(); // as a project load would put it there
        // Filling may move the position, so message 2, now called "changed", is shown again before
        // the list of subjects is emptied.
        scroll()->setValue(1);
        project.RecentSubjects = {};
        // Row 2 holds "5<five>alt.test", and 5 less one is index 4.
        selectEntry(2);
        QCOMPARE(scroll()->value(), 4);
        QCOMPARE(text2()->text(), QStringLiteral("five"));
        QCOMPARE(recentList(project), QStringList{"changed"});

        // "Remove" leaves no entry selected.
        tab->updateButtons();
        QVERIFY(button("Command5")->isEnabled());
        // Removing an entry takes it out of the batch only. Message 5 still exists and stays
        // shown, as the position of 4 below confirms.
        QTest::mouseClick(button("Command5"), Qt::LeftButton);
        QCOMPARE(project.Days[0].Batch, (QStringList{"4<four>alt.test", "2<changed>alt.test"}));
        QVERIFY(list1()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(scroll()->value(), 4);
        tab->updateButtons();
        QVERIFY(!button("Command5")->isEnabled());
    }

    void malformedEntriesFromAFile() {
        setMessages(project, 0, {"one", "two"}, {"junk", "9<far>away", "2>bad<", "<x>y"});
        open();
        QCOMPARE(listed(), project.Days[0].Batch); // filling changed nothing
        // Row 0 and row 3 have no number, and the 9 in row 1 is beyond the two messages.
        for (int row : {0, 1, 3}) {
            selectEntry(row);
            QCOMPARE(scroll()->value(), 0); // names no message of the day: nothing happens
        }
        // "2>bad<" cannot be split, but its leading 2 still leads to message 2.
        selectEntry(2);
        QCOMPARE(scroll()->value(), 1);
        // One key in the subject makes the malformed entry a proper one, built from the message
        // and not from the old text. The other three rows keep theirs.
        QTest::keyClicks(text2(), QStringLiteral("!"));
        QCOMPARE(project.Days[0].Batch,
                 (QStringList{"junk", "9<far>away", "2<two!>alt.test", "<x>y"}));
        QTest::mouseClick(button("Command1"), Qt::LeftButton); // delete message 2
        // The deleted message takes its entry along, and 9 drops to 8 although no such message
        // exists. Entries without a number stay as they were.
        QCOMPARE(project.Days[0].Batch, (QStringList{"junk", "8<far>away", "<x>y"}));
    }

    void fillStoresNothing() {
        // The entry does not match its message on purpose: a fill that counted as typing would
        // correct it.
        setMessages(project, 0, {"Fresh", "two", "three"}, {"1<Stale>old.group"});
        open();
        scroll()->setValue(2);
        // A new project arrives (as Open Project puts it there) while message 3 shows.
        Project loaded = project;
        // Both entries disagree with the new messages, and in reverse order, so a refresh of
        // either one would show in the comparison of the days.
        setMessages(loaded, 0, {"L1", "L2"}, {"2<Stale>x", "1<also stale>y"});
        project = loaded;
        project.RecentSubjects = {};
        loaded.RecentSubjects = {};
        // Set only around the fill, as the tab is to treat this as a load.
        state.ProjectLoading = true;
        tab->fill();
        state.ProjectLoading = false;
        RecentSubjects recent = project.RecentSubjects;
        project.RecentSubjects = {};
        QCOMPARE(project.Days, loaded.Days);
        QCOMPARE(listed(), loaded.Days[0].Batch);
        // Position 2 does not exist in the new day of two messages, so the tab goes back to the
        // first and the range shrinks to 0 to 1.
        QCOMPARE(scroll()->value(), 0);
        QCOMPARE(scroll()->maximum(), 1);
        QCOMPARE(label4(), QStringLiteral("Message:1"));
        QCOMPARE(text2()->text(), QStringLiteral("L1"));
        // The project no longer holds "three" when fill() runs, so the subject has to come from
        // what the tab was still showing.
        QCOMPARE(recent[0], QStringLiteral("three")); // moving back was a change of position
    }

    void newsgroupPicker() {
        setMessages(project, 0, {"s"});
        project.Days[0].Messages[0].Newsgroups = {};
        project.Days[0].Batch = {QStringLiteral("1<s>")};
        project.WorkGroups = {QStringLiteral("misc.test"), QStringLiteral("alt.test"),
                              QStringLiteral("b.group")};
        open();
        QStringList shown;
        QString countBefore, countAfter;
        // Set up before the click that opens the form. The results are kept in variables outside
        // it and read only once modalsClosed() has succeeded.
        DialogHelper::answerNextModal(QStringLiteral("Form2"), [&](QWidget* form) {
            QCOMPARE(form->objectName(), QStringLiteral("Form2"));
            QCOMPARE(form->windowTitle(), QStringLiteral("Post message to which newsgroup(s)?"));
            auto* list = find<QListWidget>(form, QStringLiteral("List1"));
            auto* name = find<QLineEdit>(form, QStringLiteral("Text1"));
            countBefore = find<QLabel>(form, QStringLiteral("Label1"))->text();
            // Differs from "alt.test" in case alone and counts as a new name, which takes the
            // total from 3 to 4.
            QTest::keyClicks(name, QStringLiteral("Alt.Test"));
            QTest::keyClick(name, Qt::Key_Return); // Enter adds
            // Already in the list with this spelling, so nothing is added, but the box is emptied
            // all the same.
            QTest::keyClicks(name, QStringLiteral("alt.test"));
            QTest::mouseClick(find<QPushButton>(form, QStringLiteral("Command3")), Qt::LeftButton);
            QVERIFY(name->text().isEmpty());
            countAfter = find<QLabel>(form, QStringLiteral("Label1"))->text();
            for (int row = 0; row < list->count(); ++row)
                shown.append(list->item(row)->text());
            // The search respects case, because the list now holds both "alt.test" and "Alt.Test"
            // and the first match could be the wrong one.
            auto paste = [&](const QString& group) {
                list->setCurrentItem(
                    list->findItems(group, Qt::MatchExactly | Qt::MatchCaseSensitive).first());
                QTest::mouseClick(find<QPushButton>(form, QStringLiteral("Command1")),
                                  Qt::LeftButton);
            };
            paste(QStringLiteral("alt.test"));
            paste(QStringLiteral("misc.test"));
            // Pasting the same group again is allowed; the line then has it twice.
            paste(QStringLiteral("alt.test"));
            QTest::mouseClick(find<QPushButton>(form, QStringLiteral("Command2")), Qt::LeftButton);
        });
        QTest::mouseClick(button("Command9"), Qt::LeftButton);
        QVERIFY(DialogHelper::modalsClosed());

        QCOMPARE(countBefore, QStringLiteral("3 Group(s)"));
        QCOMPARE(countAfter, QStringLiteral("4 Group(s)"));
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(3), QStringLiteral("misc.test"));
        QVERIFY(shown.indexOf(QStringLiteral("Alt.Test")) >= 0 &&
                shown.indexOf(QStringLiteral("alt.test")) >= 0);
        // The groups were given unsorted. What is kept is the list as shown, in sorted order and
        // with the added name.
        QCOMPARE(project.WorkGroups, shown);
        const QString line = QStringLiteral("alt.test,misc.test,alt.test");
        QCOMPARE(text1()->text(), line);
        QCOMPARE(project.Days[0].Messages[0].Newsgroups, line);
        // A line put in by the picker must reach the message and its entry just as typed text
        // does.
        QCOMPARE(project.Days[0].Batch, QStringList{"1<s>" + line});
        QCOMPARE(tab->focusWidget(), body());
    }

    void subjectPicker() {
        setMessages(project, 0, {"mine"}, {"1<mine>alt.test"});
        // Recorded in ascending order, so "subject 12" is in the first slot and "subject 1" in the
        // twelfth. The form lists these twelve and no free slots.
        for (int i = 1; i <= 12; ++i)
            rememberSubjectForTest(QStringLiteral("subject %1").arg(i));
        open();
        QStringList shown;
        DialogHelper::answerNextModal(QStringLiteral("Form3"), [&](QWidget* form) {
            QCOMPARE(form->objectName(), QStringLiteral("Form3"));
            QCOMPARE(form->windowTitle(), QStringLiteral("Recently used subjects:"));
            auto* list = find<QListWidget>(form, QStringLiteral("List1"));
            for (int row = 0; row < list->count(); ++row)
                shown.append(list->item(row)->text());
            // With no row selected the button must do nothing, and the form must stay open for the
            // steps that follow.
            QTest::mouseClick(find<QPushButton>(form, QStringLiteral("Command1")),
                              Qt::LeftButton); // nothing selected
            // Row 2 is the third from the top: 12, 11, then "subject 10".
            list->setCurrentRow(2);
            QTest::mouseClick(find<QPushButton>(form, QStringLiteral("Command1")), Qt::LeftButton);
            QTest::mouseClick(find<QPushButton>(form, QStringLiteral("Command2")), Qt::LeftButton);
        });
        // Choosing an old subject must not move it to the front, so the list is compared with this
        // copy afterwards.
        const RecentSubjects before = project.RecentSubjects;
        QTest::mouseClick(button("Command10"), Qt::LeftButton);
        QVERIFY(DialogHelper::modalsClosed());

        QCOMPARE(shown.size(), 12);
        QCOMPARE(shown.first(), QStringLiteral("subject 12"));
        QCOMPARE(shown.last(), QStringLiteral("subject 1"));
        QCOMPARE(text2()->text(), QStringLiteral("subject 10"));
        QCOMPARE(project.Days[0].Batch, QStringList{"1<subject 10>alt.test"});
        QCOMPARE(project.RecentSubjects, before);
        QCOMPARE(tab->focusWidget(), body());
    }

    void accessibleNames() {
        // Set before open(), since the title checked at the end contains the name of the day with
        // index 2.
        state.DayNames[2] = QStringLiteral("Wednesday");
        open(2);
        // Gives an empty name for a widget without an accessible interface, so the test fails with
        // a message and does not crash.
        auto name = [](QWidget* widget) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name(text1()), QStringLiteral("Newsgroup(s):"));
        QCOMPARE(name(text2()), QStringLiteral("Subject:"));
        QCOMPARE(name(body()), QStringLiteral("Message:"));
        QCOMPARE(name(button("Command8")), QStringLiteral("Post this message"));
        // These have no visible caption to take a name from. The exact words are left open, and
        // only a name longer than three characters is asked for.
        for (QWidget* widget :
             {static_cast<QWidget*>(button("Command9")), static_cast<QWidget*>(button("Command10")),
              static_cast<QWidget*>(list1()), static_cast<QWidget*>(scroll())})
            QVERIFY2(name(widget).size() > 3, qPrintable(widget->objectName()));
        // Read as a property, so the test does not depend on the widget class of the frame.
        QCOMPARE(find<QWidget>(tab.get(), QStringLiteral("Frame1"))->property("title").toString(),
                 QStringLiteral(
                     "Message batch for Wednesday (These messages will be posted on Wednesday)"));
    }

private:
    // Shifts from the back so that a slot is copied before it is overwritten; going forward would
    // spread the first subject over the whole list. It does not look for duplicates, so callers
    // must pass different subjects.
    void rememberSubjectForTest(const QString& subject) {
        for (int i = RecentSubjectSlots - 1; i > 0; --i)
            project.RecentSubjects[i] = project.RecentSubjects[i - 1];
        project.RecentSubjects[0] = subject;
    }
};

// Creates a QApplication, without which no widget can be constructed.
QTEST_MAIN(DayTabTest)
#include "tst_daytab.moc"
