// Trusting a server certificate from the windows: the dialog that shows it, and the
// posting window that opens it when a run fails verification.
#include "support/DialogHelper.h"
#include "support/TestServer.h"

#include "newsgroups/ui/NewsgroupWindow.h"
#include "nntp/ServerSettings.h"
#include "nntp/ui/CertificateDialog.h"
#include "posting/ui/PostingWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using DialogHelper::find;

namespace {

// Takes the first certificate in the server's PEM file, or a null certificate when the file yields
// none. postingWindowOffersTrust therefore checks that the result is not empty before comparing
// with it.
QString serverFingerprint() {
    return certificateFingerprint(
        QSslCertificate::fromPath(TestServer::innRoot() + QStringLiteral("/etc/cert.pem"))
            .value(0));
}

} // namespace

// Follows a trust decision from the dialog's buttons to the stored server settings, which the
// tests read back by host name. The first test fills in a CertificateProblem by hand and needs no
// connection. The other two let a window connect to the TLS test server, wait for the dialog to
// appear as its child, and press one of the buttons. The settings are emptied before each test, so
// each starts with no trusted server.
class TestCertificateDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_home; // the per-user settings of this test alone
    // The data folder handed to the windows through m_state; all tests of this class share it.
    QTemporaryDir m_data;
    ProgramState m_state;

    // Opens the posting window for one message to the implicit-TLS server, whose
    // certificate is signed by a CA nobody here trusts, and waits for the run's end.
    QStringList postOnce(const std::function<void(PostingWindow&)>& whileOpen) {
        Project project;
        project.Config.Host = TestServer::tlsHost();
        project.Config.UserName = TestServer::userName();
        project.Config.Password = TestServer::password();
        project.Config.SenderAddress = QStringLiteral("Tester <tester@poster.example>");
        const Message message{QStringLiteral("local.test"), QStringLiteral("certificate test"),
                              QStringLiteral("body\r\n")};
        // The window lives on the stack and is destroyed on return, so callers get a copy of its
        // status lines and must do their other checks in whileOpen.
        PostingWindow window(project, m_state, PostingRequest{PostingMode::Single, 0, message}, {});
        auto* exitButton = find<QPushButton>(&window, "Command2");
        window.show();
        // The run's last line: after its disconnect, or after a failed connect.
        const auto ended = [&] {
            const QStringList lines = window.statusLines();
            return !lines.filter("Disconnected from newsgroup host.").isEmpty() ||
                   !lines.filter("Connection failed!").isEmpty();
        };
        // The exit button must be enabled too, as the last line alone does not show that the
        // window is done. QTest::qFail is used because QVERIFY contains a plain return, which does
        // not compile in a function with a result. It records the failure and goes on, so
        // whileOpen still runs.
        if (!QTest::qWaitFor([&] { return ended() && exitButton->isEnabled(); }, 30000))
            QTest::qFail("the posting run did not end", __FILE__, __LINE__);
        whileOpen(window);
        // Read again after whileOpen, so the lines of a second run started in there are included.
        const QStringList lines = window.statusLines();
        exitButton->click();
        return lines;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid() && m_data.isValid());
        // Must happen before the first QSettings object exists, which is the one in init.
        // Otherwise the clear() there would empty the settings of whoever runs the test.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        m_state.DataDirectory = m_data.path() + u'/';
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
    }
    // Runs before each test. Without it, the trust given to localhost in postingWindowOffersTrust
    // would keep the dialog from opening in newsgroupWindowOffersTrust.
    void init() { QSettings(QStringLiteral("TWL"), QStringLiteral("TWL")).clear(); }

    void showsTheCertificateAndTrustsIt() {
        CertificateProblem problem;
        problem.hostName = QStringLiteral("news.example.net");
        problem.subject = QStringLiteral("CN=news.example.net");
        problem.issuer = QStringLiteral("CN=Private CA");
        // The times are given in UTC because the label is expected to show them in UTC, whatever
        // the time zone of the machine.
        problem.validFrom = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        problem.validUntil = QDateTime(QDate(2036, 1, 1), QTime(0, 0), Qt::UTC);
        problem.fingerprint = normalizeFingerprint(QString(64, u'a'));
        problem.reason = QStringLiteral("The issuer certificate could not be found");

        // Refusing comes first: after a round of trusting, the stored fingerprint would still be
        // there and the empty one expected on refusal would not be found.
        for (const bool trust : {false, true}) {
            CertificateDialog dialog(problem);
            dialog.show();
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Certificate not trusted"));
            QStringList texts;
            // Gathers the texts of all labels, so each value must be the whole text of some label,
            // but its place in the layout does not matter.
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                texts << label->text();
            for (const QString& shown :
                 {problem.subject, problem.issuer, problem.fingerprint, problem.reason,
                  QStringLiteral("2026-01-01 00:00 UTC to 2036-01-01 00:00 UTC")})
                QVERIFY2(texts.contains(shown), qPrintable(shown));
            auto* trustButton = find<QPushButton>(&dialog, "trustButton");
            QCOMPARE(trustButton->text(), QStringLiteral("Trust this certificate for this server"));
            find<QPushButton>(&dialog, trust ? "trustButton" : "closeButton")->click();
            QVERIFY(!dialog.isVisible());
            // The host is looked up as NEWS.example.net although the problem names
            // news.example.net, so upper and lower case must not matter. After a refusal the
            // stored fingerprint is empty.
            QCOMPARE(readServerSettings(QStringLiteral("NEWS.example.net")).trustedFingerprint,
                     trust ? problem.fingerprint : QString());
        }

        // A changed certificate: both fingerprints are in view.
        problem.trustedFingerprint = normalizeFingerprint(QString(64, u'b'));
        // A filled trustedFingerprint that differs from the new one changes the title. The dialog
        // is never shown here, so its labels must be filled by the constructor.
        CertificateDialog changed(problem);
        QCOMPARE(changed.windowTitle(), QStringLiteral("Certificate changed"));
        QStringList texts;
        for (const QLabel* label : changed.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(problem.trustedFingerprint));
        QVERIFY(texts.contains(problem.fingerprint));
    }

    // The run fails verification and the window shows the certificate; once trusted,
    // the same window tries again by itself and posts. The refusal's reason is whole
    // in the line's tooltip, and the window can be widened to read it.
    void postingWindowOffersTrust() {
        const QString fingerprint = serverFingerprint();
        QVERIFY(!fingerprint.isEmpty());
        // A failing check inside the lambda leaves only the lambda. postOnce then still closes the
        // window, and the checks after it run as well.
        const QStringList lines = postOnce([&](PostingWindow& window) {
            CertificateDialog* dialog = nullptr;
            // The dialog is opened from the event loop, possibly after the run has ended, so the
            // test keeps processing events until it exists and is visible.
            QTRY_VERIFY((dialog = window.findChild<CertificateDialog*>()) != nullptr);
            QTRY_VERIFY(dialog->isVisible());
            QCOMPARE(find<QLabel>(dialog, "fingerprint")->text(), fingerprint);
            QCOMPARE(dialog->problem().hostName, QStringLiteral("localhost"));
            auto* list = find<QListWidget>(&window, "List1");
            // Only the start of the line is matched, since the reason after it comes from the TLS
            // library. Exactly one line is expected, from the single attempt so far.
            const QList<QListWidgetItem*> refused = list->findItems(
                QStringLiteral("Connection failed! Check config settings. Secure connection "
                               "failed: "),
                Qt::MatchStartsWith);
            QCOMPARE(refused.size(), 1);
            QCOMPARE(refused.first()->toolTip(), refused.first()->text());
            QVERIFY(window.isSizeGripEnabled());
            // A maximum above the present width means the window is not fixed in size, so the grip
            // can really widen it.
            QVERIFY(window.maximumWidth() > window.width());

            find<QPushButton>(dialog, "trustButton")->click();
            // Nothing in the posting window is clicked after the trust button, so this line can
            // only come from a run the window started by itself.
            QTRY_VERIFY_WITH_TIMEOUT(!window.statusLines()
                                          .filter("Article posted: certificate test<local.test>")
                                          .isEmpty(),
                                     30000);
            // postOnce clicks the exit button and destroys the window next, so the second run has
            // to be over first.
            QTRY_VERIFY_WITH_TIMEOUT(window.run().hasEnded(), 30000);
        });
        QCOMPARE(readServerSettings(QStringLiteral("localhost")).trustedFingerprint, fingerprint);
        // Two attempts but one posting: the refused run must not report the article as posted.
        QVERIFY2(lines.filter("Article posted: certificate test<local.test>").size() == 1,
                 qPrintable(lines.join(u'\n')));

        // Trusted: the next window connects without asking (and finds the article,
        // whose id is the same today, already there).
        const QStringList again = postOnce(
            [](PostingWindow& window) { QVERIFY(!window.findChild<CertificateDialog*>()); });
        // The connection is checked and not a posting, because the server already has the article
        // and a second "Article posted" line is not expected.
        QVERIFY2(!again.filter("Connected to newsgroup host!").isEmpty(),
                 qPrintable(again.join(u'\n')));
        QVERIFY(again.filter("Connection failed!").isEmpty());
    }

    // The newsgroup download shows the certificate the same way; "Do not trust it"
    // keeps nothing.
    void newsgroupWindowOffersTrust() {
        // Only the host is set, as the certificate is checked before any logon could take place.
        Project project;
        project.Config.Host = TestServer::tlsHost();
        NewsgroupWindow window(project, m_state);
        // The click has to wait until the window has its master list ready.
        QTRY_VERIFY(window.isMasterListReady());
        window.show();
        QTest::mouseClick(find<QPushButton>(&window, "Command1"), Qt::LeftButton);
        CertificateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window.findChild<CertificateDialog*>()) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(find<QLabel>(dialog, "fingerprint")->text(), serverFingerprint());
        find<QPushButton>(dialog, "closeButton")->click();
        // The failure text appears some time after the dialog is closed, so it is polled for. Only
        // its start is fixed.
        QTRY_VERIFY(
            find<QLabel>(&window, "status")
                ->text()
                .startsWith(
                    "Connection failed! Check config settings. Secure connection failed: "));
        // Waits until the window has returned to its idle state before the settings are read and
        // the window is destroyed.
        QTRY_VERIFY(find<QPushButton>(&window, "Command2")->isEnabled());
        QVERIFY(readServerSettings(QStringLiteral("localhost")).trustedFingerprint.isEmpty());
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestCertificateDialog)
#include "tst_certificatedialog.moc"
