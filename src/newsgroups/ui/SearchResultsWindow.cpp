/*
 * Shows the lines a search found in a sorted model of its own and copies the selected ones into
 * the work group model it was given by reference. A copy that had something selected closes the
 * window, even if the limit kept some names out; with nothing selected it stays open.
 */
#include "SearchResultsWindow.h"

#include "common/ui/Ask.h"

#include "common/ui/WindowFrame.h"

#include "newsgroups/GroupLine.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/WorkGroupCopy.h"
#include "newsgroups/ui/ListWindowSupport.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

SearchResultsWindow::SearchResultsWindow(const QStringList& results, SortedTextModel& workGroups,
                                         QWidget* parent)
    : QDialog(parent)
    , m_workGroups(workGroups) {
    listwindow::makeSecondaryWindow(this, tr("Search Results"), QStringLiteral("Form15"));
    m_results = new SortedTextModel(this);
    m_results->setItems(results);
    m_list1 = listwindow::sortedListBox(m_results, QStringLiteral("List1"), windowTitle(), this);
    QPushButton* copy = namedButton(tr("&Copy to work groups"), QStringLiteral("Command2"), this);
    QPushButton* cancel = namedButton(tr("C&ancel"), QStringLiteral("Command1"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list1, 1);
    layout->addLayout(buttons);

    connect(copy, &QPushButton::clicked, this, &SearchResultsWindow::CopyResultsToWorkGroups);
    // Cancel is tied to accept because reject() is overridden to do nothing and would leave the
    // window open.
    connect(cancel, &QPushButton::clicked, this, &QDialog::accept);
    fitOnFirstShow(*this, naturalSizeWith(*this, *m_list1, QSize(300, 320)));
    leaveOnEscape(*this, cancel);
}

void SearchResultsWindow::reject() {}

void SearchResultsWindow::CopyResultsToWorkGroups() {
    const QList<int> rows = listwindow::selectedRows(m_list1);
    if (rows.isEmpty()) {
        listwindow::tellNothingSelected(this);
        return;
    }
    // Every work group is compared exactly; a set does that without a walk per name.
    QSet<QString> present(m_workGroups.items().cbegin(), m_workGroups.items().cend());
    qsizetype notCopied = 0;
    for (int row : rows) {
        const QString name = GroupNameOf(m_results->items()[row]);
        // Names already present are passed over before the limit is looked at, so they never count
        // as not copied.
        if (name.isEmpty() || present.contains(name))
            continue;
        if (m_workGroups.size() >= WorkGroupLimit) {
            ++notCopied;
            continue;
        }
        m_workGroups.insertSorted(name);
        // The set was filled once before the loop and must follow each insertion, or two selected
        // lines with the same group name would both be added.
        present.insert(name);
    }
    // The parent carries the message, as this window closes on the next line.
    if (notCopied > 0)
        tell(parentWidget(), QMessageBox::Warning, windowTitle(), WorkGroupsFullText(notCopied));
    accept();
}
