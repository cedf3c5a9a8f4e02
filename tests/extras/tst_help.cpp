/*
 * Checks the help window, the about box and the opening of the maker's web page by running the
 * real calls. Where a dialog is expected, its answer is handed to DialogHelper before the call
 * that opens it, because a modal dialog can hold the caller until it closes. The web tests work
 * through two things that outlive a test function: the stored web/homepage setting and the
 * process-wide https handler.
 */
#include "extras/ui/HelpAbout.h"
#include "support/DialogHelper.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// Stands in for the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival with repeats, so a test can compare both sequence and count.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by name through the meta-object, so it must stay a slot taking
    // one QUrl.
    void open(const QUrl& url) { opened << url; }
};

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void helpPageExplainsEachWindow();
    void aboutNamesVersionAndLicence();
    void webPageComesFromTheSetting();
    // Needs https to have no handler when it starts, so a test that sets one must unset it again.
    void noBrowserShowsTheAddressToCopy();
};

void TestHelp::helpPageExplainsEachWindow() {
    QString text;
    bool closedByButton = false;
    DialogHelper::answerNextModal(QStringLiteral("helpWindow"), [&](QWidget* window) {
        text = DialogHelper::find<QTextBrowser>(window, QStringLiteral("helpText"))->toPlainText();
        DialogHelper::find<QPushButton>(window, QStringLiteral("closeButton"))->click();
        // Read straight after the click, so the button has to close the window at once and not
        // through a later event.
        closedByButton = !window->isVisible();
    });
    QWidget parent;
    showHelpContents(&parent);
    // Runs the event loop while it waits, so the test works whether the call above blocks or
    // returns at once.
    QTRY_VERIFY(closedByButton);
    // Each phrase must stand in the help text exactly, case included; the failure message names
    // the missing one.
    for (const char* window : {"The main window",
                               "Day tabs",
                               "Batches",
                               "Newgroup Posting Status:",
                               "Load Project",
                               "Configure Options",
                               "Search Newsgroups",
                               "Email Addresses",
                               "Organizations",
                               "Log",
                               "Note Pad",
                               "Paste UUE",
                               "Print Data",
                               "Recently used subjects:",
                               "Post History",
                               "Resume",
                               "Supersedes",
                               "Expires",
                               "check that each accepted article arrived",
                               "Breidbart index",
                               "Cross-post",
                               "Trust this certificate for this server",
                               "Security",
                               "Schedule...",
                               "--schedule-status",
                               "posts.sqlite",
                               "Paste yEnc"})
        QVERIFY2(text.contains(QString::fromLatin1(window)), window);
}

void TestHelp::aboutNamesVersionAndLicence() {
    QString text, title;
    DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text, &title);
    QWidget parent;
    showAbout(&parent);
    QTRY_COMPARE(title, QStringLiteral("About Tarnwell"));
    // The box text is compared as markup, so the tags count.
    QVERIFY(text.contains(QStringLiteral("<b>Tarnwell</b>")));
    // The literals are joined at compile time, which needs TARNWELL_VERSION to be a string
    // literal.
    QVERIFY(text.contains(QStringLiteral("Version " TARNWELL_VERSION)));
    QVERIFY(text.contains(QStringLiteral("GPL-3.0-or-later")));
}

void TestHelp::webPageComesFromTheSetting() {
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    // A value left in the store would replace the built-in address expected first.
    settings.remove(QStringLiteral("web/homepage"));

    QVERIFY(openMakerWebPage());
    settings.setValue(QStringLiteral("web/homepage"),
                      QStringLiteral("https://news.example.net/tw"));
    QVERIFY(openMakerWebPage());
    // Undone before the comparison, since a failing QCOMPARE returns at once and would leave the
    // handler pointing at a destroyed local object.
    settings.remove(QStringLiteral("web/homepage"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(browser.opened, (QList<QUrl>{QUrl(QStringLiteral("https://tarnwell.example.org/")),
                                          QUrl(QStringLiteral("https://news.example.net/tw"))}));
}

// The offscreen desktop has no browser: the failure is a real one.
void TestHelp::noBrowserShowsTheAddressToCopy() {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    settings.setValue(QStringLiteral("web/homepage"),
                      QStringLiteral("https://news.example.net/tw"));
    // Emptied so that the address found at the end can only have come from the copy button.
    QGuiApplication::clipboard()->clear();
    QString text;
    DialogHelper::answerNextModal(QStringLiteral("noBrowserBox"), [&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        // A failure here leaves only the lambda; text then stays empty and the comparison below
        // fails too.
        QVERIFY(box);
        text = box->text();
        QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        DialogHelper::find<QPushButton>(box, QStringLiteral("copyAddress"))->click();
    });
    QWidget parent;
    showMakerWebPage(&parent);
    settings.remove(QStringLiteral("web/homepage"));
    QTRY_COMPARE(text, NoBrowserText(QUrl(QStringLiteral("https://news.example.net/tw"))));
    QTRY_VERIFY(!QApplication::activeModalWidget()); // the box has gone, the copy made
    // Checked apart from NoBrowserText, which also supplied the expected value above: the address
    // stands alone between blank lines.
    QVERIFY(text.contains(QStringLiteral("\n\nhttps://news.example.net/tw\n\n")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://news.example.net/tw"));

    // With a browser there is nothing to say.
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    bool looked = false;
    bool boxShown = false;
    // Fires once an event loop runs. If a box did open, its own loop would run this and close it,
    // so the test would fail instead of hanging; otherwise the wait below runs it.
    QTimer::singleShot(0, this, [&] {
        looked = true;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            boxShown = true;
            modal->close();
        }
    });
    showMakerWebPage(&parent);
    QTRY_VERIFY(looked);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QVERIFY(!boxShown);
    // The setting has been removed by now, so only the number of calls is compared, not the
    // address.
    QCOMPARE(browser.opened.size(), 1);
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
