/*
 * Builds the options window from a project's configuration and writes the boxes back when Ok is
 * pressed. The constructor fills the window from top to bottom, and the add functions also
 * remember what the server boxes showed at that moment. While the user edits, splitHostBox and
 * onSecurityChosen keep host, port and security in step with each other. store then compares the
 * boxes with the remembered values, so that an untouched server keeps its stored text, and copies
 * the rest into the project. RequireHostConfigured reopens the window until the project has a host
 * or the user gives up.
 */
#include "ConfigWindow.h"

#include "common/ui/Ask.h"

#include "nntp/ServerSettings.h"
#include "posting/ui/PeriodicPostingBox.h"
#include "project/Project.h"
#include "settings/ui/FurtherServersWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct SecurityChoice {
    ServerSecurity security;
    const char* text;
};
// The order here is the order of the rows in the security box: security() and setSecurity() use a
// row number as an index into this table. The texts are only marked for translation here; tr()
// looks them up when the rows are added, under the same "ConfigWindow" context.
constexpr SecurityChoice SecurityChoices[] = {
    {ServerSecurity::TlsFromStart, QT_TRANSLATE_NOOP("ConfigWindow", "TLS from the start")},
    {ServerSecurity::StartTlsWhenOffered,
     QT_TRANSLATE_NOOP("ConfigWindow", "STARTTLS when offered")},
    {ServerSecurity::StartTlsRequired, QT_TRANSLATE_NOOP("ConfigWindow", "STARTTLS required")},
    {ServerSecurity::None, QT_TRANSLATE_NOOP("ConfigWindow", "None")},
};

QLineEdit* addLabelledBox(QWidget* window, QVBoxLayout* layout, const QString& name,
                          const QString& label, const QString& text) {
    auto* caption = new QLabel(label, window);
    auto* box = new QLineEdit(text, window);
    box->setObjectName(name);
    // The label's mnemonic moves the focus to its buddy, so Alt with the underlined letter reaches
    // the box.
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addWidget(box);
    // Enter in a box neither closes the window nor stores half an edit.
    onEnterKey(box);
    return box;
}

} // namespace

ConfigWindow::ConfigWindow(Project& project, QWidget* parent)
    : SecondaryWindow(parent)
    , m_project(project) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(tr("Configure Options"));
    auto* layout = new QVBoxLayout(this);
    // The server boxes come first not just for the layout: addLogOnBoxes also sets the width of
    // m_host, which has to exist by then.
    addServerBoxes(layout, project.Config);
    addLogOnBoxes(layout, project.Config);
    addPostingChoices(layout, project);
    addButtons(layout, project.Name);
}

void ConfigWindow::addServerBoxes(QVBoxLayout* layout, const PostingConfig& config) {
    // The host box shows the stored text as it is, unless a port or "nntps://" in it
    // has a box of its own.
    const ServerChoices server = readServerChoices(config.Host);
    // A stored "news.example:8119" is shown as "news.example" with 8119 in the port box. A plain
    // name, or a text that does not parse, stays whole in the host box; the latter gets NntpPort
    // as its port.
    const bool split =
        server.address.valid && (server.address.portGiven || server.address.tlsScheme);
    m_shownHost = split ? server.address.name : config.Host;
    m_shownPort = server.address.valid ? server.address.port : NntpPort;
    m_shownSecurity = server.security;
    m_host =
        addLabelledBox(this, layout, QStringLiteral("Text1"), tr("Newsgroup &Host"), m_shownHost);
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("portBox"));
    // The upper limit is the largest 16-bit port, so the quint16 cast in store() loses nothing.
    m_port->setRange(1, 65535);
    m_port->setValue(m_shownPort);
    auto* portLabel = new QLabel(tr("Por&t"), this);
    portLabel->setBuddy(m_port);
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("securityChoice"));
    for (const SecurityChoice& choice : SecurityChoices)
        m_security->addItem(tr(choice.text));
    setSecurity(m_shownSecurity);
    auto* securityLabel = new QLabel(tr("&Security"), this);
    securityLabel->setBuddy(m_security);
    m_plainLogOn = new QCheckBox(tr("Allow &log-on without encryption"), this);
    m_plainLogOn->setObjectName(QStringLiteral("plainLogOnCheck"));
    m_plainLogOn->setChecked(server.allowPlainLogin);
    // One row for how the connection is made: the window must fit a small screen at
    // scale 2 with every periodic posting choice below.
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(portLabel);
    serverRow->addWidget(m_port);
    serverRow->addSpacing(12);
    serverRow->addWidget(securityLabel);
    serverRow->addWidget(m_security, 1);
    serverRow->addSpacing(12);
    serverRow->addWidget(m_plainLogOn);
    layout->addLayout(serverRow);
    connect(m_host, &QLineEdit::editingFinished, this, &ConfigWindow::splitHostBox);
    // activated fires only when the user picks a row, so a row set by setSecurity() leaves the
    // port alone.
    connect(m_security, &QComboBox::activated, this, &ConfigWindow::onSecurityChosen);
}

