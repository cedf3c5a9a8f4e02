#include "UserListWindow.h"

#include "settings/UserList.h"
#include "project/Project.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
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
    m_items->setFixedHeight(180);
    m_items->addItems(list);
    layout->addWidget(m_items);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("Text1"));
    m_entry->setAccessibleName(texts.boxName);
    QPushButton* addButton = button(QStringLiteral("Command3"), QStringLiteral("Add"), this);
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(m_entry, 1);
    entryRow->addWidget(addButton);
    layout->addLayout(entryRow);

    QPushButton* deleteButton = button(QStringLiteral("Command1"), QStringLiteral("Delete"), this);
    QPushButton* exitButton = button(QStringLiteral("Command2"), QStringLiteral("Exit"), this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(deleteButton);
    buttonRow->addStretch();
    buttonRow->addWidget(exitButton);
    layout->addLayout(buttonRow);

    connect(addButton, &QPushButton::clicked, this, &UserListWindow::add);
    OnEnterKey(m_entry, [this] { add(); });
    connect(deleteButton, &QPushButton::clicked, this, &UserListWindow::removeSelected);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
    finishLayout();
}

void UserListWindow::add() {
    QStringList entries;
    entries.reserve(m_items->count());
    for (int row = 0; row < m_items->count(); ++row)
        entries.append(m_items->item(row)->text());
    if (!ListAcceptsEntry(entries, m_entry->text()))
        return;
    m_items->addItem(m_entry->text());
    m_entry->clear();
    m_entry->setFocus();
}

void UserListWindow::removeSelected() {
    const QList<QListWidgetItem*> selected = m_items->selectedItems();
    if (selected.isEmpty())
        return;
    m_items->model()->removeRow(m_items->row(selected.first()));
}

void UserListWindow::store() {
    m_list.clear();
    m_list.reserve(m_items->count());
    for (int row = 0; row < m_items->count(); ++row)
        m_list.append(m_items->item(row)->text());
}

QString AddressesWindow::FormatText() {
    return QStringLiteral("FORMAT: ") + ExampleAddress + QString(34, QLatin1Char(' ')) +
           QStringLiteral("Failure to format an address as shown could cause server errors "
                          "and possible message cancellation.");
}

AddressesWindow::AddressesWindow(Project& project, QWidget* parent)
    : UserListWindow(project.Senders,
                     {QStringLiteral("Form4"), QStringLiteral("Email Addresses"),
                      QStringLiteral("When a message is posted a random email address will be "
                                     "used as the sender of the post."),
                      FormatText(), QStringLiteral("Email addresses"),
                      QStringLiteral("New email address")},
                     parent) {}

OrganizationsWindow::OrganizationsWindow(Project& project, QWidget* parent)
    : UserListWindow(project.Organizations,
                     {QStringLiteral("Form5"), QStringLiteral("Organizations"),
                      QStringLiteral("When a message is posted a random organization will be "
                                     "added in the message headers."),
                      QString(), QStringLiteral("Organizations"),
                      QStringLiteral("New organization")},
                     parent) {}
