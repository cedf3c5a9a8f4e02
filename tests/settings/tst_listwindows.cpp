/*
 * Checks the two windows that edit a project's lists, AddressesWindow for Senders and
 * OrganizationsWindow for Organizations. Both use the same widget names: Text1 is the entry box,
 * List1 the list, Command3 adds, Command1 deletes and Command2 leaves. Entries pass checks on
 * their way from the box to the list, and the list reaches the project only when the window is
 * left. The tests therefore compare the visible list and the project's list separately, and
 * register the answer to a message before the action that brings it up.
 */
#include "settings/ui/UserListWindow.h"

#include "project/Project.h"
#include "settings/UserList.h"
#include "support/DialogHelper.h"
#include "support/KeyboardChecks.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using DialogHelper::find;

namespace {

// Reads what the window shows, not what the project holds, so a test can tell an edit still
// pending from one already stored.
QStringList items(QWidget* window) {
    QStringList out;
    auto* list = find<QListWidget>(window, "List1");
    for (int row = 0; row < list->count(); ++row)
        out.append(list->item(row)->text());
    return out;
}

} // namespace

class TestListWindows : public QObject {
    Q_OBJECT
private slots:
    void texts() {
        Project project;
        AddressesWindow addresses(project);
        QCOMPARE(addresses.objectName(), QStringLiteral("Form4"));
        QCOMPARE(addresses.windowTitle(), QStringLiteral("Email Addresses"));
        QCOMPARE(find<QLabel>(&addresses, "Label1")->text(),
                 QStringLiteral("When a message is posted a random email address will be used as "
                                "the sender of the post."));
        const QString format = find<QLabel>(&addresses, "Label2")->text();
        // The label must hold one sample address at an example domain, then exactly 34 blanks,
        // then the warning. The address is captured so that its length can be checked on its own.
        static const QRegularExpression shape(
            QStringLiteral("^FORMAT: ([^@ ]+@example\\.(com|org|net)) {34}Failure to format an "
                           "address as shown could cause server errors and possible message "
                           "cancellation\\.$"));
        const QRegularExpressionMatch match = shape.match(format);
        QVERIFY2(match.hasMatch(), qPrintable(format));
        // "@example.com" and its .org and .net forms take 12 characters, so a length of 17 means a
        // name of five characters before the at sign.
        QCOMPARE(match.captured(1).size(), 17);
        QCOMPARE(find<QLabel>(&addresses, "Label2")->palette().color(QPalette::WindowText),
                 QColor(Qt::darkRed));

        OrganizationsWindow organizations(project);
        QCOMPARE(organizations.objectName(), QStringLiteral("Form5"));
        QCOMPARE(organizations.windowTitle(), QStringLiteral("Organizations"));
        QCOMPARE(find<QLabel>(&organizations, "Label1")->text(),
                 QStringLiteral("When a message is posted a random organization will be added in "
                                "the message headers."));
        // The format warning belongs to the addresses window alone; organizations are free text.
        QVERIFY(!organizations.findChild<QLabel*>("Label2"));
    }

    // One session in the window from start to end: a duplicate, an empty entry, blanks, a normal
    // entry, deletions and the exit. The steps build on each other, so the expected counts depend
    // on their order.
    void addDeleteExit() {
        Project project;
        project.Organizations = {"Acme Corp", "Beta"};
        OrganizationsWindow window(project);
        window.show();
        auto* box = find<QLineEdit>(&window, "Text1");
        auto* add = find<QPushButton>(&window, "Command3");
        QCOMPARE(items(&window), project.Organizations);

        QCOMPARE(window.focusWidget(), box); // the entry box has the focus at once

        QTest::keyClicks(box, "ACME corp");
        QString said;
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &said);
        add->click();
        // The answer may come after click() has returned, so this waits until the message text has
        // been picked up.
        QTRY_VERIFY(!said.isEmpty());       // answered
        QCOMPARE(items(&window).size(), 2); // same without regard to case
        // A refused entry stays in the box, so that the user can correct it.
        QCOMPARE(box->text(), QStringLiteral("ACME corp"));
        // The message quotes the entry as it stands in the list, "Acme Corp", not the spelling
        // just typed.
        QCOMPARE(said, QStringLiteral("\u201C"
                                      "Acme Corp\u201D is already in the list."));

        // An empty box adds nothing. No answer is registered here, as no message is expected.
        box->clear();
        add->click();
        QCOMPARE(items(&window).size(), 2);

