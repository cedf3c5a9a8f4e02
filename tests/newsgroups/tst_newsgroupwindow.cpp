/*
 * Drives the newsgroup window as a user would, with clicks and keys on widgets found by object
 * name, and then checks the lists, the status text, the project and the master list file. Before a
 * test, init() empties the project, points the program state at a temporary folder and deletes the
 * master list there. A test puts its file and project in place first, creates the window, and
 * waits for isMasterListReady() before it acts on the lists. Answers to modal boxes have to be
 * arranged before the click or key that opens them.
 */
#include "newsgroups/GroupDownload.h"
#include "newsgroups/GroupLine.h"
#include "newsgroups/MasterList.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/WorkGroupCopy.h"
#include "newsgroups/ui/NewsgroupWindow.h"
#include "support/DialogHelper.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using DialogHelper::find;

namespace {

// The marker text keeps a file that could not be opened apart from one that is empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Reads the items from the model behind the view. The cast is unchecked, so the named list must
// use a SortedTextModel directly; with a proxy model in between, this helper would have to change.
QStringList listItems(QWidget* window, const QString& name) {
    return static_cast<SortedTextModel*>(find<QListView>(window, name)->model())->items();
}

// The old selection is cleared first because Select adds to what is there. An empty list of rows
// therefore leaves nothing selected, which the tests for copying nothing rely on.
void selectRows(QListView* list, const QList<int>& rows) {
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

// A real mouse click is sent, so a disabled button does not react to it as it would to a direct
// call of its slot.
void click(QWidget* window, const QString& name) {
    QTest::mouseClick(find<QPushButton>(window, name), Qt::LeftButton);
}

QString statusOf(QWidget* window) {
    return find<QLabel>(window, "status")->text();
}

} // namespace

class TestNewsgroupWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared by all tests and handed to the windows. One test points DataDirectory at a folder
    // that does not exist, so init() has to set it again.
    ProgramState m_state;
    // The window stores its bounds and work groups here on leaving, so the tests look here for the
    // results of "Exit".
    Project m_project;

    // Worked out anew at each call from the current DataDirectory, so it follows a test that
    // changes the folder.
    QString masterPath() const { return m_state.dataFile(MasterListFileName); }

private slots:
    // Qt's test mode sends standard locations to separate test folders, so a run does not touch
    // the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // QtTest calls this before each test function and, for tests with a table, before each row.
    // The folder has to be set before the old file is removed, since masterPath() depends on it.
    void init() {
        QVERIFY(m_dir.isValid());
        m_state.DataDirectory = m_dir.path() + u'/';
        m_project = Project{};
        QFile::remove(masterPath());
    }

