#include "settings/ui/ConfigWindow.h"

#include "project/Project.h"
#include "support/DialogHelper.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using DialogHelper::find;

class TestConfigWindow : public QObject {
    Q_OBJECT
private slots:
    void showsAndStoresAsTyped() {
        Project project;
        project.Config = {QStringLiteral(" news.example.net "),
                          QStringLiteral("user"),
                          QStringLiteral("s3cret"),
                          QStringLiteral("me@example.org"),
                          QStringLiteral("Org "),
                          1,
                          0};
        const PostingConfig before = project.Config;
        {
            ConfigWindow window(project);
            window.show();
            QCOMPARE(window.objectName(), QStringLiteral("Form6"));
            QCOMPARE(window.windowTitle(), QStringLiteral("Configure Options"));
            QCOMPARE(find<QLineEdit>(&window, "Text1")->text(), before.Host);
            QCOMPARE(find<QLineEdit>(&window, "Text3")->echoMode(), QLineEdit::Password);
            QVERIFY(find<QCheckBox>(&window, "Check1")->isChecked());
            QVERIFY(!find<QCheckBox>(&window, "Check2")->isChecked());
            QCOMPARE(find<QCheckBox>(&window, "Check2")->text(),
                     QStringLiteral("Use random email && organization lists when posting"));
            const QStringList labels{
                "Newsgroup Host", "User Name (Some servers require a user name)",
                "Password (Some servers require a password)",
                "Email Address (Used when not using random email lists)",
                "Organization (Used when not using random organization lists)"};
            for (int i = 0; i < labels.size(); ++i) {
                const auto* box = find<QLineEdit>(&window, QStringLiteral("Text%1").arg(i + 1));
                bool labelled = false;
                for (const QLabel* label : window.findChildren<QLabel*>())
                    labelled = labelled || (label->buddy() == box && label->text() == labels[i]);
                QVERIFY2(labelled, qPrintable(labels[i]));
            }

            // Neither Enter in a box nor Escape leaves the window.
            QTest::keyClick(find<QLineEdit>(&window, "Text1"), Qt::Key_Return);
            QTest::keyClick(&window, Qt::Key_Escape);
            QVERIFY(window.isVisible());
            find<QPushButton>(&window, "Command1")->click();
            QVERIFY(!window.isVisible());
        }
        QCOMPARE(project.Config, before);

        ConfigWindow window(project);
        window.show();
        for (int i = 1; i <= 5; ++i) {
            auto* box = find<QLineEdit>(&window, QStringLiteral("Text%1").arg(i));
            box->clear();
            QTest::keyClicks(box, QStringLiteral(" v%1 ").arg(i));
        }
        find<QCheckBox>(&window, "Check1")->click();
        find<QCheckBox>(&window, "Check2")->click();
        find<QPushButton>(&window, "Command1")->click();
        const PostingConfig expected{" v1 ", " v2 ", " v3 ", " v4 ", " v5 ", 0, 1};
        QCOMPARE(project.Config, expected);
    }

    void flagOtherThanOneIsWrittenAsZero() {
        Project project;
        project.Config.AddRandomCharacters = 5;
        project.Config.UseRandomLists = -1;
        ConfigWindow window(project);
        window.show();
        QVERIFY(!find<QCheckBox>(&window, "Check1")->isChecked());
        find<QPushButton>(&window, "Command1")->click();
        QCOMPARE(project.Config.AddRandomCharacters, 0);
        QCOMPARE(project.Config.UseRandomLists, 0);
    }

    void requireHostShowsWindowUntilHostTyped() {
        Project project;
        int shown = 0;
        // First "Ok" with the host still empty: the window comes back at once.
        DialogHelper::answerNextModal(QStringLiteral("Form6"), [&](QWidget* first) {
            ++shown;
            QCOMPARE(first->objectName(), QStringLiteral("Form6"));
            find<QPushButton>(first, "Command1")->click();
            DialogHelper::answerNextModal(QStringLiteral("Form6"), [&](QWidget* second) {
                ++shown;
                QTest::keyClicks(find<QLineEdit>(second, "Text1"), QStringLiteral("   "));
                find<QPushButton>(second, "Command1")->click();
            });
        });
        QVERIFY(RequireHostConfigured(nullptr, project));
        QCOMPARE(shown, 2);
        QCOMPARE(project.Config.Host, QStringLiteral("   ")); // blanks count as a host
        QVERIFY(RequireHostConfigured(nullptr, project));     // set: no window
    }
};

QTEST_MAIN(TestConfigWindow)
#include "tst_configwindow.moc"
