/*
 * Shows the help page, the About box and the maker's web page. The help page comes from the
 * program's own resources, while the web address is read from the settings at each request and
 * handed to the desktop. Only when the desktop reports failure does a message box offer that
 * address for copying. The dialogs are opened without waiting for them, so what follows an answer
 * runs in a callback.
 */
#include "HelpAbout.h"

#include "common/ui/Ask.h"
#include "common/ui/WindowFrame.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Serves twice: when the setting is absent, and when its value gives no valid URL.
const QString DefaultWebPage = QStringLiteral("https://tarnwell.example.org/");

} // namespace

QUrl helpPageUrl() {
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

void showHelpContents(QWidget* parent) {
    // With CustomizeWindowHint, only the hints named here apply: the window gets a title bar but
    // asks for no close button in it.
    auto* window = new QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("helpWindow"));
    window->setWindowTitle(QCoreApplication::translate("HelpAbout", "Tarnwell Help"));
    auto* browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("helpText"));
    browser->setAccessibleName(QCoreApplication::translate("HelpAbout", "Help text"));
    // Links to web addresses go to the desktop's browser; links within the help resources still
    // open in this viewer.
    browser->setOpenExternalLinks(true);
    browser->setSource(helpPageUrl());
    auto* close = new QPushButton(QCoreApplication::translate("HelpAbout", "&Close"), window);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    leaveOnEscape(*window, close);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(browser, 1);
    layout->addLayout(buttons);
    fitOnFirstShow(*window, QSize(640, 520));
    openDialog(window);
}

QString AboutText() {
    // Both values go into one arg() call, so a "%2" inside the version text would not be replaced
    // in turn.
    return QCoreApplication::translate("HelpAbout", "<p><b>Tarnwell</b></p><p>Version %1</p>"
                                                    "<p>Weekly posting to Usenet newsgroups.</p>"
                                                    "<p>Licence: %2</p>")
        .arg(QStringLiteral(TARNWELL_VERSION), QString::fromLatin1(TarnwellLicence));
}

void showAbout(QWidget* parent) {
    QMessageBox* box =
        tell(parent, QMessageBox::Information,
             QCoreApplication::translate("HelpAbout", "About Tarnwell"), AboutText());
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setTextFormat(Qt::RichText);
}

QUrl makerWebPage() {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    const QUrl url = QUrl::fromUserInput(
        settings.value(QStringLiteral("web/homepage"), DefaultWebPage).toString());
    return url.isValid() ? url : QUrl(DefaultWebPage);
}

bool openMakerWebPage() {
    return QDesktopServices::openUrl(makerWebPage());
}

QString NoBrowserText(const QUrl& page) {
    return QCoreApplication::translate(
               "HelpAbout", "No web browser could be opened. The address of Tarnwell's web page "
                            "is:\n\n%1\n\nCopy it into a browser to visit the page.")
        .arg(page.toString());
}

void showMakerWebPage(QWidget* parent) {
    if (openMakerWebPage())
        return;
    const QUrl page = makerWebPage();
    auto* box = new QMessageBox(QMessageBox::Information,
                                QCoreApplication::translate("HelpAbout", "Tarnwell on the web"),
                                NoBrowserText(page), QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("noBrowserBox"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box->addButton(QCoreApplication::translate("HelpAbout", "&Copy Address"),
                                       QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyAddress"));
    // The result number is ignored, as an added button has no standard code; the clicked button
    // itself is compared. page is captured by value because this function has returned by then.
    openDialog(box, [box, copy, page](int) {
        if (box->clickedButton() == copy)
            QGuiApplication::clipboard()->setText(page.toString());
    });
}