    void opensWithDefaultsAndShortFile() {
        {
            // The count line says 5 but three items follow. The inner block closes the file, and
            // so flushes it, before the window starts to read.
            QFile f(masterPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("5\r\nrec.b <7>\r\nalt.a <3>\r\nComp.c <1>\r\n");
        }
        // A stored minimum of 0 brings up the defaults for both boxes: the 500 is not shown
        // either, and the boxes read 1000 and 10000.
        m_project.DownloadFilter = {0, 500};
        m_project.WorkGroups = {"zeta.x", "Alpha.y", "beta.z"};
        NewsgroupWindow window(m_project, m_state);
        // The file is read on a worker thread; until it is in, "Exit" cannot write
        // an empty master list over it.
        QVERIFY(!find<QPushButton>(&window, "Command2")->isEnabled());
        QTRY_VERIFY(window.isMasterListReady());
        QVERIFY(find<QPushButton>(&window, "Command2")->isEnabled());
        QCOMPARE(window.objectName(), QStringLiteral("Form8"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Newsgroups"));
        // The title bar has no close button, which leaves "Exit" and Escape as the ways out that
        // are tested here.
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(find<QLineEdit>(&window, "Text1")->text(), QStringLiteral("1000"));
        QCOMPARE(find<QLineEdit>(&window, "Text2")->text(), QStringLiteral("10000"));
        QCOMPARE(find<QLineEdit>(&window, "Text1")->maxLength(), 5);
        QCOMPARE(listItems(&window, "List1"),
                 (QStringList{"alt.a <3>", "Comp.c <1>", "rec.b <7>"}));
        QCOMPARE(listItems(&window, "List2"), (QStringList{"Alpha.y", "beta.z", "zeta.x"}));

        // Stored bounds other than 0 are shown as they are; Escape leaves as "Exit" does.
        m_project.DownloadFilter = {20, 300};
        NewsgroupWindow second(m_project, m_state);
        QTRY_VERIFY(second.isMasterListReady());
        second.show();
        QCOMPARE(find<QLineEdit>(&second, "Text1")->text(), QStringLiteral("20"));
        QCOMPARE(find<QLineEdit>(&second, "Text2")->text(), QStringLiteral("300"));
        QTest::keyClick(&second, Qt::Key_Escape);
        QTRY_VERIFY(!second.isVisible());
        // Escape stores the bounds like "Exit", and the three items are still in the file although
        // its first count line claimed 5.
        QCOMPARE(m_project.DownloadFilter.Minimum, 20);
        QCOMPARE(readMasterList(masterPath()).size(), 3);
    }

    // The bound boxes take what is typed as it is typed; the order of the two is
    // checked when "Get Newsgroups" is pressed, which then starts nothing.
    void boundBoxesTakeWhatIsTyped_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<bool>("inOrder");
        // The columns are the box typed into, the keys typed, what both boxes then show, and
        // whether those values are in order. The box that is not typed into keeps its default,
        // 1000 or 10000.
        QTest::newRow("lower above upper") << "Text1"
                                           << "20000"
                                           << "20000"
                                           << "10000" << false;
        QTest::newRow("lower below upper") << "Text1"
                                           << "5000"
                                           << "5000"
                                           << "10000" << true;
        QTest::newRow("upper below lower") << "Text2"
                                           << "5"
                                           << "1000"
                                           << "5" << false;
        // The first digit typed is below the lower bound, and clamps nothing.
        QTest::newRow("upper typed digit by digit") << "Text2"
                                                    << "2000"
                                                    << "1000"
                                                    << "2000" << true;
        // Leading zeros count towards the length: of "0000123" the first five characters, "00001",
        // stay. That is the value 1, below 10000, so the bounds are in order.
        QTest::newRow("at most 5 characters") << "Text1"
                                              << "0000123"
                                              << "00001"
                                              << "10000" << true;
    }
    void boundBoxesTakeWhatIsTyped() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, inOrder);
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        window.show();
        auto* edit = find<QLineEdit>(&window, box);
        edit->setFocus();
        // With the default text selected, the first key replaces it. Without this the new digits
        // would be added to "1000" or "10000".
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTEST(find<QLineEdit>(&window, "Text1")->text(), "lower");
        QTEST(find<QLineEdit>(&window, "Text2")->text(), "upper");
        // Enter in a bound box presses nothing.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(window.isVisible());
        if (inOrder)
            return;
        // No host is set, so a download that started would end at once: the check
        // comes first, and the buttons stay as they were.
        const QString statusBefore = statusOf(&window);
        QString said;
        // The click below opens a modal box, so the answer has to be waiting before it. The text
        // is copied out because the box is gone by the time it is compared.
        DialogHelper::answerNextModal(QStringLiteral("boundsOutOfOrder"), [&](QWidget* w) {
            said = qobject_cast<QMessageBox*>(w)->text();
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
        });
        click(&window, "Command1");
        QTRY_VERIFY(!said.isEmpty());
        QTRY_VERIFY(!window.findChild<QMessageBox*>());
        // The expected text is built from what the boxes show, so it covers a wrong lower bound
        // and a wrong upper bound alike.
        QCOMPARE(said, BoundsOutOfOrderText(
                           {wholeNumberValue(find<QLineEdit>(&window, "Text1")->text()),
                            wholeNumberValue(find<QLineEdit>(&window, "Text2")->text())}));
        QVERIFY(find<QPushButton>(&window, "Command1")->isEnabled());
        QCOMPARE(statusOf(&window), statusBefore);
        // The cursor goes to the lower bound in both cases, even in the row where the typing was
        // done in Text2.
        QTRY_COMPARE(window.focusWidget(), find<QLineEdit>(&window, "Text1"));
    }

