/*
 * Asks for a text, looks it up in the master list and opens a results window over the matches. The
 * master model is only read; the work group model is just handed on to the results window, which
 * does the copying. The window stays open between searches until its exit button is used.
 */
#include "SearchWindow.h"

#include "common/ui/Ask.h"

#include "common/ui/WindowFrame.h"

#include "newsgroups/MasterList.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/ui/ListWindowSupport.h"
#include "newsgroups/ui/SearchResultsWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SearchWindow::SearchWindow(const SortedTextModel& master, SortedTextModel& workGroups,
                           QWidget* parent)
    : QDialog(parent)
    , m_master(master)
    , m_workGroups(workGroups) {
    listwindow::makeSecondaryWindow(this, tr("Search Newsgroups"), QStringLiteral("Form9"));
    auto* frame = new QGroupBox(tr("Enter string to search newsgroups on"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_text1 = new QLineEdit(frame);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(frame->title());
    m_text1->setMinimumWidth(280);
    QPushButton* search = namedButton(tr("&Search"), QStringLiteral("Command1"), frame);
    QPushButton* exit = namedButton(tr("E&xit"), QStringLiteral("Command3"), frame);

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(m_text1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(search);
    buttons->addWidget(exit);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);

    // Enter in the box searches, as the button does.
    connect(m_text1, &QLineEdit::returnPressed, this, &SearchWindow::SearchMasterList);
    connect(search, &QPushButton::clicked, this, &SearchWindow::SearchMasterList);
    // Leaving by this button drops the last matches, so none remain in m_results after the window
    // has closed.
    connect(exit, &QPushButton::clicked, this, [this] {
        m_results.clear();
        accept();
    });
    fitOnFirstShow(*this);
    leaveOnEscape(*this, exit);
}

// QDialog calls this on Escape; the empty body keeps the window open.
void SearchWindow::reject() {}

void SearchWindow::SearchMasterList() {
    m_text1->setFocus();
    // The old matches go first, so an empty box ends the search with no results instead of those
    // of the search before.
    m_results.clear();
    if (m_text1->text().isEmpty())
        return;
    m_results = FindInMasterList(m_master.items(), m_text1->text());
    if (m_results.isEmpty()) {
        // No message tells of a search without a match: the emptied box is the sign, ready for the
        // next text. After a match the text stays.
        m_text1->clear();
        m_text1->setFocus();
    } else {
        openDialog(new SearchResultsWindow(m_results, m_workGroups, this));
    }
}