        QTest::keyClicks(box, "  ");
        QTest::keyClick(box, Qt::Key_Return); // Enter adds, and blanks are text
        // Typed without clearing the box first: the entry comes out as "Gamma" only because adding
        // the blanks emptied the box.
        QTest::keyClicks(box, "Gamma");
        QTest::keyClick(box, Qt::Key_Enter);
        QVERIFY(window.isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(items(&window), QStringList({"Acme Corp", "Beta", "  ", "Gamma"}));
        QCOMPARE(project.Organizations, QStringList({"Acme Corp", "Beta"})); // not before Exit

        auto* list = find<QListWidget>(&window, "List1");
        // Deleting goes by the selection, so without one the button must leave the four entries
        // alone.
        list->clearSelection();
        find<QPushButton>(&window, "Command1")->click();
        QCOMPARE(items(&window).size(), 4); // nothing selected, nothing deleted
        // Row 1 is "Beta", which leaves "Acme Corp", the blanks and "Gamma".
        list->setCurrentRow(1);
        find<QPushButton>(&window, "Command1")->click();
        // Only the chosen entry goes, and nothing is left selected: a second
        // "Delete" removes nothing.
        QVERIFY(list->selectedItems().isEmpty());
        find<QPushButton>(&window, "Command1")->click();
        QCOMPARE(items(&window), QStringList({"Acme Corp", "  ", "Gamma"}));

        // Escape does what "Exit" does: the list is stored and the window closes.
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(project.Organizations, QStringList({"Acme Corp", "  ", "Gamma"}));
    }

    // Text the project file cannot hold is refused, with the characters named.
    void refusesCharactersTheFileCannotHold() {
        Project project;
        OrganizationsWindow window(project);
        window.show();
        auto* box = find<QLineEdit>(&window, "Text1");
        // Mixes Cyrillic letters and a Greek one, which must be refused, with an accented e, which
        // is allowed. The message has to tell them apart.
        box->setText(QStringLiteral("\u041C\u0438\u0440 Caf\u00e9 \u03bb"));
        QString said;
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &said);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!said.isEmpty()); // answered
        QVERIFY(items(&window).isEmpty());
        QCOMPARE(box->text(), QStringLiteral("\u041C\u0438\u0440 Caf\u00e9 \u03bb"));
        // The refused characters are each expected in quotes and with their code point, so a user
        // can find one even when the font shows it poorly.
        for (const char* named : {"\u201C\u041C\u201D (U+041C)", "\u201C\u0438\u201D (U+0438)",
                                  "\u201C\u0440\u201D (U+0440)", "\u201C\u03bb\u201D (U+03BB)"})
            QVERIFY2(said.contains(QString::fromUtf8(named)), qPrintable(said));
        QVERIFY(!said.contains(QStringLiteral("U+00E9")));

        // The accented e and the euro sign both pass, so the limit is neither ASCII nor Latin-1,
        // which has no euro sign.
        box->setText(QStringLiteral("Caf\u00e9 \u20ac"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(items(&window), QStringList{QStringLiteral("Caf\u00e9 \u20ac")});
    }

    void addressesThatDoNotLookLikeOne_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("looksRight");
        QTest::newRow("plain") << "name@example.com" << true;
        // A domain of one label is accepted, so a check that insisted on a dot would be too
        // strict.
        QTest::newRow("no dot in domain") << "name@localhost" << true;
        QTest::newRow("no at sign") << "name.example.com" << false;
        QTest::newRow("two at signs") << "a@b@example.com" << false;
        QTest::newRow("no name") << "@example.com" << false;
        QTest::newRow("no domain") << "name@" << false;
        QTest::newRow("blank inside") << "na me@example.com" << false;
        QTest::newRow("empty label") << "name@example..com" << false;
        // Only the bare address counts; a display name with angle brackets does not.
        QTest::newRow("display form") << "Name <name@example.com>" << false;
    }
    // Rows that look right end after the check of looksLikeAddress(). The others go on to the
    // window, where the user may still insist on the address.
    void addressesThatDoNotLookLikeOne() {
        QFETCH(QString, address);
        QFETCH(bool, looksRight);
        QCOMPARE(looksLikeAddress(address), looksRight);
        if (looksRight)
            return;
        // The warning lets the user keep the address, or not.
        Project project;
        AddressesWindow window(project);
        window.show();
        auto* box = find<QLineEdit>(&window, "Text1");
        // Both answers are given in the same window, and No has to come first: after Yes the
        // address would already be in the list, and the count of 0 expected for No could not hold.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            // Set again on each pass, so the second attempt does not depend on what the first left
            // in the box.
            box->setText(address);
            QString said;
            DialogHelper::answerNextMessageBox(answer, &said);
            find<QPushButton>(&window, "Command3")->click();
            QTRY_VERIFY(!said.isEmpty()); // answered
            QVERIFY2(said.contains(address) && said.contains(QStringLiteral("name@domain")),
                     qPrintable(said));
            // The entry is added only once the question has been answered, so the count is waited
            // for.
            QTRY_COMPARE(items(&window).size(), answer == QMessageBox::Yes ? 1 : 0);
        }
    }

    void emptiedListStoresCountZero() {
        Project project;
        project.Senders = {"a@example.com"};
        AddressesWindow window(project);
        window.show();
        find<QListWidget>(&window, "List1")->setCurrentRow(0);
        find<QPushButton>(&window, "Command1")->click();
        find<QPushButton>(&window, "Command2")->click();
        QCOMPARE(project.Senders.size(), 0);
    }
};

QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