    void exitStoresAndWrites() {
        m_project.WorkGroups = {"b.x", "a.y"};
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        window.show();
        // The bounds are read as numbers on leaving, not when they are typed: "10.5" is a half and
        // goes to the even neighbour 10.
        find<QLineEdit>(&window, "Text1")->setText("10.5");
        find<QLineEdit>(&window, "Text2")->setText("700");
        click(&window, "Command2");
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(m_project.DownloadFilter, (DownloadFilter{10, 700}));
        // The work groups come back in the sorted order of the list, not in the order they were
        // given.
        QCOMPARE(m_project.WorkGroups, (QStringList{"a.y", "b.x"}));
        // There was no file to read, so the list is empty, and leaving writes a file with the
        // count 0.
        QCOMPARE(readAll(masterPath()), QByteArray("0\r\n"));
    }

    void exitWhenTheFileCannotBeWritten() {
        // A missing folder makes reading give an empty list and writing fail. The window still
        // becomes ready, so the failure shows on leaving.
        m_state.DataDirectory = m_dir.filePath("missing-folder/");
        m_project.WorkGroups = {"a.y"};
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        window.show();
        find<QLineEdit>(&window, "Text1")->setText("100");
        find<QLineEdit>(&window, "Text2")->setText("900");
        // Emptying the list makes a change that can be recognised below: the project must end up
        // without "a.y" although the file was not written.
        click(&window, "Command8"); // delete all work groups
        QString text;
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
        click(&window, "Command2");
        QTRY_VERIFY(!window.isVisible());
        QTRY_VERIFY(text.contains(MasterListFileName)); // told once the write has failed
        // The project is updated whether or not the master list could be saved, so a failed write
        // does not cost the user the bounds or the work groups.
        QCOMPARE(m_project.DownloadFilter.Maximum, 900);
        QCOMPARE(m_project.WorkGroups, QStringList());
    }

    // Copying the whole master list adds to the work groups, as a partial copy does.
    void copyAllAddsToWorkGroups() {
        QVERIFY(writeMasterList(masterPath(), {"b.two <2>", "a.one <1>", "c.three <3>"}).ok);
        m_project.WorkGroups = {"zz.not.in.master", "a.one"};
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        QAbstractItemModelTester tester(&window.workModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();
        // All three items are copied without their counts. "a.one" is already a work group and
        // stays single, and the group that is not in the master list is kept.
        find<QListView>(&window, "List1")->selectAll();
        click(&window, "Command4");
        QCOMPARE(listItems(&window, "List2"),
                 (QStringList{"a.one", "b.two", "c.three", "zz.not.in.master"}));
        QCOMPARE(statusOf(&window), QStringLiteral("Done!"));
        QVERIFY(find<QPushButton>(&window, "Command3")->isEnabled());
    }

    void copySomeSkipsDuplicates() {
        QVERIFY(writeMasterList(masterPath(), {"alt.test <100>", "alt.zed <5>", "comp.x <1>"}).ok);
        m_project.WorkGroups = {"alt.test", "misc.y"};
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        window.show();
        auto* list1 = find<QListView>(&window, "List1");

        // Nothing selected: nothing is copied, and the user is told why.
        selectRows(list1, {});
        QString said;
        // Without an answer in place, the message box opened by the next click would stay open.
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &said);
        click(&window, "Command4");
        QTRY_VERIFY(!said.isEmpty());
        QCOMPARE(listItems(&window, "List2"), (QStringList{"alt.test", "misc.y"}));
        QVERIFY2(said.contains(QStringLiteral("Select the newsgroups to copy")), qPrintable(said));

        // Rows 0 and 1 are alt.test and alt.zed. The first is already a work group, so one name is
        // added, and no message is expected for the duplicate.
        selectRows(list1, {0, 1});
        click(&window, "Command4");
        QCOMPARE(listItems(&window, "List2"), (QStringList{"alt.test", "alt.zed", "misc.y"}));
        QCOMPARE(statusOf(&window), QStringLiteral("Done!"));
    }

