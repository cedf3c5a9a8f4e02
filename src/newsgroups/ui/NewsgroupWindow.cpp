/*
 * Runs a dialog over two sorted models, a large master list and the shorter work groups filled
 * from it. Opening reads the master file in the background and locks the buttons until it is in. A
 * download reports through signals: batches are merged into the master model, and the end unlocks
 * the buttons. Two flags set before each start, m_refreshing and m_masterCleared, decide how
 * batches are merged and which fetch time is kept. Leaving stores the edits in the project, writes
 * the master file in the background and closes when that has ended.
 */
#include "NewsgroupWindow.h"

#include "common/ui/Ask.h"

#include "common/ui/WindowFrame.h"

#include "newsgroups/DownloadWorker.h"
#include "newsgroups/GroupLine.h"
#include "newsgroups/MasterList.h"
#include "newsgroups/SortedTextModel.h"
#include "newsgroups/WorkGroupCopy.h"
#include "newsgroups/ui/ListWindowSupport.h"
#include "newsgroups/ui/SearchWindow.h"
#include "nntp/NewsClient.h"
#include "nntp/ui/CertificateDialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Five characters let a bound reach 99999; the default upper bound of 10000 just fills its box.
constexpr int BoundBoxLength = 5;
constexpr std::int32_t DefaultMinimum = 1000;
constexpr std::int32_t DefaultMaximum = 10000;

} // namespace

NewsgroupWindow::NewsgroupWindow(Project& project, const ProgramState& state, HostCheck requireHost,
                                 QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_state(state)
    , m_requireHost(std::move(requireHost)) {
    // After this m_requireHost can be called without a test; calling an empty std::function would
    // throw. The fallback answers at once, within the call, while a check given by the caller may
    // answer later.
    if (!m_requireHost)
        m_requireHost = [this](std::function<void(bool)> then) {
            then(!m_project.Config.Host.isEmpty());
        };
    listwindow::makeSecondaryWindow(this, tr("Newsgroups"), QStringLiteral("Form8"));

    // The models come before buildControls, which hands them to the list views, and as children of
    // the window they are destroyed with it.
    m_master = new SortedTextModel(this);
    m_work = new SortedTextModel(this);
    // The download talks to the server on a thread of its own; the window only
    // shows what it reports.
    m_download = new DownloadWorker(this);
    // m_status is still null here. The lambda reads the member when the signal arrives, so
    // connecting before the label is built does no harm.
    connect(m_download, &DownloadWorker::statusChanged, this,
            [this](const QString& text) { m_status->setText(text); });
    // Taking the items out leaves the release of a long list to the worker, so the window does not
    // stall on it. The flag tells downloadEnded that the old fetch time no longer fits the list.
    // The inner lambda is mutable because it assigns to its own capture.
    connect(m_download, &DownloadWorker::masterListCleared, this, [this] {
        m_masterCleared = true;
        m_background.run([items = m_master->takeItems()]() mutable { items = {}; });
    });
    connect(m_download, &DownloadWorker::groupsArrived, this, &NewsgroupWindow::groupsArrived);
    connect(m_download, &DownloadWorker::finished, this, &NewsgroupWindow::downloadEnded);
    // Queued, so that the dialog opens from the event loop and not inside the code that emits the
    // signal.
    connect(
        m_download, &DownloadWorker::certificateRefused, this,
        [this](const CertificateProblem& problem) { showCertificateProblem(this, problem); },
        Qt::QueuedConnection);

    // OpenGroupWindow fills the boxes and locks the buttons that buildControls creates, so this
    // order must stay.
    buildControls();
    OpenGroupWindow();
}

NewsgroupWindow::~NewsgroupWindow() = default;

namespace {

QLabel* namedLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// The four build functions create the widgets behind the member pointers. Tab order, connections
// and the first size use those pointers and therefore come after them.
void NewsgroupWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildListArea(), 1);
    layout->addLayout(buildBoundsRow());
    layout->addLayout(buildCommandRow());
    layout->addLayout(buildStatusRow());
    setTabOrderOfControls();
    connectControls();
    fitOnFirstShow(*this, naturalSizeWith(*this, *m_list1, QSize(300, 320)));
    leaveOnEscape(*this, m_exitButton);
}

