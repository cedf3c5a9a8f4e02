/*
 * Shows the names found in a projects folder and hands the user's pick to a callback. The
 * constructor fills and wires the list, chooseProject() opens the dialog, and the finish handler
 * turns the result code and the selection into an optional name. The list's selection is the state
 * they share: it enables "Ok", guards acceptance and is what chosenName() reads.
 */
#include "LoadProjectDialog.h"

#include "common/ui/Ask.h"
#include "common/ui/WindowFrame.h"
#include "project/ProjectNames.h"
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

LoadProjectDialog::LoadProjectDialog(const QString& projectsFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(tr("Load Project"));
    setModal(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(tr("Projects"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSortingEnabled(false);

    m_okButton = namedButton(tr("&Ok"), QStringLiteral("Command1"), this);
    m_okButton->setEnabled(false);
    auto* cancelButton = namedButton(tr("&Cancel"), QStringLiteral("Command2"), this);

    auto* label = new QLabel(tr("&Projects:"), this);
    label->setObjectName(QStringLiteral("projectsLabel"));
    label->setBuddy(m_list);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(m_list, 1, 0, 1, 2);
    layout->addWidget(cancelButton, 2, 0);
    layout->addWidget(m_okButton, 2, 1);
    setTabOrder(m_list, m_okButton);
    setTabOrder(m_okButton, cancelButton);

    // Adding items selects none of them, so "Ok" stays disabled until the user picks a row.
    m_list->addItems(listProjectNames(projectsFolder));

    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_okButton->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        if (!m_list->selectedItems().isEmpty())
            accept();
    });
    // Return on a name, or a double-click on it, opens it as "Ok" does.
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        // An activation that arrives once the dialog is hidden is dropped, so one choice is not
        // accepted twice.
        if (!index.isValid() || !isVisible())
            return;
        // chosenName() reads the selection, not this index, so the activated row has to be
        // selected before accept().
        m_list->setCurrentRow(index.row());
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    fitOnFirstShow(*this, QSize(260, 240));
}

QString LoadProjectDialog::chosenName() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void LoadProjectDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(*this);
}

LoadProjectDialog* chooseProject(QWidget* parent, const QString& projectsFolder,
                                 std::function<void(std::optional<QString>)> answer) {
    auto* dialog = new LoadProjectDialog(projectsFolder, parent);
    // The handler reads the list through the raw pointer, so it has to run while the dialog still
    // exists.
    openDialog(dialog, [dialog, answer = std::move(answer)](int result) {
        const QString name = dialog->chosenName();
        // Acceptance with an empty name counts as no choice, so the receiver does not get an empty
        // string as a project.
        answer(result == QDialog::Accepted && !name.isEmpty() ? std::optional(name) : std::nullopt);
    });
    return dialog;
}