    // The work groups stop at their limit, and the user is told how many were left out.
    void copyStopsAtTheWorkGroupLimit() {
        QStringList master;
        // Padding the number to six digits makes the sorted order the same as the order of
        // numbers, so row i holds group i and the tests below can pick groups by row.
        for (int i = 0; i < WorkGroupLimit + 5; ++i)
            master << QStringLiteral("g%1 <1>").arg(i, 6, 10, QLatin1Char('0'));
        QVERIFY(writeMasterList(masterPath(), master).ok);
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        window.show();
        auto* list1 = find<QListView>(&window, "List1");

        QString text;
        list1->selectAll();
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
        click(&window, "Command4");
        QTRY_COMPARE(text, WorkGroupsFullText(5));
        QCOMPARE(window.workModel().size(), WorkGroupLimit);
        // With the numbers starting at 0, g032766 is the 32767th group. The first ones in list
        // order fill the work groups, and the five after them are left out.
        QCOMPARE(window.workModel().items().last(), QStringLiteral("g032766"));
        QCOMPARE(statusOf(&window), QStringLiteral("Done!"));

        // Full: a partial copy adds nothing new, and says so; a duplicate is no loss.
        text.clear();
        // Row 0 is a work group already and does not count as left out. The other two are new and
        // find no room, so the message has to say 2, not 3.
        selectRows(list1, {0, WorkGroupLimit + 1, WorkGroupLimit + 2});
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text);
        click(&window, "Command4");
        QTRY_COMPARE(text, WorkGroupsFullText(2));
        QCOMPARE(window.workModel().size(), WorkGroupLimit);

