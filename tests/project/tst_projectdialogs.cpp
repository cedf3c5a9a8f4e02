/*
 * Drives the dialogs for naming and for loading a project with key presses, clicks and button
 * presses on the shown window, and checks what each lets through. Widgets are looked up by object
 * name, so renaming one in a dialog breaks these tests. The test functions share a temporary
 * folder and a program state, whose data directory is wiped before each of them runs. The name
 * tests put no files there, while the load test fills the projects folder itself.
 */
#include "support/DialogHelper.h"
#include "support/KeyboardChecks.h"

#include "project/ProgramState.h"
#include "project/ui/LoadProjectDialog.h"
#include "project/ui/ProjectNameDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using DialogHelper::find;

class TestProjectDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ProgramState m_state;

private slots:
    void init() {
        // DataDirectory is set before the projects folder is asked for. Qt Test calls this before
        // each test function and each data row, and removing the old tree first keeps files of one
        // test out of the next one's list.
        m_state.DataDirectory = m_dir.path() + QStringLiteral("/data/");
        QDir(m_state.DataDirectory).removeRecursively();
        QVERIFY(QDir().mkpath(m_state.ProjectsFolder()));
    }

    void nameDialogRules() {
        ProjectNameDialog dialog(QStringLiteral("Save project"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.objectName(), QStringLiteral("Form12"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Save project"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(dialog.minimumSize() != dialog.maximumSize()); // resizable
        // QRect::center() rounds to whole pixels, hence the tolerance of one. frameGeometry()
        // counts the title bar and borders, which geometry() would leave out.
        const QRect screen = dialog.screen()->geometry();
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1);
        auto* label = find<QLabel>(&dialog, "Label1");
        auto* text = find<QLineEdit>(&dialog, "Text1");
        auto* ok = find<QPushButton>(&dialog, "Command1");
        QCOMPARE(KeyboardChecks::plainCaption(label->text()),
                 QStringLiteral("Please enter a project name:"));
        QCOMPARE(label->buddy(), text);
        QCOMPARE(KeyboardChecks::plainCaption(find<QLabel>(&dialog, "Label2")->text()),
                 QStringLiteral("By naming the project (default) it will be loaded automatically "
                                "when the program is run."));
        QCOMPARE(KeyboardChecks::plainCaption(ok->text()), QStringLiteral("Ok"));
        QCOMPARE(KeyboardChecks::plainCaption(find<QPushButton>(&dialog, "Command2")->text()),
                 QStringLiteral("Cancel"));
        QVERIFY(text->text().isEmpty());
        QVERIFY(!ok->isEnabled());

        // The field is carried from step to step. "Ab" leaves Ok off, the "." is dropped, and
        // Return and Enter must not accept two letters. "C.d" makes "AbCd" and Ok comes on; two
        // Backspaces lead back to "Ab" and it goes off. With "X" the field holds "AbX", three
        // characters, which is enough, and projectName() gives it in lower case.
        QTest::keyClicks(text, QStringLiteral("Ab"));
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(text, QStringLiteral("."));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Enter);
        QCOMPARE(text->text(), QStringLiteral("Ab"));
        QVERIFY(!ok->isEnabled());
        QVERIFY(dialog.isVisible());
        QTest::keyClicks(text, QStringLiteral("C.d"));
        QCOMPARE(text->text(), QStringLiteral("AbCd"));
        QVERIFY(ok->isEnabled());
        QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClick(text, Qt::Key_Backspace);
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(text, QStringLiteral("X"));
        QCOMPARE(dialog.projectName(), QStringLiteral("abx"));

        // Tab reaches "Ok" and Space presses it.
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Space);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A name no project file could have is refused with a message, and the
    // dialog stays open for another.
    void nameDialogRefusesUnsavableNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("path separator") << QStringLiteral("week/one");
        QTest::newRow("backslash") << QStringLiteral("week\\one");
        // Four blanks are enough characters to enable Ok, so this row gets as far as the click and
        // is refused there.
        QTest::newRow("only blanks") << QStringLiteral("    ");
        // With ".twp" this makes 254 characters, which a usual limit of 255 allows, but a kept
        // copy ending in ".twp.damaged.99999" would need 268.
        QTest::newRow("too long") << QString(250, QLatin1Char('w'));
    }
    void nameDialogRefusesUnsavableNames() {
        QFETCH(QString, typed);
        ProjectNameDialog dialog(QStringLiteral("Save project as"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* text = find<QLineEdit>(&dialog, "Text1");
        text->setText(typed); // pasted: "." cannot be typed
        auto* ok = find<QPushButton>(&dialog, "Command1");
        QVERIFY(ok->isEnabled());
        QString message;
        // The answer has to be arranged before the click that brings up the message box. The text
        // is polled for afterwards, as it may arrive only once the event loop has run.
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &message);
        ok->click();
        QTRY_VERIFY2(message.contains(QStringLiteral("cannot be used")), qPrintable(message));
        QVERIFY(dialog.isVisible());
        // An unfinished dialog also reports Rejected, QDialog's starting value, so it takes the
        // visibility check as well to show that it stayed open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // A good name then goes through.
        text->setText(QStringLiteral("Week One"));
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.projectName(), QStringLiteral("week one"));
    }

    void loadDialogListsProjects() {
        // Only "one" and "Two" may be listed. The ending is matched with its case, so "upper.TWP"
        // is left out, as are the damaged copy and the folder made below.
        for (const char* file : {"one.twp", "Two.twp", "notes.txt", "upper.TWP", "one.twp.damaged"})
            QVERIFY(QFile(m_state.ProjectsFolder() + file).open(QIODevice::WriteOnly));
        QVERIFY(QDir(m_state.ProjectsFolder()).mkdir("folder.twp"));
        LoadProjectDialog dialog(m_state.ProjectsFolder());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.objectName(), QStringLiteral("Form13"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Load Project"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(dialog.minimumSize() != dialog.maximumSize()); // resizable
        auto* list = find<QListWidget>(&dialog, "List1");
        auto* ok = find<QPushButton>(&dialog, "Command1");
        QVERIFY(!list->accessibleName().isEmpty());
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        // Sorting makes the check independent of the list's order; capitals sort before small
        // letters, hence "Two" before "one".
        names.sort();
        QCOMPARE(names, QStringList({"Two", "one"}));
        QVERIFY(!ok->isEnabled());
        ok->click(); // disabled: nothing happens
        QVERIFY(dialog.isVisible());

        // By keyboard: the list has the focus first, arrows select an entry.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(ok->isEnabled());
        const QString picked = dialog.chosenName();
        QVERIFY(names.contains(picked));
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // The list has a label that reaches it, and Return or a double-click on a
        // name opens it as "Ok" does.
        auto* label = find<QLabel>(&dialog, "projectsLabel");
        QCOMPARE(label->buddy(), list);
        QCOMPARE(KeyboardChecks::plainCaption(label->text()), QStringLiteral("Projects:"));
        // The answer comes through the callback, perhaps only after events are processed, so each
        // round polls for it at its end. "(none)" marks an answer without a name.
        for (const bool byMouse : {false, true}) {
            const QString opened = byMouse ? QStringLiteral("one") : QStringLiteral("Two");
            QString answered;
            LoadProjectDialog* chooser =
                chooseProject(nullptr, m_state.ProjectsFolder(), [&](std::optional<QString> name) {
                    answered = name.value_or("(none)");
                });
            QVERIFY(QTest::qWaitForWindowExposed(chooser));
            auto* names = find<QListWidget>(chooser, "List1");
            // value(0) gives a null pointer when nothing matches, so a missing name fails the next
            // check instead of crashing.
            QListWidgetItem* item = names->findItems(opened, Qt::MatchExactly).value(0);
            QVERIFY(item);
            if (byMouse) {
                // visualItemRect() is in viewport coordinates, so the mouse events go to the
                // viewport and not to the list itself.
                const QPoint at = names->visualItemRect(item).center();
                QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, at);
            } else {
                names->setFocus();
                names->setCurrentItem(item);
                QTest::keyClick(names, Qt::Key_Return);
            }
            QTRY_COMPARE(answered, opened);
        }
    }
};

QTEST_MAIN(TestProjectDialogs)
#include "tst_projectdialogs.moc"
