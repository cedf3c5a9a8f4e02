/*
 * Drives the posting options window through its named child widgets and checks what reaches the
 * project's Config, the per-user QSettings store and the file behind that store. A test hands a
 * Project to the window, acts on it with clicks and key presses, and compares after the window was
 * left by Ok, Cancel, Escape or the program's end. The settings store is shared by the tests, so
 * it is redirected to a temporary folder once and emptied again before a test function or data row
 * starts. Handlers for modal windows are registered before the click that opens them.
 */
#include "settings/ui/ConfigWindow.h"

#include "project/Project.h"
#include "support/DialogHelper.h"
#include "support/KeyboardChecks.h"

#include "nntp/ServerSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using DialogHelper::find;
using KeyboardChecks::plainCaption;

class TestConfigWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_home; // the per-user settings of this test alone

private slots:
    // Qt takes the user settings folder from XDG_CONFIG_HOME on Unix, so the variable has to be
    // set before the first QSettings object exists, which is the one made in init(). If the
    // temporary folder could not be created, this fails and Qt Test runs no test function, so
    // init() never clears the real settings of whoever runs the test.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    }
    // Data rows reuse host names: a security stored for news.example.net by one row would
    // otherwise be picked up by the next row with that host.
    void init() { QSettings(QStringLiteral("TWL"), QStringLiteral("TWL")).clear(); }

    // Takes one configuration through four windows in turn: left by Escape, by Cancel, by the
    // program's end and by Ok. The first two must leave the project as it was, the third works on
    // a copy, and the last stores new values in all the fields.
    void showsAndStoresAsTyped() {
        Project project;
        // The blanks around the host and after the organization have to survive, so a window that
        // trimmed its boxes would fail here. Of the two numbers at the end, 1 shows Check1 ticked
        // and 0 leaves Check2 unticked.
        project.Config = {QStringLiteral(" news.example.net "),
                          QStringLiteral("user"),
                          QStringLiteral("s3cret"),
                          QStringLiteral("me@example.org"),
                          QStringLiteral("Org "),
                          1,
                          0};
        // Reference copy for the comparisons made after the dismissed windows.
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
            QCOMPARE(plainCaption(find<QCheckBox>(&window, "Check2")->text()),
                     QStringLiteral("Use random email & organization lists when posting"));
            // Listed in the order of the boxes: the label at index i belongs to the box Text(i+1),
            // so index 2, the password label, goes with Text3.
            const QStringList labels{
                "Newsgroup Host", "User Name (Some servers require a user name)",
                "Password (Some servers require a password)",
                "Email Address (Used when not using random email lists)",
                "Organization (Used when not using random organization lists)"};
            for (int i = 0; i < labels.size(); ++i) {
                const auto* box = find<QLineEdit>(&window, QStringLiteral("Text%1").arg(i + 1));
                // One label must meet both conditions at once, having the box as its buddy and
                // carrying the expected caption. Other labels in the window do no harm. The buddy
                // matters because a label's mnemonic moves the focus to it.
                bool labelled = false;
                for (const QLabel* label : window.findChildren<QLabel*>())
                    labelled = labelled ||
                               (label->buddy() == box && plainCaption(label->text()) == labels[i]);
                QVERIFY2(labelled, qPrintable(labels[i]));
            }

            // Enter in a box does not leave the window; Escape cancels what was typed.
            QTest::keyClick(find<QLineEdit>(&window, "Text1"), Qt::Key_Return);
            QVERIFY(window.isVisible());
            // A text box and a check box are both changed, so an Escape that stored either kind of
            // edit would show in the comparison below.
            QTest::keyClicks(find<QLineEdit>(&window, "Text4"), QStringLiteral("typed"));
            find<QCheckBox>(&window, "Check2")->click();
            QTest::keyClick(find<QLineEdit>(&window, "Text1"), Qt::Key_Escape);
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
        // Compared once the window is destroyed, so a late write while closing or in the
        // destructor would be noticed too.
        QCOMPARE(project.Config, before);
        {
            ConfigWindow window(project);
            window.show();
            QCOMPARE(plainCaption(find<QPushButton>(&window, "cancelButton")->text()),
                     QStringLiteral("Cancel"));
            QTest::keyClicks(find<QLineEdit>(&window, "Text2"), QStringLiteral("typed"));
            find<QPushButton>(&window, "cancelButton")->click();
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
        QCOMPARE(project.Config, before);
        {
            // The program ending keeps what was typed, as "Ok" does.
            Project kept = project;
            // The window edits a copy, so "user2" does not get into the project that the last
            // window starts from.
            ConfigWindow window(kept);
            window.show();
            // The cursor stands at the end of the text the box was filled with, so typing "2"
            // turns "user" into "user2".
            QTest::keyClicks(find<QLineEdit>(&window, "Text2"), QStringLiteral("2"));
            window.keepEditsAndClose();
            QVERIFY(!window.isVisible());
            QCOMPARE(kept.Config.UserName, QStringLiteral("user2"));
        }

        ConfigWindow window(project);
        window.show();
        // For i = 1 this empties Text1 and types " v1 ". Without clear() the typed text would be
        // added to the old value.
        for (int i = 1; i <= 5; ++i) {
            auto* box = find<QLineEdit>(&window, QStringLiteral("Text%1").arg(i));
            box->clear();
            QTest::keyClicks(box, QStringLiteral(" v%1 ").arg(i));
        }
        // A click toggles: Check1 goes from ticked to unticked and is stored as 0, Check2 goes the
        // other way and is stored as 1.
        find<QCheckBox>(&window, "Check1")->click();
        find<QCheckBox>(&window, "Check2")->click();
        find<QPushButton>(&window, "Command1")->click();
        const PostingConfig expected{" v1 ", " v2 ", " v3 ", " v4 ", " v5 ", 0, 1};
        QCOMPARE(project.Config, expected);
    }

    // "Further servers": added, ordered and edited in their window, kept only by the
    // configuration's "Ok", with the settings file then readable by its owner alone
    // (it holds their passwords, as a project file holds the first one's).
    void furtherServersKeptByOk() {
        Project project;
        project.Name = QStringLiteral("spare");
        // Plays the user in the "Further servers" window. It runs twice, first under a
        // configuration window that is cancelled and then under one that is confirmed, so the only
        // difference between the two runs is how the outer window is left.
        const auto edit = [](QWidget* w) {
            auto* list = find<QListWidget>(w, "serverList");
            // std::pair deduces const char* from the literals, which gives both entries the same
            // type although the texts differ in length; the braced list needs that.
            for (const auto& [host, user] : {std::pair{"second.example:119", "two"},
                                             std::pair{"nntps://third.example", "three"}}) {
                // Adding comes before typing, because the three boxes edit the entry that was just
                // added. The second round must therefore leave the first server as it is.
                find<QPushButton>(w, "addServer")->click();
                QTest::keyClicks(find<QLineEdit>(w, "serverHost"), host);
                QTest::keyClicks(find<QLineEdit>(w, "serverUserName"), user);
                QTest::keyClicks(find<QLineEdit>(w, "serverPassword"), QString(user) + "-pw");
            }
            QCOMPARE(find<QLineEdit>(w, "serverPassword")->echoMode(), QLineEdit::Password);
            // The server added last is still the selected one, so "Up" takes it from row 1 to row
            // 0.
            find<QPushButton>(w, "serverUp")->click(); // the third before the second
            QCOMPARE(list->item(0)->text(), QStringLiteral("nntps://third.example"));
            find<QPushButton>(w, "addServer")->click(); // left empty: not kept
            // This Ok only hands the list to the configuration window; nothing may be stored until
            // that window's own Ok.
            find<QPushButton>(w, "okButton")->click();
        };
        {
            ConfigWindow window(project);
            window.show();
            // Registered ahead of the click, so the handler is already waiting when the modal
            // window appears.
            DialogHelper::answerNextModal(QStringLiteral("furtherServers"), edit);
            find<QPushButton>(&window, "furtherServersButton")->click();
            // Keeps the event loop running until the inner dialog is gone, so the outer button is
            // not pressed while that dialog is still there.
            QTRY_VERIFY(!window.findChild<QDialog*>(QStringLiteral("furtherServers")));
            find<QPushButton>(&window, "cancelButton")->click();
        }
        // The inner window was confirmed but the outer one cancelled, so nothing may be found
        // under this project's name.
        QVERIFY(loadFurtherServers(project.Name).isEmpty());
        {
            ConfigWindow window(project);
            window.show();
            DialogHelper::answerNextModal(QStringLiteral("furtherServers"), edit);
            find<QPushButton>(&window, "furtherServersButton")->click();
            QTRY_VERIFY(!window.findChild<QDialog*>(QStringLiteral("furtherServers")));
            find<QPushButton>(&window, "Command1")->click();
        }
        // Read back from the store rather than from the window, in the order arranged with "Up"
        // and without the entry left empty.
        const QList<NewsServer> kept = loadFurtherServers(project.Name);
        QCOMPARE(kept, (QList<NewsServer>{{"nntps://third.example", "three", "three-pw"},
                                          {"second.example:119", "two", "two-pw"}}));
        const QString file = QSettings(QStringLiteral("TWL"), QStringLiteral("TWL")).fileName();
        // The mask leaves just the read bits of group and others, and both must be off: a file
        // with mode 0600 passes, one with 0644 fails.
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // Only the value 1 counts as ticked. With 5 and -1 in the project, pressing Ok without
    // touching the boxes rewrites both flags as 0, so odd values do not outlive a visit to the
    // window.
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

    // The host text is taken apart into host, port and security; a security the
    // text cannot carry comes from the host's settings; Ok without changes keeps the
    // text as it was.
    void serverFieldsShown_data() {
        // The columns pair a host text with what the window must show for it. Rows that store a
        // security use the bare host name, without port, as part of the settings key.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("stored"); // the host's stored security, if any
        QTest::addColumn<QString>("shownHost");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("security");
        QTest::newRow("host alone") << "news.example.net"
                                    << ""
                                    << "news.example.net" << 119 << "STARTTLS when offered";
        QTest::newRow("port") << "news.example.net:8119"
                              << ""
                              << "news.example.net" << 8119 << "STARTTLS when offered";
        QTest::newRow("nntps") << "nntps://news.example.net"
                               << ""
                               << "news.example.net" << 563 << "TLS from the start";
        QTest::newRow("port 563") << "news.example.net:563"
                                  << ""
                                  << "news.example.net" << 563 << "TLS from the start";
        // Shows the same as the host alone, yet the text must come back with its ":119". The
        // window therefore cannot simply rebuild the text from its fields when nothing was
        // changed.
        QTest::newRow("port given as the default")
            << "news.example.net:119"
            << ""
            << "news.example.net" << 119 << "STARTTLS when offered";
        // The brackets only separate the IPv6 address from the port: the box shows ::1 without
        // them and 1563 goes to the port box.
        QTest::newRow("IPv6 with port") << "nntps://[::1]:1563"
                                        << ""
                                        << "::1" << 1563 << "TLS from the start";
        // The host text carries no security, so the stored "none" decides and replaces the usual
        // "STARTTLS when offered".
        QTest::newRow("security from the settings") << "plain.example.net"
                                                    << "none"
                                                    << "plain.example.net" << 119 << "None";
        QTest::newRow("required, from the settings")
            << "tls.example.net:1119"
            << "starttls-required"
            << "tls.example.net" << 1119 << "STARTTLS required";
    }
    // Fills the store first, then opens the window, compares its fields and presses Ok at once.
    // Both the host text and the stored security must be the same afterwards.
    void serverFieldsShown() {
        QFETCH(QString, host);
        QFETCH(QString, stored);
        QFETCH(QString, shownHost);
        QFETCH(int, port);
        QFETCH(QString, security);
        // Has to happen before the window is made, since the window shows the stored value. For
        // the last row the key is servers/tls.example.net/security, with the port left out. The
        // temporary QSettings writes its change when it is destroyed at the end of the statement.
        if (!stored.isEmpty())
            QSettings(QStringLiteral("TWL"), QStringLiteral("TWL"))
                .setValue("servers/" + shownHost + "/security", stored);
        Project project;
        project.Config.Host = host;
        ConfigWindow window(project);
        window.show();
        QCOMPARE(find<QLineEdit>(&window, "Text1")->text(), shownHost);
        QCOMPARE(find<QSpinBox>(&window, "portBox")->value(), port);
        QCOMPARE(find<QComboBox>(&window, "securityChoice")->currentText(), security);
        // No row stores a permission for plain log-on, so the box must start unticked, even where
        // the security is "None".
        QVERIFY(!find<QCheckBox>(&window, "plainLogOnCheck")->isChecked());
        find<QPushButton>(&window, "Command1")->click();
        QCOMPARE(project.Config.Host, host);
        // A missing key reads as an empty text, so the rows without a stored security also check
        // that Ok adds none.
        QCOMPARE(QSettings(QStringLiteral("TWL"), QStringLiteral("TWL"))
                     .value("servers/" + shownHost + "/security")
                     .toString(),
                 stored);
    }

    // What the user picks with the keyboard lands in the host text where it can, and
    // in the host's settings where it cannot.
    void serverFieldsStored_data() {
        QTest::addColumn<QString>("typedHost");
        QTest::addColumn<QString>("typedPort"); // empty: left as it is
        // The rows imply the order of the choices: "TLS from the start" is one step up (-1),
        // "STARTTLS required" one down (1) and "None" two down (2).
        QTest::addColumn<int>("securitySteps"); // arrow presses from "STARTTLS when offered"
        QTest::addColumn<bool>("plainLogOn");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("storedSecurity");
        QTest::newRow("host alone") << "news.example.net"
                                    << "" << 0 << false << "news.example.net"
                                    << "";
        QTest::newRow("other port") << "news.example.net"
                                    << "8119" << 0 << false << "news.example.net:8119"
                                    << "";
        QTest::newRow("TLS from the start moves the port to 563")
            << "news.example.net"
            << "" << -1 << false << "nntps://news.example.net"
            << "";
        QTest::newRow("TLS on another port")
            << "news.example.net"
            << "9563" << -1 << false << "nntps://news.example.net:9563"
            << "";
        QTest::newRow("STARTTLS required") << "news.example.net"
                                           << "" << 1 << false << "news.example.net"
                                           << "starttls-required";
        QTest::newRow("None, plain log-on allowed") << "news.example.net"
                                                    << "" << 2 << true << "news.example.net"
                                                    << "none";
        QTest::newRow("typed as nntps://host:port")
            << "nntps://typed.example.net:7000"
            << "" << 0 << false << "nntps://typed.example.net:7000"
            << "";
        // The choice is split over both places: the port stays in the host text, the requirement
        // goes to the settings under typed.example.net.
        QTest::newRow("typed with a port, STARTTLS required")
            << "typed.example.net:1119"
            << "" << 1 << false << "typed.example.net:1119"
            << "starttls-required";
    }
    // Fills the window in a fixed order of host, security, port and plain log-on, presses Ok, and
    // checks the project's text and the host's settings. A second window on the same project then
    // has to show the same choices.
    void serverFieldsStored() {
        QFETCH(QString, typedHost);
        QFETCH(QString, typedPort);
        QFETCH(int, securitySteps);
        QFETCH(bool, plainLogOn);
        QFETCH(QString, host);
        QFETCH(QString, storedSecurity);

        Project project;
        ConfigWindow window(project);
        window.show();
        // Moving the focus, and leaving the host box with Tab, depend on the window being active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* hostBox = find<QLineEdit>(&window, "Text1");
        auto* port = find<QSpinBox>(&window, "portBox");
        auto* security = find<QComboBox>(&window, "securityChoice");
        hostBox->setFocus();
        QTest::keyClicks(hostBox, typedHost);
        QTest::keyClick(hostBox, Qt::Key_Tab); // leaving the box takes a typed port apart
        // For "typed.example.net:1119" the box must be left holding just typed.example.net. Rows
        // without a colon have nothing to take apart.
        if (typedHost.contains(u':'))
            QCOMPARE(hostBox->text(), parseServerAddress(typedHost).name);
        security->setFocus();
        // The sign gives the direction and the size the number of presses: -1 is one press of Up,
        // 2 is two presses of Down.
        for (int i = 0; i < std::abs(securitySteps); ++i)
            QTest::keyClick(security, securitySteps < 0 ? Qt::Key_Up : Qt::Key_Down);
        // Typed after the security was picked, since picking TLS moves the port to 563.
        // selectAll() lets the typed digits replace that number instead of joining it.
        if (!typedPort.isEmpty()) {
            port->setFocus();
            port->selectAll();
            QTest::keyClicks(port, typedPort);
        }
        if (plainLogOn)
            find<QCheckBox>(&window, "plainLogOnCheck")->click();
        // Noted before Ok, as the choice the second window has to show again.
        const QString chosen = security->currentText();
        find<QPushButton>(&window, "Command1")->click();

        QCOMPARE(project.Config.Host, host);
        // Settings are kept under the bare name, so the port and prefix must come off the expected
        // text before they can be looked up.
        const ServerAddress address = parseServerAddress(host);
        const ServerSettings stored = readServerSettings(address.name);
        QCOMPARE(stored.allowPlainLogin, plainLogOn);
        const QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
        // The raw key is read here, so a security stored in addition to the one in the host text
        // would be noticed.
        QCOMPARE(settings.value("servers/" + address.name + "/security").toString(),
                 storedSecurity);
        // Read back, the window shows the same choice.
        ConfigWindow again(project);
        // This window is never shown, so its fields must already be filled when it is constructed.
        QCOMPARE(find<QComboBox>(&again, "securityChoice")->currentText(), chosen);
        QCOMPARE(find<QCheckBox>(&again, "plainLogOnCheck")->isChecked(), plainLogOn);
    }

    // A settings file that cannot be written: Ok still keeps what the project holds,
    // and says which choices were lost and where, instead of dropping them unseen.
    void unwritableSettingsAreReported() {
        const QString file = QSettings(QStringLiteral("TWL"), QStringLiteral("TWL")).fileName();
        const QString aside = file + QStringLiteral(".aside");
        // An existing file has to move away first, because mkpath() cannot create a folder where a
        // file of that name stands.
        QVERIFY(!QFile::exists(file) || QFile::rename(file, aside));
        QVERIFY(QDir().mkpath(file)); // a folder where the file goes
        // Runs on any way out, including the return inside a failed QVERIFY, so later tests find a
        // usable settings file. The folder must go before the rename, since QFile::rename() does
        // not overwrite.
        const auto restore = qScopeGuard([&] {
            QDir(file).removeRecursively();
            if (QFile::exists(aside))
                QFile::rename(aside, file);
        });
        QWidget parent;
        Project project;
        auto* window = new ConfigWindow(project, &parent);
        // Closing frees the window, so the pointer must not be used after the click on Ok.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QStringList said;
        // The text is copied before the button is clicked, because the box may be gone afterwards.
        DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* box) {
            said << qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        find<QLineEdit>(window, "Text1")->setText(QStringLiteral("news.example.org"));
        // The host text cannot carry this choice, so it forces a write to the settings, which is
        // the part that has to fail.
        find<QCheckBox>(window, "plainLogOnCheck")->click();
        find<QPushButton>(window, "Command1")->click();
        // The message may appear after the click has returned, so the event loop runs until one
        // has been answered.
        QTRY_COMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QDir::toNativeSeparators(file)), qPrintable(said.first()));
        QCOMPARE(project.Config.Host, QStringLiteral("news.example.org"));
    }

    // Checks the three ways through RequireHostConfigured: asking again until a host is there,
    // passing at once when one is set, and answering no when the user cancels.
    void requireHostShowsWindowUntilHostTyped() {
        Project project;
        // Counts the windows that were answered; 2 means that the empty host brought the window
        // back exactly once.
        int shown = 0;
        // First "Ok" with the host still empty: the window comes back at once.
        DialogHelper::answerNextModal(QStringLiteral("Form6"), [&](QWidget* first) {
            ++shown;
            QCOMPARE(first->objectName(), QStringLiteral("Form6"));
            // The second window opens while the first's click is handled.
            DialogHelper::answerNextModal(QStringLiteral("Form6"), [&](QWidget* second) {
                ++shown;
                // Three blanks are typed to show that the check is for an empty text, not for a
                // blank one.
                QTest::keyClicks(find<QLineEdit>(second, "Text1"), QStringLiteral("   "));
                find<QPushButton>(second, "Command1")->click();
            });
            // Comes last in the handler, because the click leads to the second window and its
            // handler must be registered by then.
            find<QPushButton>(first, "Command1")->click();
        });
        // The result arrives through the callback "then"; answerOf turns it into a return value
        // that the checks can use.
        const auto requireHost = [&project] {
            return DialogHelper::answerOf<bool>(
                [&](auto then) { RequireHostConfigured(nullptr, project, then); });
        };
        QVERIFY(requireHost());
        QCOMPARE(shown, 2);
        QCOMPARE(project.Config.Host, QStringLiteral("   ")); // blanks count as a host
        // Watches from here on, so the windows answered earlier do not count.
        DialogHelper::ModalWatch noWindow;
        QVERIFY(requireHost()); // set: no window
        QVERIFY(noWindow.seen().isEmpty());

        // Cancelled: the caller is told no, and nothing is stored.
        Project empty;
        // A host is typed before Escape, so the check below shows that cancelling discards it and
        // does not merely find a box that was never filled.
        DialogHelper::answerNextModal(QStringLiteral("Form6"), [](QWidget* window) {
            QTest::keyClicks(find<QLineEdit>(window, "Text1"), QStringLiteral("news.example"));
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QVERIFY(!DialogHelper::answerOf<bool>(
            [&](auto then) { RequireHostConfigured(nullptr, empty, then); }));
        QVERIFY(empty.Config.Host.isEmpty());
    }
};

// Q_OBJECT is used in a .cpp here, so the generated moc code has to be included after the class
// for its slots to be known.
QTEST_MAIN(TestConfigWindow)
#include "tst_configwindow.moc"