QLayout* NewsgroupWindow::buildListArea() {
    QLabel* label1 =
        namedLabel(tr("&Master list of all newsgroups"), QStringLiteral("Label1"), this);
    QLabel* label2 = namedLabel(tr("Wo&rk Groups (Used during message editing)"),
                                QStringLiteral("Label2"), this);
    m_list1 = listwindow::sortedListBox(m_master, QStringLiteral("List1"),
                                        tr("Master list of all newsgroups"), this);
    m_list2 = listwindow::sortedListBox(m_work, QStringLiteral("List2"),
                                        tr("Work Groups (Used during message editing)"), this);
    // The buddy gives the label's underlined letter its target: with the English texts, Alt+M
    // moves the focus to the master list and Alt+R to the work groups.
    label1->setBuddy(m_list1);
    label2->setBuddy(m_list2);

    m_deleteMaster = namedButton(tr("&Delete newsgroup(s)"), QStringLiteral("Command5"), this);
    m_searchButton = namedButton(tr("&Search"), QStringLiteral("Command6"), this);
    m_copyButton = namedButton(tr("&Copy to work groups"), QStringLiteral("Command4"), this);
    m_deleteAllWork = namedButton(tr("Delete &all work groups"), QStringLiteral("Command8"), this);
    m_deleteWork =
        namedButton(tr("Delete se&lected work groups"), QStringLiteral("Command7"), this);

    auto* lists = new QGridLayout;
    lists->addWidget(label1, 0, 0);
    lists->addWidget(label2, 0, 1);
    lists->addWidget(m_list1, 1, 0);
    lists->addWidget(m_list2, 1, 1);
    lists->setRowStretch(1, 1);
    // Two rows under each list keep the window narrow enough for small screens.
    auto* masterButtons = new QGridLayout;
    masterButtons->addWidget(m_deleteMaster, 0, 0);
    masterButtons->addWidget(m_searchButton, 0, 1);
    masterButtons->addWidget(m_copyButton, 1, 0, 1, 2);
    auto* workButtons = new QVBoxLayout;
    workButtons->addWidget(m_deleteAllWork);
    workButtons->addWidget(m_deleteWork);
    lists->addLayout(masterButtons, 2, 0);
    lists->addLayout(workButtons, 2, 1);
    return lists;
}

