/*
 * Shows the post record in a table that fills page by page, with filters above and actions on the
 * chosen row below. A change of filter goes through refresh(), which empties the model and asks it
 * for rows; the model's pageWanted signal leads to readPage(), whose result showPage() appends.
 * Choosing a row starts a separate check that decides whether "Resume" is offered. The window
 * itself neither resumes nor cancels a post: it emits signals and leaves the work to whoever is
 * connected.
 */
#include "HistoryWindow.h"

#include "common/ui/Ask.h"
#include "common/ui/DayNameText.h"
#include "common/ui/WindowFrame.h"
#include "posting/PostingRun.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The project is kept as a reference, so it must outlive the window.
HistoryWindow::HistoryWindow(const ProgramState& state, const Project& project, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_recordPath(PostRecord::pathIn(state.DataDirectory))
    , m_dayNames(DayNameTexts())
    , m_model(new PostHistoryModel(m_dayNames, this))
    , m_projectFilter(new QComboBox(this))
    , m_dayFilter(new QComboBox(this))
    , m_table(new QTableView(this))
    , m_resume(namedButton(tr("&Resume"), QStringLiteral("resumeButton"), this))
    , m_cancel(namedButton(tr("&Cancel Article"), QStringLiteral("cancelArticleButton"), this)) {
    // With one thread the reads run in the order they were started, which the end of this
    // constructor relies on: the first page opens the record before the projects are read.
    m_reader.setMaxThreadCount(1);
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(tr("Post History"));
    makeSecondaryWindow(this);

    m_projectFilter->setObjectName(QStringLiteral("projectFilter"));
    m_dayFilter->setObjectName(QStringLiteral("dayFilter"));
    m_table->setObjectName(QStringLiteral("historyTable"));

    // The current project is chosen first, even before it has posted anything; the
    // others come from the record.
    m_projectFilter->addItem(tr("All projects"), QString());
    if (!project.Name.isEmpty())
        m_projectFilter->addItem(project.Name, project.Name);
    // The last item is the current project, at position 1, or "All projects" at 0 when the project
    // has no name.
    m_projectFilter->setCurrentIndex(m_projectFilter->count() - 1);
    // The filter takes each item's data, not its position: "All days" at position 0 carries -1,
    // and the first day at position 1 carries 0.
    m_dayFilter->addItem(tr("All days"), -1);
    for (int day = 0; day < m_dayNames.size(); ++day)
        m_dayFilter->addItem(m_dayNames.at(day), day);
    m_dayFilter->addItem(tr("Files"), FileDay);

    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the next control instead of from cell to cell.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);

    auto* projectLabel = new QLabel(tr("&Project:"), this);
    projectLabel->setBuddy(m_projectFilter);
    auto* dayLabel = new QLabel(tr("&Day:"), this);
    dayLabel->setBuddy(m_dayFilter);
    auto* filters = new QHBoxLayout;
    filters->addWidget(projectLabel);
    filters->addWidget(m_projectFilter, 1);
    filters->addWidget(dayLabel);
    filters->addWidget(m_dayFilter);

    QPushButton* details = namedButton(tr("De&tails"), QStringLiteral("detailsButton"), this);
    QPushButton* exit = namedButton(tr("E&xit"), QStringLiteral("exitButton"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_resume);
    buttons->addWidget(details);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    fitOnFirstShow(*this, QSize(900, 480));
    leaveOnEscape(*this, exit);

    // Connected only now, after the filters were filled, so that filling them starts no reads of
    // its own; the refresh() below starts the first.
    connect(m_model, &PostHistoryModel::pageWanted, this, &HistoryWindow::readPage);
    connect(m_projectFilter, &QComboBox::currentIndexChanged, this, &HistoryWindow::refresh);
    connect(m_dayFilter, &QComboBox::currentIndexChanged, this, &HistoryWindow::refresh);
    connect(m_table, &QTableView::doubleClicked, this, &HistoryWindow::showDetails);
    connect(details, &QPushButton::clicked, this, [this] { showDetails(m_table->currentIndex()); });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_resume, &QPushButton::clicked, this, [this] {
        if (const QModelIndex index = m_table->currentIndex(); index.isValid())
            emit resumeRequested(m_model->row(index.row()).day);
    });
    connect(m_cancel, &QPushButton::clicked, this, &HistoryWindow::askToCancel);
    // The selection model comes into being with setModel(), so this connection must follow it; a
    // later setModel() would need it made anew.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryWindow::updateResume);

    // The first read opens the record, and brings one of an earlier version up to
    // date; the projects follow it on the same thread.
    refresh();
    m_projectsRead.start([path = m_recordPath] { return readRecordProjects(path); },
                         [this](const QStringList& projects) { showProjects(projects); });
}

// The reads not begun are cancelled, those under way waited for (RecordRead).
HistoryWindow::~HistoryWindow() = default;

// The order matters: the new filter is in place and the old page dropped before the model is
// emptied and asked for rows, so rows of two filters never mix in the table.
void HistoryWindow::refresh() {
    m_filter =
        PostFilter{m_projectFilter->currentData().toString(), m_dayFilter->currentData().toInt()};
    m_pageRead.drop(); // a page of the filters before
    m_model->clear();
    // Stays off until the first page selects a row and updateResume() has its answer; a filter
    // that matches nothing leaves it off.
    m_resume->setEnabled(false);
    m_model->fetchMore({});
}