void ConfigWindow::addLogOnBoxes(QVBoxLayout* layout, const PostingConfig& config) {
    m_userName =
        addLabelledBox(this, layout, QStringLiteral("Text2"),
                       tr("&User Name (Some servers require a user name)"), config.UserName);
    m_password = addLabelledBox(this, layout, QStringLiteral("Text3"),
                                tr("&Password (Some servers require a password)"), config.Password);
    m_password->setEchoMode(QLineEdit::Password);
    m_senderAddress = addLabelledBox(this, layout, QStringLiteral("Text4"),
                                     tr("&Email Address (Used when not using random email lists)"),
                                     config.SenderAddress);
    m_organization = addLabelledBox(
        this, layout, QStringLiteral("Text5"),
        tr("Or&ganization (Used when not using random organization lists)"), config.Organization);
    for (QLineEdit* box : {m_host, m_userName, m_password, m_senderAddress, m_organization})
        box->setMinimumWidth(380);
}

void ConfigWindow::addPostingChoices(QVBoxLayout* layout, const Project& project) {
    const PostingConfig& config = project.Config;
    m_randomCharacters =
        new QCheckBox(tr("&Add random characters to the end of each message posted"), this);
    m_randomCharacters->setObjectName(QStringLiteral("Check1"));
    m_randomCharacters->setChecked(isFlagOn(config.AddRandomCharacters));
    // A doubled ampersand shows as one; a single one would mark a mnemonic.
    m_randomLists = new QCheckBox(tr("Use &random email && organization lists when posting"), this);
    m_randomLists->setObjectName(QStringLiteral("Check2"));
    m_randomLists->setChecked(isFlagOn(config.UseRandomLists));
    layout->addWidget(m_randomCharacters);
    layout->addWidget(m_randomLists);
    auto* periodic = new PeriodicPostingBox(project.Name, this);
    layout->addWidget(periodic);
    // The periodic choices are kept by their own box, outside store(). Ok calls store() before
    // accept(), so they are written after the project's fields, and not at all when the window is
    // cancelled.
    connect(this, &QDialog::accepted, periodic, &PeriodicPostingBox::store);
}

