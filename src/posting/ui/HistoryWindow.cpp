#include "HistoryWindow.h"

#include "common/ui/Ask.h"
#include "common/ui/WindowFrame.h"
#include "posting/PostingRun.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

HistoryWindow::HistoryWindow(const ProgramState& state, const Project& project, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_recordPath(PostRecord::pathIn(state.DataDirectory))
    , m_dayNames(state.DayNames)
    , m_model(new PostHistoryModel(state.DayNames, this))
    , m_projectFilter(new QComboBox(this))
    , m_dayFilter(new QComboBox(this))
    , m_table(new QTableView(this))
    , m_resume(namedButton(QStringLiteral("&Resume"), QStringLiteral("resumeButton"), this))
    , m_cancel(namedButton(QStringLiteral("&Cancel Article"), QStringLiteral("cancelArticleButton"),
                           this)) {
    const QString& currentProject = project.Name;
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("Post History"));
    makeSecondaryWindow(this);

    m_projectFilter->setObjectName(QStringLiteral("projectFilter"));
    m_dayFilter->setObjectName(QStringLiteral("dayFilter"));
    m_table->setObjectName(QStringLiteral("historyTable"));

    // The projects come from the record; the current one first chosen even before
    // it has posted anything.
    QStringList projects;
    if (QFileInfo::exists(m_recordPath)) {
        PostRecord record(m_recordPath);
        if (record.isOpen())
            projects = record.projects();
    }
    if (!currentProject.isEmpty() && !projects.contains(currentProject))
        projects.append(currentProject);
    projects.sort(Qt::CaseInsensitive);
    m_projectFilter->addItem(QStringLiteral("All projects"), QString());
    for (const QString& name : std::as_const(projects))
        m_projectFilter->addItem(name, name);
    m_projectFilter->setCurrentIndex(std::max(0, m_projectFilter->findData(currentProject)));
    m_dayFilter->addItem(QStringLiteral("All days"), -1);
    for (int day = 0; day < m_dayNames.size(); ++day)
        m_dayFilter->addItem(m_dayNames.at(day), day);

    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);

    auto* projectLabel = new QLabel(QStringLiteral("&Project:"), this);
    projectLabel->setBuddy(m_projectFilter);
    auto* dayLabel = new QLabel(QStringLiteral("&Day:"), this);
    dayLabel->setBuddy(m_dayFilter);
    auto* filters = new QHBoxLayout;
    filters->addWidget(projectLabel);
    filters->addWidget(m_projectFilter, 1);
    filters->addWidget(dayLabel);
    filters->addWidget(m_dayFilter);

    QPushButton* details =
        namedButton(QStringLiteral("De&tails"), QStringLiteral("detailsButton"), this);
    QPushButton* exit = namedButton(QStringLiteral("E&xit"), QStringLiteral("exitButton"), this);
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
    refresh();
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryWindow::updateResume);
    updateResume();
}

void HistoryWindow::updateResume() {
    bool unfinished = false;
    if (const QModelIndex index = m_table->currentIndex(); index.isValid()) {
        const PostRow& row = m_model->row(index.row());
        PostRecord record(m_recordPath);
        unfinished = row.project == m_project.Name && record.isOpen() &&
                     hasUnfinishedBatch(m_project, row.day, record);
    }
    m_resume->setEnabled(unfinished);
    const QModelIndex index = m_table->currentIndex();
    m_cancel->setEnabled(index.isValid() &&
                         m_model->row(index.row()).outcome == PostOutcome::Accepted &&
                         m_model->row(index.row()).project == m_project.Name);
}

void HistoryWindow::askToCancel() {
    const QModelIndex index = m_table->currentIndex();
    if (!index.isValid())
        return;
    const PostRow row = m_model->row(index.row());
    ask(this, QMessageBox::Question, QStringLiteral("Cancel Article"),
        QStringLiteral("Withdraw \"%1\" (%2) from the server?\n\nA cancel with this article's "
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

void HistoryWindow::refresh() {
    QList<PostRow> rows;
    if (QFileInfo::exists(m_recordPath)) {
        PostRecord record(m_recordPath);
        if (record.isOpen())
            rows = record.posts(PostFilter{m_projectFilter->currentData().toString(),
                                           m_dayFilter->currentData().toInt()});
    }
    m_model->setRows(std::move(rows));
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, 0));
    m_table->resizeColumnsToContents();
    updateResume();
}

void HistoryWindow::showDetails(const QModelIndex& index) {
    if (!index.isValid())
        return;
    QMessageBox* box = tell(this, QMessageBox::Information, QStringLiteral("Post"),
                            postRowDetails(m_model->row(index.row()), m_dayNames));
    box->setObjectName(QStringLiteral("postDetails"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}