// The reading lambda takes copies and not the window, because it runs on the reader's thread while
// the filters may change here. The position to read on from is taken from the model at the moment
// of the call.
void HistoryWindow::readPage() {
    m_pageRead.start(
        [path = m_recordPath, filter = m_filter, after = m_model->nextPageAfter()] {
            return readHistoryPage(path, filter, after, PostHistoryModel::PageSize);
        },
        [this](const HistoryPage& page) { showPage(page); });
}

void HistoryWindow::showPage(const HistoryPage& page) {
    // Must be asked before the rows are added, as afterwards the first page looks like any other.
    // Only that page selects the top row and fits the columns; doing so again would pull the user
    // away from the row they had reached.
    const bool first = m_model->rowCount() == 0;
    m_model->appendPage(page.rows, page.complete);
    if (first && m_model->rowCount() > 0) {
        m_table->setCurrentIndex(m_model->index(0, 0));
        m_table->resizeColumnsToContents();
    }
    emit pageShown();
}

void HistoryWindow::showProjects(QStringList projects) {
    // Read before the list is cleared, which would lose it.
    const QString chosen = m_projectFilter->currentData().toString();
    if (!m_project.Name.isEmpty() && !projects.contains(m_project.Name))
        projects.append(m_project.Name);
    projects.sort(Qt::CaseInsensitive);
    // The list changes under the choice, which stays.
    const QSignalBlocker quiet(m_projectFilter);
    // Without the blocker above, each change of the current item here would run refresh() and drop
    // the page being read.
    m_projectFilter->clear();
    m_projectFilter->addItem(tr("All projects"), QString());
    for (const QString& name : std::as_const(projects))
        m_projectFilter->addItem(name, name);
    // findData() gives -1 for a name that is not in the list, and max() turns that into 0, "All
    // projects".
    m_projectFilter->setCurrentIndex(std::max(0, m_projectFilter->findData(chosen)));
}

// Runs on each change of the current row. "Cancel Article" is decided at once from the row itself,
// while "Resume" needs a read of the record, so it is turned off first and comes back only with
// the answer.
void HistoryWindow::updateResume() {
    m_resume->setEnabled(false);
    const QModelIndex index = m_table->currentIndex();
    // Only an article the server took can be withdrawn, through the project's server.
    m_cancel->setEnabled(index.isValid() &&
                         m_model->row(index.row()).outcome == PostOutcome::Accepted &&
                         m_model->row(index.row()).project == m_project.Name);
    if (!index.isValid() || m_model->row(index.row()).project != m_project.Name) {
        // An answer still on its way for the row before must not turn the button on for this one.
        m_resumeRead.drop();
        // Rows that need no read report too, so a listener gets an answer for them as well.
        emit resumeChecked(false);
        return;
    }
    const int day = m_model->row(index.row()).day;
    // The project is copied whole into the lambda, so the reader's thread does not touch the one
    // the window refers to.
    m_resumeRead.start([path = m_recordPath, project = m_project,
                        day] { return hasUnfinishedBatch(project, day, path); },
                       [this](bool unfinished) {
                           m_resume->setEnabled(unfinished);
                           emit resumeChecked(unfinished);
                       });
}

void HistoryWindow::askToCancel() {
    const QModelIndex index = m_table->currentIndex();
    if (!index.isValid())
        return;
    // A copy, because the question does not wait: the answer is for the article that was named in
    // it, even if the table has been read again or another row chosen meanwhile.
    const PostRow row = m_model->row(index.row());
    // All three values go in with one arg() call, which fills the markers in a single pass. A
    // subject that itself contains "%2" stays as it is, where chained calls would fill it in.
    ask(this, QMessageBox::Question, tr("Cancel Article"),
        tr("Withdraw \"%1\" (%2) from the server?\n\nA cancel with this article's "
           "Cancel-Key goes to %3; readers who already have the article may keep "
           "it.")
            .arg(row.subject, row.postedId(), m_project.Config.Host),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
        [this, row](QMessageBox::StandardButton answer) {
            if (answer == QMessageBox::Yes)
                emit cancelRequested(row);
        })
        ->setObjectName(QStringLiteral("cancelArticleQuestion"));
}

// Serves both the double-click and the button, whose current index may be invalid when the table
// is empty. The row is read again by its id, so the table need not hold the whole article.
void HistoryWindow::showDetails(const QModelIndex& index) {
    if (!index.isValid())
        return;
    m_detailsRead.start(
        [path = m_recordPath, id = m_model->row(index.row()).id] { return readPostRow(path, id); },
        [this](const std::optional<PostRow>& row) {
            // A row no longer found in the record opens no box.
            if (!row)
                return;
            QMessageBox* box =
                tell(this, QMessageBox::Information, tr("Post"), postRowDetails(*row, m_dayNames));
            box->setObjectName(QStringLiteral("postDetails"));
            box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        });
}