void ConfigWindow::addButtons(QVBoxLayout* layout, const QString& projectName) {
    auto* ok = new QPushButton(tr("&Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(tr("Ca&ncel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The window works on its own copy of the list, which goes back to storage only in store().
    m_furtherServers = loadFurtherServers(projectName);
    auto* further = new QPushButton(tr("Further ser&vers..."), this);
    further->setObjectName(QStringLiteral("furtherServersButton"));
    further->setToolTip(tr("The servers a run goes on with, in order, when this one cannot be "
                           "reached, refuses the log-on or drops the connection."));
    connect(further, &QPushButton::clicked, this, [this] {
        auto* window = new FurtherServersWindow(m_furtherServers, this);
        connect(window, &FurtherServersWindow::chosen, this,
                [this](const QList<NewsServer>& servers) {
                    // Only the copy changes here. Cancelling this window afterwards therefore also
                    // drops what was chosen in the other one, and the flag tells store() that
                    // there is something to save.
                    m_furtherServers = servers;
                    m_furtherServersChanged = true;
                });
        openDialog(window, [](int) {});
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(further);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Storing has to come before accept(): whoever waits for the accepted result, as
        // RequireHostConfigured does, reads the project's host straight away.
        store();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Escape cancels; the program's end keeps what was typed, as "Ok" does.
    finishLayout(ok, {}, cancel);
}

ServerSecurity ConfigWindow::security() const {
    // A box without a current row reports -1, which is raised to 0 and so gives the first choice.
    return SecurityChoices[std::max(0, m_security->currentIndex())].security;
}

void ConfigWindow::setSecurity(ServerSecurity security) {
    for (int i = 0; i < m_security->count(); ++i) {
        // Setting the row from code does not emit activated, so onSecurityChosen() does not run.
        // The port that splitHostBox() has just set thus survives, even when it is the usual port
        // of another choice.
        if (SecurityChoices[i].security == security)
            m_security->setCurrentIndex(i);
    }
}

void ConfigWindow::onSecurityChosen() {
    // The port follows the choice while it is the other choice's usual one.
    const bool tls = security() == ServerSecurity::TlsFromStart;
    // Only a usual port is swapped. With NntpPort in the box, choosing TLS from the start puts
    // NntpsPort there, and going back to STARTTLS restores NntpPort; a port such as 8119 is the
    // user's own and stays.
    if (tls && m_port->value() == NntpPort)
        m_port->setValue(NntpsPort);
    else if (!tls && m_port->value() == NntpsPort)
        m_port->setValue(NntpPort);
}

void ConfigWindow::splitHostBox() {
    const ServerAddress typed = parseServerAddress(m_host->text());
    // A bare name says nothing about port or security, so those boxes keep their values. This also
    // makes a second call harmless, because after a split the box holds just the name.
    if (!typed.valid || (!typed.portGiven && !typed.tlsScheme))
        return;
    m_host->setText(typed.name);
    m_port->setValue(typed.port);
    // The security box changes only when the typed text implies TLS from the start.
    // "news.example:8119" sets the port and leaves the chosen security as it was.
    if (typed.impliedSecurity() == ServerSecurity::TlsFromStart)
        setSecurity(ServerSecurity::TlsFromStart);
}

void ConfigWindow::store() {
    PostingConfig& config = m_project.Config;
    // Splits once more, since the host box may not have lost the focus after the last edit. The
    // comparison below needs the host, port and security already in their own boxes.
    splitHostBox();
    const bool serverUnchanged = m_host->text() == m_shownHost && m_port->value() == m_shownPort &&
                                 security() == m_shownSecurity;
    // An untouched server keeps its stored text to the letter. "news.example:119" is shown as a
    // name and a port, yet is not rewritten just because the window was closed with Ok.
    if (!serverUnchanged)
        config.Host = composeHostText(m_host->text(), quint16(m_port->value()), security());
    // Needs the new config.Host, as the choices are written for that host. The call is made even
    // when the server is unchanged, because the plain log-on box is not part of the comparison. A
    // failure is reported, and the remaining fields are still stored.
    const Result<> written = writeServerChoices(config.Host, security(), m_plainLogOn->isChecked());
    if (!written)
        tell(parentWidget(), QMessageBox::Warning, windowTitle(),
             tr("The server's security choices were not kept: %1").arg(written.error));
    config.UserName = m_userName->text();
    config.Password = m_password->text();
    config.SenderAddress = m_senderAddress->text();
    config.Organization = m_organization->text();
    config.AddRandomCharacters = m_randomCharacters->isChecked() ? 1 : 0;
    config.UseRandomLists = m_randomLists->isChecked() ? 1 : 0;
    // Without a new list from the other window nothing is written, so a plain Ok leaves the saved
    // servers untouched.
    if (m_furtherServersChanged)
        if (const Result<> kept = saveFurtherServers(m_project.Name, m_furtherServers); !kept)
            tell(parentWidget(), QMessageBox::Warning, windowTitle(),
                 tr("The further servers were not kept: %1").arg(kept.error));
}

void RequireHostConfigured(QWidget* parent, Project& project, std::function<void(bool)> then) {
    if (!project.Config.Host.isEmpty())
        return then(true);
    auto* window = new ConfigWindow(project, parent);
    // The callback runs after this function has returned and holds the project by reference, so
    // the project has to outlive the window.
    openDialog(window, [parent, &project, then = std::move(then)](int result) {
        if (result != QDialog::Accepted)
            return then(false);
        // Ok alone does not prove that a host was entered. The check starts again from the top and
        // either calls then(true) or opens a fresh window.
        RequireHostConfigured(parent, project, then);
    });
}