        // Below the limit nothing is said.
        click(&window, "Command8");
        // The list was emptied by the click above, so there is room again. No answer to a message
        // box is arranged, since none is expected.
        selectRows(list1, {1, 2});
        click(&window, "Command4");
        QCOMPARE(listItems(&window, "List2"), (QStringList{"g000001", "g000002"}));
        click(&window, "Command2");
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(m_project.WorkGroups.size(), 2);
    }

    void copyWithEmptyMasterList() {
        m_project.WorkGroups = {"a.b"};
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        window.show();
        // Selecting all in an empty list selects nothing, so this ends in a message, and the work
        // groups stay as they were.
        find<QListView>(&window, "List1")->selectAll();
        QString said;
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &said);
        click(&window, "Command4");
        QTRY_VERIFY(!said.isEmpty());
        QCOMPARE(listItems(&window, "List2"), QStringList{"a.b"});
    }

    void deleteCommands() {
        QVERIFY(writeMasterList(masterPath(), {"a <1>", "b <2>", "c <3>", "d <4>"}).ok);
        m_project.WorkGroups = {"w1", "w2", "w3"};
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        // Watches the master model while rows that are not adjacent are removed, where a wrongly
        // announced range would upset the view.
        QAbstractItemModelTester tester(&window.masterModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();
        // Rows 0, 2 and 3 are a, c and d as the list stands before the removal, which leaves b. If
        // a were removed first and the rows counted anew, the wrong items would go.
        selectRows(find<QListView>(&window, "List1"), {0, 2, 3});
        click(&window, "Command5");
        QCOMPARE(listItems(&window, "List1"), QStringList{"b <2>"});
        selectRows(find<QListView>(&window, "List2"), {1});
        click(&window, "Command7");
        QCOMPARE(listItems(&window, "List2"), (QStringList{"w1", "w3"}));
        click(&window, "Command8");
        QCOMPARE(listItems(&window, "List2"), QStringList());
    }

    void searchAndCopyResults() {
        QVERIFY(writeMasterList(masterPath(), {"alt.test <100>", "comp.lang <1050>", "rec.x <3>",
                                               "Alt.Other <10>"})
                    .ok);
        m_project.WorkGroups = {"alt.test"};
        NewsgroupWindow window(m_project, m_state);
        QTRY_VERIFY(window.isMasterListReady());
        window.show();

        // The handlers below run inside nested event loops, and a failed check there leaves just
        // the handler. What they see is therefore kept in these variables and checked once the
        // windows are closed.
        QStringList firstResults;
        bool emptyResultsStayedOpen = false;
        QString boxAfterMiss = "<not run>";
        QString nothingSelectedText;
        bool resultsClosed = false;
        // Has to be set up before "Command6" is clicked at the end. The handler for Form15 is set
        // up inside it, after the search that finds nothing, so it meets the results window and
        // not that miss.
        DialogHelper::answerNextModal(QStringLiteral("Form9"), [&](QWidget* form9) {
            QCOMPARE(form9->objectName(), QStringLiteral("Form9"));
            QCOMPARE(form9->windowTitle(), QStringLiteral("Search Newsgroups"));
            auto* text1 = find<QLineEdit>(form9, "Text1");

            // Nothing found: the box is emptied, no window opens.
            QTest::keyClicks(text1, "ALT");
            QTest::keyClick(text1, Qt::Key_Return);
            boxAfterMiss = text1->text();

            // Found: Form15 lists them; copying nothing keeps it open, then two are copied.
            DialogHelper::answerNextModal(QStringLiteral("Form15"), [&](QWidget* form15) {
                QCOMPARE(form15->objectName(), QStringLiteral("Form15"));
                firstResults = listItems(form15, "List1");
                DialogHelper::answerNextMessageBox(QMessageBox::Ok, &nothingSelectedText);
                click(form15, "Command2");
                QTRY_VERIFY(!nothingSelectedText.isEmpty());
                emptyResultsStayedOpen = form15->isVisible();
                // All three results are selected, but alt.test is a work group already, so two
                // names are new. With something to copy, the click also closes the results window.
                selectRows(find<QListView>(form15, "List1"), {0, 1, 2});
                click(form15, "Command2");
                resultsClosed = !form15->isVisible();
            });
            // "10" is part of the counts <100>, <1050> and <10>, so three items are found and
            // "rec.x <3>" is not.
            QTest::keyClicks(text1, "10");
            QTest::keyClick(text1, Qt::Key_Return);
            // Form9 may be closed after the results window is done with; its own button is clicked
            // next.
            QTRY_VERIFY(resultsClosed);

            click(form9, "Command3");
        });
        click(&window, "Command6");
        QTRY_VERIFY(resultsClosed);
        // Waits until the search window no longer exists as a child of the main window; hiding it
        // would not be enough.
        QTRY_VERIFY(!window.findChild<QDialog*>(QStringLiteral("Form9")));

        QCOMPARE(boxAfterMiss, QString());
        QCOMPARE(firstResults,
                 (QStringList{"Alt.Other <10>", "alt.test <100>", "comp.lang <1050>"}));
        QVERIFY(emptyResultsStayedOpen);
        QVERIFY(nothingSelectedText.contains(QStringLiteral("Select the newsgroups to copy")));
        // The copied names come without counts and are sorted without regard to case, so
        // "Alt.Other" stands before "alt.test".
        QCOMPARE(listItems(&window, "List2"), (QStringList{"Alt.Other", "alt.test", "comp.lang"}));
    }
};

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestNewsgroupWindow)
#include "tst_newsgroupwindow.moc"
