/*
 * Edits an ordered list of servers, with one list row for each entry of m_servers at the same
 * index. Selecting a row makes showServer copy that entry into the three fields, and typing makes
 * keepFields write the fields back at once, so there is no separate apply step. m_row links the
 * two directions by naming the entry the fields belong to. Adding, removing and moving change
 * m_servers and the list together. Ok sends the result through the chosen signal before closing;
 * Cancel sends nothing.
 */
#include "FurtherServersWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FurtherServersWindow::FurtherServersWindow(const QList<NewsServer>& servers, QWidget* parent)
    : SecondaryWindow(parent)
    , m_servers(servers)
    , m_list(new QListWidget(this))
    , m_host(new QLineEdit(this))
    , m_userName(new QLineEdit(this))
    , m_password(new QLineEdit(this)) {
    setObjectName(QStringLiteral("furtherServers"));
    setWindowTitle(tr("Further Servers"));
    m_list->setObjectName(QStringLiteral("serverList"));
    m_host->setObjectName(QStringLiteral("serverHost"));
    m_userName->setObjectName(QStringLiteral("serverUserName"));
    m_password->setObjectName(QStringLiteral("serverPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* box : {m_host, m_userName, m_password})
        onEnterKey(box);

    auto* add = new QPushButton(tr("&Add"), this);
    add->setObjectName(QStringLiteral("addServer"));
    auto* remove = new QPushButton(tr("&Remove"), this);
    remove->setObjectName(QStringLiteral("removeServer"));
    auto* up = new QPushButton(tr("&Up"), this);
    up->setObjectName(QStringLiteral("serverUp"));
    auto* down = new QPushButton(tr("&Down"), this);
    down->setObjectName(QStringLiteral("serverDown"));
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {add, remove, up, down})
        side->addWidget(button);
    side->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(side);

    auto* fields = new QFormLayout;
    fields->addRow(tr("&Host (host:port, nntps://host):"), m_host);
    fields->addRow(tr("User &name:"), m_userName);
    fields->addRow(tr("&Password:"), m_password);

    auto* ok = new QPushButton(tr("&Ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(listRow, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    for (const NewsServer& server : std::as_const(m_servers))
        m_list->addItem(server.Host);
    connect(m_list, &QListWidget::currentRowChanged, this, &FurtherServersWindow::showServer);
    // textEdited reports typing only, not setText(). With textChanged, filling the first field in
    // showServer() would write the old contents of the other two into the newly shown entry.
    connect(m_host, &QLineEdit::textEdited, this, &FurtherServersWindow::keepFields);
    connect(m_userName, &QLineEdit::textEdited, this, &FurtherServersWindow::keepFields);
    connect(m_password, &QLineEdit::textEdited, this, &FurtherServersWindow::keepFields);
    connect(add, &QPushButton::clicked, this, [this] {
        // The entry has to exist before its row becomes current, because that change calls
        // showServer(), which would find no entry and disable the fields.
        m_servers.append(NewsServer{});
        m_list->addItem(QString());
        m_list->setCurrentRow(int(m_servers.size()) - 1);
        m_host->setFocus();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_list->currentRow();
        if (row < 0)
            return;
        m_row = -1; // the fields no longer show it
        m_servers.removeAt(row);
        delete m_list->takeItem(row);
        // Taking the item may already have reported a row while list and entries were out of step.
        // This call settles the fields on the row that is current now; after the last server is
        // removed that is -1, which empties and disables them.
        showServer(m_list->currentRow());
    });
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(1); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // Entries without a host, such as one added and left blank, are dropped before the list is
        // handed over.
        m_servers.removeIf(
            [](const NewsServer& server) { return server.Host.trimmed().isEmpty(); });
        emit chosen(m_servers);
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_list->setCurrentRow(m_servers.isEmpty() ? -1 : 0);
    // An empty list has no row change to report, so the fields are set, and here disabled, by a
    // direct call.
    showServer(m_list->currentRow());
    finishLayout(ok, {}, cancel);
}

void FurtherServersWindow::showServer(int row) {
    m_row = row;
    const bool shown = row >= 0 && row < m_servers.size();
    // A copy, so the entry cannot change while the fields are being filled. A row out of range
    // gives an empty entry.
    const NewsServer server = shown ? m_servers.at(row) : NewsServer{};
    m_host->setText(server.Host);
    m_userName->setText(server.UserName);
    m_password->setText(server.Password);
    for (QLineEdit* box : {m_host, m_userName, m_password})
        box->setEnabled(shown);
}

void FurtherServersWindow::keepFields() {
    if (m_row < 0 || m_row >= m_servers.size())
        return;
    // The host is trimmed in the entry and in its row, while the field keeps what was typed. User
    // name and password keep their blanks.
    m_servers[m_row] = NewsServer{m_host->text().trimmed(), m_userName->text(), m_password->text()};
    m_list->item(m_row)->setText(m_servers.at(m_row).Host);
}

void FurtherServersWindow::move(int by) {
    const int row = m_list->currentRow();
    const int to = row + by;
    // Also stops the first row from moving up and the last from moving down: in a list of three,
    // row 2 with by = 1 gives 3, which is out of range.
    if (row < 0 || to < 0 || to >= m_servers.size())
        return;
    m_servers.swapItemsAt(row, to);
    m_list->item(row)->setText(m_servers.at(row).Host);
    m_list->item(to)->setText(m_servers.at(to).Host);
    // The selection follows the moved server, and the row change makes showServer() update m_row
    // to its new index.
    m_list->setCurrentRow(to);
}
