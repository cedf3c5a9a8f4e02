#include "HelpAbout.h"

#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString DefaultWebPage = QStringLiteral("https://tarnwell.example.org/");

void CentreOnScreen(QWidget* window) {
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace

QUrl HelpPageUrl() {
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

void ShowHelpContents(QWidget* parent) {
    QDialog window(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setObjectName(QStringLiteral("helpWindow"));
    window.setWindowTitle(QStringLiteral("Tarnwell Help"));
    auto* browser = new QTextBrowser(&window);
    browser->setObjectName(QStringLiteral("helpText"));
    browser->setAccessibleName(QStringLiteral("Help text"));
    browser->setOpenExternalLinks(true);
    browser->setSource(HelpPageUrl());
    auto* close = new QPushButton(QStringLiteral("Close"), &window);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(browser);
    layout->addLayout(buttons);
    window.setFixedSize(640, 520);
    CentreOnScreen(&window);
    window.exec();
}

QString AboutText() {
    return QStringLiteral("<p><b>Tarnwell</b></p><p>Version %1</p>"
                          "<p>Weekly posting to Usenet newsgroups.</p>"
                          "<p>Licence: %2</p>")
        .arg(QStringLiteral(TARNWELL_VERSION), QString::fromLatin1(TarnwellLicence));
}

void ShowAbout(QWidget* parent) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("About Tarnwell"), AboutText(),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setTextFormat(Qt::RichText);
    box.exec();
}

QUrl MakerWebPage() {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    const QUrl url = QUrl::fromUserInput(
        settings.value(QStringLiteral("web/homepage"), DefaultWebPage).toString());
    return url.isValid() ? url : QUrl(DefaultWebPage);
}

bool OpenMakerWebPage() {
    return QDesktopServices::openUrl(MakerWebPage());
}
