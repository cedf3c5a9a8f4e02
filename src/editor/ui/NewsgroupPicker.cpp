/*
 * Shows the project's work groups in a dialog, from which they can be pasted into a line edit that
 * belongs to the caller, and takes new ones. The constructor works on a sorted copy of the groups:
 * pasting changes the line edit at once, while adding changes only the copy and the list that
 * shows it. The copy replaces the project's groups in exitWindow, which the Exit button, reject
 * and keepEditsAndClose all go through.
 */
#include "NewsgroupPicker.h"

#include "common/ui/WindowFrame.h"
#include "editor/PickerRules.h"
#include "editor/ui/KeystrokeFilter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

NewsgroupPicker::NewsgroupPicker(Project& project, QLineEdit* newsgroupsBox, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_target(newsgroupsBox) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Post message to which newsgroup(s)?"));
    makeSecondaryWindow(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Work groups"));
    m_list->setMinimumSize(160, 80);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Label1"));
    auto* paste = namedButton(tr("&Paste"), QStringLiteral("Command1"), this);
    auto* exit = namedButton(tr("E&xit"), QStringLiteral("Command2"), this);

    auto* frame = new QGroupBox(tr("Add newsgroup"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_name->setAccessibleName(tr("Add newsgroup"));
    auto* add = namedButton(tr("&Add"), QStringLiteral("Command3"), frame);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(m_name, 1);
    frameLayout->addWidget(add);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_count, 1);
    buttons->addWidget(paste);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(frame);

    // With no characters to reject, the filter only catches Enter, which then adds the name
    // instead of reaching the dialog and pressing its default button.
    auto* filter = new KeystrokeFilter(QString(), this);
    m_name->installEventFilter(filter);
    connect(filter, &KeystrokeFilter::enterPressed, this, &NewsgroupPicker::addWorkGroup);
    connect(paste, &QPushButton::clicked, this, &NewsgroupPicker::pasteGroup);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &NewsgroupPicker::pasteGroup);
    connect(add, &QPushButton::clicked, this, &NewsgroupPicker::addWorkGroup);
    connect(exit, &QPushButton::clicked, this, &NewsgroupPicker::exitWindow);

    // The list box sorts what it is given, so a hand-ordered list shows sorted too.
    m_groups = sortedWorkGroups(m_project.WorkGroups);
    m_list->addItems(m_groups);
    showCount();

    fitOnFirstShow(*this, naturalSizeWith(*this, *m_list, QSize(320, 260)));
    leaveOnEscape(*this, exit);
}

void NewsgroupPicker::showCount() {
    m_count->setText(tr("%1 Group(s)").arg(m_list->count()));
}

void NewsgroupPicker::pasteGroup() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    m_target->setText(joinNewsgroup(m_target->text(), selected.first()->text()));
    // Paints the box now rather than at the next pass of the event loop.
    m_target->repaint();
}

void NewsgroupPicker::addWorkGroup() {
    const QString name = m_name->text();
    if (name.isEmpty())
        return;
    // The row is found before anything is inserted and serves both m_groups and the list, which
    // must keep the same order. A name that is refused is still cleared from the box below.
    if (canAddWorkGroup(m_groups, name)) {
        const int row = workGroupInsertRow(m_groups, name);
        m_groups.insert(row, name);
        m_list->insertItem(row, name);
        showCount();
    }
    m_name->clear();
    m_name->setFocus();
}

void NewsgroupPicker::exitWindow() {
    // Must end in accept(): reject() calls this method, so calling it here would never return.
    m_project.WorkGroups = m_groups;
    accept();
}

// Qt also calls this when the window is closed from its title bar, so that way out stores the
// groups too.
void NewsgroupPicker::reject() {
    exitWindow();
}
