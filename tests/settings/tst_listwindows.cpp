#include "settings/ui/UserListWindow.h"

#include "project/Project.h"
#include "support/DialogHelper.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using DialogHelper::find;

namespace {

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
        static const QRegularExpression shape(
            QStringLiteral("^FORMAT: ([^@ ]+@example\\.(com|org|net)) {34}Failure to format an "
                           "address as shown could cause server errors and possible message "
                           "cancellation\\.$"));
        const QRegularExpressionMatch match = shape.match(format);
        QVERIFY2(match.hasMatch(), qPrintable(format));
        QCOMPARE(match.captured(1).size(), 17);
        QCOMPARE(find<QLabel>(&addresses, "Label2")->palette().color(QPalette::WindowText),
                 QColor(Qt::darkRed));

        OrganizationsWindow organizations(project);
        QCOMPARE(organizations.objectName(), QStringLiteral("Form5"));
        QCOMPARE(organizations.windowTitle(), QStringLiteral("Organizations"));
        QCOMPARE(find<QLabel>(&organizations, "Label1")->text(),
                 QStringLiteral("When a message is posted a random organization will be added in "
                                "the message headers."));
        QVERIFY(!organizations.findChild<QLabel*>("Label2"));
    }

    void addDeleteExit() {
        Project project;
        project.Organizations = {"Acme Corp", "Beta"};
        OrganizationsWindow window(project);
        window.show();
        auto* box = find<QLineEdit>(&window, "Text1");
        auto* add = find<QPushButton>(&window, "Command3");
        QCOMPARE(items(&window), project.Organizations);

        QTest::keyClicks(box, "ACME corp");
        add->click();
        QCOMPARE(items(&window).size(), 2); // same without regard to case
        QCOMPARE(box->text(), QStringLiteral("ACME corp"));

        box->clear();
        add->click();
        QCOMPARE(items(&window).size(), 2);

        QTest::keyClicks(box, "  ");
        QTest::keyClick(box, Qt::Key_Return); // Enter adds, and blanks are text
        QTest::keyClicks(box, "Gamma");
        QTest::keyClick(box, Qt::Key_Enter);
        QVERIFY(window.isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(items(&window), QStringList({"Acme Corp", "Beta", "  ", "Gamma"}));
        QCOMPARE(project.Organizations, QStringList({"Acme Corp", "Beta"})); // not before Exit

        auto* list = find<QListWidget>(&window, "List1");
        list->clearSelection();
        find<QPushButton>(&window, "Command1")->click();
        QCOMPARE(items(&window).size(), 4); // nothing selected, nothing deleted
        list->setCurrentRow(1);
        find<QPushButton>(&window, "Command1")->click();
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());

        find<QPushButton>(&window, "Command2")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(project.Organizations, QStringList({"Acme Corp", "  ", "Gamma"}));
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
