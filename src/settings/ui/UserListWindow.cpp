#include "UserListWindow.h"

#include "common/ui/Ask.h"
#include "common/ui/SingleByteText.h"
#include "common/ui/WindowFrame.h"
#include "project/Project.h"
#include "settings/UserList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Narrow enough that the blanks after the example address push the warning onto
// the format label's next line.
constexpr int kLabelWidth = 300;

QLabel* borderedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setWordWrap(true);
    label->setMargin(4);
    return label;
}

} // namespace

UserListWindow::UserListWindow(QStringList& list, const Texts& texts, QWidget* parent)
    : SecondaryWindow(parent)
    , m_list(list) {
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);

    auto* layout = new QVBoxLayout(this);
    QLabel* top = borderedLabel(QStringLiteral("Label1"), texts.topLabel, this);
    top->setFixedWidth(kLabelWidth);
    layout->addWidget(top);
    if (!texts.formatLabel.isEmpty()) {
        QLabel* format = borderedLabel(QStringLiteral("Label2"), texts.formatLabel, this);
        format->setFixedWidth(kLabelWidth);
        QPalette palette = format->palette();
        palette.setColor(QPalette::WindowText, Qt::darkRed);
        format->setPalette(palette);
        layout->addWidget(format);
    }

    m_items = new QListWidget(this);
    m_items->setObjectName(QStringLiteral("List1"));
    m_items->setAccessibleName(texts.listName);
    m_items->setSelectionMode(QAbstractItemView::SingleSelection);
    m_items->setUniformItemSizes(true);
    m_items->setMinimumHeight(90);
    m_items->addItems(list);
    layout->addWidget(m_items, 1);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("Text1"));
    m_entry->setAccessibleName(texts.boxName);
    QPushButton* addButton = namedButton(tr("&Add"), QStringLiteral("Command3"), this);
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(m_entry, 1);
    entryRow->addWidget(addButton);
    layout->addLayout(entryRow);

    QPushButton* deleteButton = namedButton(tr("&Delete"), QStringLiteral("Command1"), this);
    QPushButton* exitButton = namedButton(tr("E&xit"), QStringLiteral("Command2"), this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(deleteButton);
    buttonRow->addStretch();
    buttonRow->addWidget(exitButton);
    layout->addLayout(buttonRow);

    connect(addButton, &QPushButton::clicked, this, &UserListWindow::add);
    onEnterKey(m_entry, [this] { add(); });
    connect(deleteButton, &QPushButton::clicked, this, &UserListWindow::removeSelected);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    m_entry->setFocus();
    finishLayout(exitButton);
}

QStringList UserListWindow::entries() const {
    QStringList entries;
    entries.reserve(m_items->count());
    for (int row = 0; row < m_items->count(); ++row)
        entries.append(m_items->item(row)->text());
    return entries;
}

void UserListWindow::tell(const QString& text) {
    ::tell(this, QMessageBox::Information, windowTitle(), text);
}

void UserListWindow::add() {
    const QString text = m_entry->text();
    const QStringList present = entries();
    switch (checkListEntry(present, text)) {
    case ListEntryVerdict::Empty:
        return;
    case ListEntryVerdict::Unencodable:
        acceptSingleByteText(this, windowTitle(), text);
        m_entry->setFocus();
        return;
    case ListEntryVerdict::Duplicate:
        tell(tr("“%1” is already in the list.").arg(present.at(duplicateIndex(present, text))));
        m_entry->setFocus();
        return;
    case ListEntryVerdict::ListFull:
        tell(tr("The list holds %1 entries, as many as a project can keep.").arg(present.size()));
        return;
    case ListEntryVerdict::Accepted:
        break;
    }
    confirmEntry(text, [this, text](bool confirmed) {
        if (confirmed) {
            m_items->addItem(text);
            m_entry->clear();
        }
        m_entry->setFocus();
    });
}

void UserListWindow::confirmEntry(const QString&, std::function<void(bool)> confirmed) {
    confirmed(true);
}

void UserListWindow::removeSelected() {
    const QList<QListWidgetItem*> selected = m_items->selectedItems();
    if (selected.isEmpty())
        return;
    m_items->model()->removeRow(m_items->row(selected.first()));
    // The view would move the selection to the next entry, and a second "Delete"
    // would remove an entry the user never picked.
    m_items->setCurrentItem(nullptr);
    m_items->clearSelection();
}

void UserListWindow::store() {
    m_list = entries();
}

QString AddressesWindow::FormatText() {
    return tr("FORMAT: %1").arg(ExampleAddress) + QString(34, QLatin1Char(' ')) +
           tr("Failure to format an address as shown could cause server errors "
              "and possible message cancellation.");
}

AddressesWindow::AddressesWindow(Project& project, QWidget* parent)
    : UserListWindow(project.Senders,
                     {QStringLiteral("Form4"), tr("Email Addresses"),
                      tr("When a message is posted a random email address will be "
                         "used as the sender of the post."),
                      FormatText(), tr("Email addresses"), tr("New email address")},
                     parent) {}

OrganizationsWindow::OrganizationsWindow(Project& project, QWidget* parent)
    : UserListWindow(project.Organizations,
                     {QStringLiteral("Form5"), tr("Organizations"),
                      tr("When a message is posted a random organization will be "
                         "added in the message headers."),
                      QString(), tr("Organizations"), tr("New organization")},
                     parent) {}

void AddressesWindow::confirmEntry(const QString& address, std::function<void(bool)> confirmed) {
    if (looksLikeAddress(address))
        return confirmed(true);
    QMessageBox* box = ask(this, QMessageBox::Warning, windowTitle(),
                           tr("“%1” does not look like an email address (name@domain). "
                              "Addresses in another form can cause server errors and message "
                              "cancellation.\n\nAdd it anyway?")
                               .arg(address),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                           [confirmed = std::move(confirmed)](QMessageBox::StandardButton answer) {
                               confirmed(answer == QMessageBox::Yes);
                           });
    box->setObjectName(QStringLiteral("addressWarning"));
    box->setEscapeButton(QMessageBox::No);
}