QLayout* NewsgroupWindow::buildBoundsRow() {
    QLabel* label3 =
        namedLabel(tr("&When getting newsgroups, get newsgroups that contain at least"),
                   QStringLiteral("Label3"), this);
    QLabel* label4 = namedLabel(tr("message(s) and &no more than"), QStringLiteral("Label4"), this);
    QLabel* label5 = namedLabel(tr("message(s)."), QStringLiteral("Label5"), this);
    m_text1 = new QLineEdit(QStringLiteral("0"), this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text2 = new QLineEdit(QStringLiteral("0"), this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    for (QLineEdit* box : {m_text1, m_text2}) {
        box->setMaxLength(BoundBoxLength);
        // The width is measured on six digits, one more than the box accepts, plus 12 pixels, so a
        // full bound stays readable in whatever font is set.
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    }
    label3->setWordWrap(true);
    label3->setBuddy(m_text1);
    label4->setBuddy(m_text2);
    m_text1->setAccessibleName(tr("When getting newsgroups, get newsgroups that contain at least"));
    m_text2->setAccessibleName(tr("message(s) and no more than"));

    auto* row = new QHBoxLayout;
    row->addWidget(label3);
    row->addWidget(m_text1);
    row->addWidget(label4);
    row->addWidget(m_text2);
    row->addWidget(label5);
    row->addStretch();
    return row;
}

QLayout* NewsgroupWindow::buildCommandRow() {
    m_getButton = namedButton(tr("&Get Newsgroups"), QStringLiteral("Command1"), this);
    m_newGroupsButton = namedButton(tr("Get N&ew Groups"), QStringLiteral("newGroupsButton"), this);
    m_stopButton = namedButton(tr("S&top"), QStringLiteral("Command3"), this);
    m_exitButton = namedButton(tr("E&xit"), QStringLiteral("Command2"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_getButton);
    row->addWidget(m_newGroupsButton);
    row->addWidget(m_stopButton);
    row->addStretch();
    row->addWidget(m_exitButton);
    return row;
}

QLayout* NewsgroupWindow::buildStatusRow() {
    QLabel* label7 = namedLabel(tr("Status:"), QStringLiteral("Label7"), this);
    m_status = namedLabel(QString(), QStringLiteral("status"), this);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_status->setAccessibleName(label7->text());
    m_status->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_status->setMinimumWidth(120);
    auto* row = new QHBoxLayout;
    row->addWidget(label7);
    row->addWidget(m_status, 1);
    return row;
}

// Each call puts its second widget right after its first, so the calls form one chain and their
// order counts. A new control needs the link between its neighbours split in two.
void NewsgroupWindow::setTabOrderOfControls() {
    setTabOrder(m_list1, m_deleteMaster);
    setTabOrder(m_deleteMaster, m_searchButton);
    setTabOrder(m_searchButton, m_copyButton);
    setTabOrder(m_copyButton, m_list2);
    setTabOrder(m_list2, m_deleteAllWork);
    setTabOrder(m_deleteAllWork, m_deleteWork);
    setTabOrder(m_deleteWork, m_text1);
    setTabOrder(m_text1, m_text2);
    setTabOrder(m_text2, m_getButton);
    setTabOrder(m_getButton, m_newGroupsButton);
    setTabOrder(m_newGroupsButton, m_stopButton);
    setTabOrder(m_stopButton, m_exitButton);
}

void NewsgroupWindow::connectControls() {
    // The bounds are checked against each other when a download starts: checked at
    // every keystroke, a box would clamp the other before a number was typed whole.
    connect(m_text1, &QLineEdit::textChanged, this, &NewsgroupWindow::passBoundsOn);
    connect(m_text2, &QLineEdit::textChanged, this, &NewsgroupWindow::passBoundsOn);
    connect(m_getButton, &QPushButton::clicked, this, &NewsgroupWindow::DownloadNewsgroups);
    connect(m_newGroupsButton, &QPushButton::clicked, this, &NewsgroupWindow::getNewGroups);
    connect(m_stopButton, &QPushButton::clicked, m_download, &DownloadWorker::stop);
    connect(m_exitButton, &QPushButton::clicked, this, &NewsgroupWindow::LeaveGroupWindow);
    connect(m_copyButton, &QPushButton::clicked, this, &NewsgroupWindow::CopyToWorkGroups);
    connect(m_deleteMaster, &QPushButton::clicked, this,
            [this] { deleteSelected(m_list1, *m_master); });
    connect(m_deleteWork, &QPushButton::clicked, this,
            [this] { deleteSelected(m_list2, *m_work); });
    connect(m_deleteAllWork, &QPushButton::clicked, m_work, &SortedTextModel::clear);
    connect(m_searchButton, &QPushButton::clicked, this, &NewsgroupWindow::openSearch);
}

void NewsgroupWindow::OpenGroupWindow() {
    DownloadFilter& filter = m_project.DownloadFilter;
    // One bound of 0 is enough to replace both: a stored 0 and 5000 become 1000 and 10000, not
    // 1000 and 5000. As filter is a reference, the defaults go straight into the project.
    if (filter.Minimum == 0 || filter.Maximum == 0) {
        filter.Minimum = DefaultMinimum;
        filter.Maximum = DefaultMaximum;
    }
    // Both calls set off passBoundsOn, which does nothing here as no download is running yet.
    m_text2->setText(QString::number(filter.Maximum));
    m_text1->setText(QString::number(filter.Minimum));

    m_work->setItems(m_project.WorkGroups);

    // A master list of a hundred thousand groups takes a while to read and sort: it
    // happens on a worker thread, while the window shows and the buttons wait.
    EnableAllGroupButtons(false);
    const QString path = m_state.dataFile(MasterListFileName);
    struct Read {
        SortedTextModel::SortedItems sorted;
        QDateTime lastFetch;
    };
    // The first function runs on the worker thread and captures only a copy of the path, so it
    // touches no member of the window. Sorting is done there too, and the second function merely
    // takes over the finished list. The signal goes out last, when list, fetch time and buttons
    // are all in their final state.
    m_background.run(
        [path] {
            MasterListFile file = readMasterListFile(path);
            return Read{SortedTextModel::sortedItems(std::move(file.items)), file.lastFetch};
        },
        [this](Read read) {
            m_master->setSortedItems(std::move(read.sorted));
            m_lastFetch = read.lastFetch;
            m_masterReady = true;
            EnableAllGroupButtons(true);
            emit masterListReady();
        });
}

// The bounds are stored as they stand in the boxes, without the order test that a download makes.
// If either is stored as 0, the next OpenGroupWindow puts both defaults back.
void NewsgroupWindow::storeBoundsAndWorkGroups() {
    m_project.DownloadFilter.Minimum = wholeNumberValue(m_text1->text());
    m_project.DownloadFilter.Maximum = wholeNumberValue(m_text2->text());
    m_project.WorkGroups = m_work->items();
}

// Until the file has been read the master model is still unfilled, and LeaveGroupWindow would
// write that over the file on the disk. In that case only the project's part is stored and the
// window closes at once.
void NewsgroupWindow::keepEditsAndClose() {
    m_download->stop();
    if (m_masterReady)
        return LeaveGroupWindow();
    storeBoundsAndWorkGroups();
    m_leaving = true;
    accept();
}

void NewsgroupWindow::LeaveGroupWindow() {
    // The bounds and the work groups are stored first, so a failed write loses neither.
    storeBoundsAndWorkGroups();

    // The file is written on a worker thread; the window closes when it is done.
    EnableAllGroupButtons(false);
    const QString path = m_state.dataFile(MasterListFileName);
    // The captured list and time are copies, so the worker never reads the model itself;
    // QStringList shares its data, which keeps the copy cheap.
    m_background.run([path, items = m_master->items(),
                      lastFetch = m_lastFetch] { return writeMasterList(path, items, lastFetch); },
                     [this](const SafeWriteResult& written) {
                         // A failed write does not keep the window open. The message belongs to
                         // the parent window because this one closes right after it.
                         if (!written.ok)
                             tell(parentWidget(), QMessageBox::Warning, windowTitle(),
                                  tr("The master list could not be saved to %1: %2")
                                      .arg(MasterListFileName, written.error));
                         m_leaving = true;
                         accept();
                     });
}

void NewsgroupWindow::reject() {}

void NewsgroupWindow::closeEvent(QCloseEvent* event) {
    // m_leaving is set just before accept() and nowhere else. Until then a close request, say from
    // the window manager, is ignored and the window stays.
    if (m_leaving)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void NewsgroupWindow::SetGroupStatus(const QString& text) {
    m_status->setText(text);
}

// The lock for a running download. Stop and "Delete all work groups" are left out, so both can
// still be used meanwhile; EnableAllGroupButtons covers these two as well, for opening, copying
// and leaving.
void NewsgroupWindow::EnableGroupButtons(bool enabled) {
    for (QPushButton* b : {m_getButton, m_newGroupsButton, m_exitButton, m_deleteMaster,
                           m_copyButton, m_deleteWork, m_searchButton})
        b->setEnabled(enabled);
}

void NewsgroupWindow::EnableAllGroupButtons(bool enabled) {
    for (QPushButton* b :
         {m_getButton, m_newGroupsButton, m_exitButton, m_stopButton, m_deleteMaster, m_copyButton,
          m_deleteWork, m_searchButton, m_deleteAllWork})
        b->setEnabled(enabled);
}

namespace {

DownloadBounds boundsOf(const QLineEdit* lower, const QLineEdit* upper) {
    return {wholeNumberValue(lower->text()), wholeNumberValue(upper->text())};
}

} // namespace

void NewsgroupWindow::passBoundsOn() {
    // Bounds changed during a download apply from the line handler's next run on,
    // once they are in order again.
    const DownloadBounds bounds = boundsOf(m_text1, m_text2);
    // Bounds that are out of order for a moment are not passed on, and the download keeps its last
    // pair. With a lower bound of 1000, typing 5000 as the upper one passes through 5, 50 and 500
    // before the pair is in order.
    if (m_download && m_download->isRunning() && boundsInOrder(bounds))
        m_download->setBounds(bounds);
}

std::optional<DownloadBounds> NewsgroupWindow::boundsForDownload() {
    const DownloadBounds bounds = boundsOf(m_text1, m_text2);
    if (boundsInOrder(bounds))
        return bounds;
    // The focus moves in a callback that may run when the window is already gone; the QPointer is
    // null by then and the step is skipped.
    tell(this, QMessageBox::Warning, windowTitle(), BoundsOutOfOrderText(bounds),
         [box = QPointer(m_text1)] {
             if (box)
                 box->setFocus();
         })
        ->setObjectName(QStringLiteral("boundsOutOfOrder"));
    return std::nullopt;
}

// The bounds are tested here but read again once the host check has answered, since the boxes can
// be edited in between. A host that is not set is passed to the worker as false instead of ending
// here, because the buttons locked below are unlocked in downloadEnded.
void NewsgroupWindow::DownloadNewsgroups() {
    if (!boundsForDownload())
        return;
    EnableGroupButtons(false);
    m_refreshing = false;
    m_masterCleared = false;
    m_requireHost([window = QPointer(this)](bool hostSet) {
        if (window)
            window->m_download->start(window->m_project.Config, hostSet,
                                      boundsOf(window->m_text1, window->m_text2));
    });
}

void NewsgroupWindow::getNewGroups() {
    // Without the time of the last fetch there is no telling which groups are new.
    if (!m_lastFetch.isValid()) {
        SetGroupStatus(FullDownloadFirstText());
        return;
    }
    if (!boundsForDownload())
        return;
    EnableGroupButtons(false);
    m_refreshing = true;
    m_masterCleared = false;
    // Counts the groups added over all batches of this refresh, for the status text at its end.
    m_refreshAdded = 0;
    m_requireHost([window = QPointer(this), since = m_lastFetch](bool hostSet) {
        if (window)
            window->m_download->startRefresh(window->m_project.Config, hostSet,
                                             boundsOf(window->m_text1, window->m_text2), since);
    });
}

void NewsgroupWindow::groupsArrived(SortedTextModel::SortedItems items) {
    // A full download merges its batches without looking for groups already listed.
    if (!m_refreshing) {
        m_master->mergeSorted(std::move(items));
        return;
    }
    // A refresh brings groups the list may hold already (listed since, or asked for
    // with a margin): each group is listed once.
    SortedTextModel::SortedItems fresh = unlistedGroups(*m_master, std::move(items));
    // The size is read before the move, after which fresh can no longer be relied on. A batch of
    // 10 groups with 7 already listed adds 3 to the count.
    m_refreshAdded += fresh.items.size();
    m_master->mergeSorted(std::move(fresh));
}

// Decides which fetch time the master list carries from now on. A full download that ends before
// the list was cleared leaves the old list and its old time together. One cut short after the
// clearing leaves a partial list with an invalid time, so getNewGroups then asks for a full
// download first.
void NewsgroupWindow::downloadEnded(const DownloadEnd& end) {
    if (end.newGroupsOnly) {
        if (end.outcome == DownloadOutcome::Done)
            SetGroupStatus(NewGroupsAddedText(m_refreshAdded));
        // A refresh cut short leaves the time as it was: the next one asks again
        // from there, and what this one added is not added twice.
        if (end.complete && end.serverTime.isValid())
            m_lastFetch = end.serverTime;
    } else if (m_masterCleared) {
        // The list was emptied: its time is that of this download, when it came whole.
        m_lastFetch = end.complete ? end.serverTime : QDateTime();
    }
    m_refreshing = false;
    EnableGroupButtons(true);
}

void NewsgroupWindow::CopyToWorkGroups() {
    const QList<int> rows = listwindow::selectedRows(m_list1);
    if (rows.isEmpty()) {
        listwindow::tellNothingSelected(this);
        return;
    }
    EnableAllGroupButtons(false);
    const QStringList& master = m_master->items();
    qsizetype notCopied = 0;
    // selectedRows holds no repeats, so equal counts mean that every row is selected. The whole
    // list is then added in one step, which spares a walk through the work groups and a sorted
    // insertion for each name.
    if (!master.isEmpty() && rows.size() == master.size()) {
        SetGroupStatus(QStringLiteral("Copying all newsgroups to work groups...please wait"));
        WorkGroupsAdded added = addAllToWorkGroups(m_work->items(), master);
        notCopied = added.notCopied;
        m_work->setItems(std::move(added.names));
    } else {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString name = GroupNameOf(master[rows[i]]);
            // The test reads the model as it grows, so two selected lines with the same group name
            // add it once. It also comes before the test for room: with one place left, a name
            // already present and two new ones, the first is skipped, the second inserted and only
            // the third counted as not copied.
            if (name.isEmpty() || isDuplicateByWalk(m_work->items(), name))
                continue;
            if (m_work->size() >= WorkGroupLimit) {
                ++notCopied;
                continue;
            }
            m_work->insertSorted(name);
        }
    }
    SetGroupStatus(QStringLiteral("Done!"));
    EnableAllGroupButtons(true);
    if (notCopied > 0)
        tellWorkGroupsFull(notCopied);
}

void NewsgroupWindow::tellWorkGroupsFull(qsizetype notCopied) {
    tell(this, QMessageBox::Warning, windowTitle(), WorkGroupsFullText(notCopied));
}

// All rows are collected before the model changes, so the numbers still fit when removeRowList
// gets them.
void NewsgroupWindow::deleteSelected(QListView* list, SortedTextModel& model) {
    model.removeRowList(listwindow::selectedRows(list));
}

// The search gets the window's own models, not copies: what is copied from its results shows up in
// the work group list here at once.
void NewsgroupWindow::openSearch() {
    openDialog(new SearchWindow(*m_master, *m_work, this));
}
