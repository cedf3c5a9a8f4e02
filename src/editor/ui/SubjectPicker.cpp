/*
 * Offers the recent subjects in a dialog and copies the selected one into a line edit that belongs
 * to the caller. The list is filled once, in the constructor, so later changes to the recent
 * subjects don't show in an open window. Pasting leaves the window open, and another subject can
 * be pasted over the first.
 */
#include "SubjectPicker.h"

#include "common/ui/WindowFrame.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SubjectPicker::SubjectPicker(const RecentSubjects& recent, QLineEdit* subjectBox, QWidget* parent)
    : QDialog(parent)
    , m_target(subjectBox) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(tr("Recently used subjects:"));
    makeSecondaryWindow(this);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(tr("Recently used subjects"));
    m_list->setMinimumSize(160, 80);
    auto* paste = namedButton(tr("&Paste"), QStringLiteral("Command1"), this);
    auto* exit = namedButton(tr("E&xit"), QStringLiteral("Command2"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(paste);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    for (const QString& subject : recent) {
        // An empty entry would show as a blank row, and pasting it would clear the subject box.
        if (!subject.isEmpty())
            m_list->addItem(subject);
    }

    connect(paste, &QPushButton::clicked, this, &SubjectPicker::pasteSubject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SubjectPicker::pasteSubject);
    // Nothing is edited here, so leaving has nothing to store and goes straight to accept().
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    fitOnFirstShow(*this, naturalSizeWith(*this, *m_list, QSize(380, 260)));
    leaveOnEscape(*this, exit);
}

void SubjectPicker::pasteSubject() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    m_target->setText(selected.first()->text());
    m_target->repaint();
}
