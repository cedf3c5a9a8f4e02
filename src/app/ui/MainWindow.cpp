/*
 * Builds the main window and passes its commands on to the objects that do the work. Project
 * commands go to m_life, which reports back through this window's questions, progress texts and
 * setProjectWork. Posting commands fill a PostingRequest, may first check the record of earlier
 * posts, and end in runPosting. setWork is the shared switch that closes off input while a load,
 * save, paste or posting runs. The tabs can hold edits that the project lacks, so storeEdits has
 * to come before the project is read for posting, printing or scheduling.
 */
#include "MainWindow.h"

#include "app/ui/ButtonFlow.h"
#include "app/ui/CapsLockState.h"
#include "app/ui/SplashWindow.h"
#include "common/ui/Ask.h"
#include "common/ui/KeepsEdits.h"
#include "common/ui/WindowFrame.h"
#include "editor/BodyText.h"
#include "editor/ui/DayTab.h"
#include "extras/ui/HelpAbout.h"
#include "extras/ui/PrintDialog.h"
#include "extras/ui/UuePaste.h"
#include "extras/ui/YencPaste.h"
#include "newsgroups/ui/NewsgroupWindow.h"
#include "posting/ui/BulkPostConfirm.h"
#include "posting/ui/HistoryWindow.h"
#include "posting/ui/PostFileWindow.h"
#include "posting/ui/PostingWindow.h"
#include "posting/ui/ScheduleWindow.h"
#include "project/DataFolder.h"
#include "project/ProjectFile.h"
#include "project/ui/LoadProjectDialog.h"
#include "project/ui/ProjectNameDialog.h"
#include "settings/ui/ConfigWindow.h"
#include "settings/ui/LogWindow.h"
#include "settings/ui/NotepadWindow.h"
#include "settings/ui/UserListWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSessionManager>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The macro only marks the texts for translation; tr() looks them up when the tabs are built,
// after main has installed the translations. The position is the day index, so Monday is 0 and
// Sunday is 6.
const char* const TabCaptions[DayCount] = {
    QT_TRANSLATE_NOOP("MainWindow", "Mon"), QT_TRANSLATE_NOOP("MainWindow", "Tue"),
    QT_TRANSLATE_NOOP("MainWindow", "Wed"), QT_TRANSLATE_NOOP("MainWindow", "Thu"),
    QT_TRANSLATE_NOOP("MainWindow", "Fri"), QT_TRANSLATE_NOOP("MainWindow", "Sat"),
    QT_TRANSLATE_NOOP("MainWindow", "Sun")};

// One toolbar entry: the object name, by which the button can be found, and the untranslated
// caption. Entries are paired by position with the handlers in buildToolbar, so inserting or
// moving one here needs the same change there.
struct ToolbarButton {
    const char* name;
    const char* caption;
};
// The mnemonics differ from those of the menus and of the day tab's controls.
// "Paste yEnc" sits beside "Paste UUE", its older sibling.
constexpr int ToolbarCount = 11;
const ToolbarButton ToolbarButtons[ToolbarCount] = {
    {"Command3", QT_TRANSLATE_NOOP("MainWindow", "Conf&ig")},
    {"Command11", QT_TRANSLATE_NOOP("MainWindow", "N&ewsgroups")},
    {"Command12", QT_TRANSLATE_NOOP("MainWindow", "Organi&zations")},
    {"Command13", QT_TRANSLATE_NOOP("MainWindow", "&Addresses")},
    {"Command14", QT_TRANSLATE_NOOP("MainWindow", "N&otes")},
    {"Command15", QT_TRANSLATE_NOOP("MainWindow", "Lo&g")},
    {"Command16", QT_TRANSLATE_NOOP("MainWindow", "Paste &UUE")},
    {"pasteYencButton", QT_TRANSLATE_NOOP("MainWindow", "Paste &yEnc")},
    {"Command17", QT_TRANSLATE_NOOP("MainWindow", "Bul&k Post")},
    {"Command18", QT_TRANSLATE_NOOP("MainWindow", "P&rint")},
    {"Command19", QT_TRANSLATE_NOOP("MainWindow", "He&lp")},
};

} // namespace

MainWindow::MainWindow(Project& project, ProgramState& state, QWidget* parent)
    : QMainWindow(parent)
    , m_project(project)
    , m_state(state)
    , m_life(project, state, *this) {
    setObjectName(QStringLiteral("Form1"));
    // Qt replaces [*] with its mark for unsaved changes when setWindowModified is true. Each title
    // set later, in ShowProjectName, has to keep the placeholder.
    setWindowTitle(QStringLiteral("Tarnwell[*]"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    buildMenus();

    // Created without a parent; the central widget's layout takes it over below, and addTab does
    // the same for each day tab. The raw pointers in m_days therefore stay usable as long as the
    // tab widget lives.
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setAccessibleName(tr("Days of the week"));
    for (int day = 0; day < DayCount; ++day) {
        m_days[day] = new DayTab(m_project, m_state, day);
        m_tabs->addTab(m_days[day], tr(TabCaptions[day]));
        connect(m_days[day], &DayTab::postMessageRequested, this, &MainWindow::postMessage);
        connect(m_days[day], &DayTab::postBatchRequested, this, &MainWindow::postBatch);
    }
    // Connected after the tabs are added, because adding the first one already changes the current
    // index. tabSwitched would then run with days and toolbar buttons that do not exist yet.
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::tabSwitched);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setAccessibleName(tr("Progress"));
    m_progress->setTextVisible(false);
    m_progress->hide();

    m_stopPaste = namedButton(tr("Stop"), QStringLiteral("uueStopButton"), this);
    m_stopPaste->setAccessibleName(tr("Stop the paste"));
    m_stopPaste->hide();
    // Both kinds of paste share one progress bar, one Stop button and one callback. The callback
    // moves the window into Work::Pasting and back to idle, which is what keeps two pastes from
    // being started over each other by hand.
    const PasteControls pasteControls{this, m_progress, m_stopPaste, [this](bool on) {
                                          setWork(on ? Work::Pasting : Work::Idle);
                                      }};
    m_paste = new UuePaste(pasteControls, this);
    // Its warning about a large file offers Post File in place of the paste.
    m_yencPaste = new YencPaste(pasteControls, this);
    m_yencPaste->setPostFileHandler([this](const QString& path) { openPostFile(path); });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildToolbar());
    layout->addWidget(m_tabs, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_stopPaste);
    layout->addLayout(progressRow);
    setCentralWidget(central);

    buildStatusBar();

    // Set up here but not started: the first tick selects today's tab, so finishStartUp starts it
    // once the project's start-up is over.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::UpdateDayButtons);

    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitSession);
    connect(&m_life, &ProjectLife::startUpFinished, this, &MainWindow::finishStartUp);
    connect(&m_life, &ProjectLife::ended, this, &MainWindow::endProgram);

    // The natural size keeps room for the progress bar.
    m_progress->show();
    // A layout gives no space to hidden widgets, so both are shown while sizeHint is read and then
    // hidden again. Without this the window would be sized too small for the moment a paste shows
    // them.
    m_stopPaste->show();
    const QSize natural = sizeHint();
    m_progress->hide();
    m_stopPaste->hide();
    fitOnFirstShow(*this, natural);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    // Adds one menu entry and connects it to a slot of this window. Entries of the menu named
    // "file" are also collected in m_fileActions, which setWork disables one by one. The menu's
    // object name must therefore be set before its first entry is added.
    auto addAction = [this](QMenu* menu, const QString& caption, const char* name,
                            const QKeySequence& shortcut, void (MainWindow::*slot)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        if (menu->objectName() == QLatin1String("file"))
            m_fileActions.append(action);
        return action;
    };

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("file"));
    // "…" marks the items that ask for something before they act.
    addAction(file, tr("&New Project"), "newproject", QKeySequence(Qt::CTRL | Qt::Key_N),
              &MainWindow::newProject);
    addAction(file, tr("&Open Project…"), "openproject", QKeySequence(Qt::CTRL | Qt::Key_O),
              &MainWindow::openProject);
    file->addSeparator();
    addAction(file, tr("&Save Project"), "saveproject", QKeySequence(Qt::CTRL | Qt::Key_S),
              &MainWindow::saveProject);
    addAction(file, tr("Save Project &As…"), "saveprojectas",
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &MainWindow::saveProjectAs);
    file->addSeparator();
    addAction(file, tr("Post &History"), "posthistory", {}, &MainWindow::openHistory);
    addAction(file, tr("S&chedule…"), "schedule", {}, &MainWindow::openSchedule);
    m_resumeAction =
        addAction(file, tr("&Resume Batch"), "resumebatch", {}, &MainWindow::resumeActiveBatch);
    addAction(file, tr("Post &File…"), "postfile", {}, &MainWindow::postFile);
    // setWork enables every File entry when work ends, Resume Batch included, whether or not there
    // is a batch to resume. Checking again each time the menu opens corrects that.
    connect(file, &QMenu::aboutToShow, this, &MainWindow::updateResumeAction);
    file->addSeparator();
    addAction(file, tr("E&xit"), "exit", QKeySequence(Qt::CTRL | Qt::Key_Q),
              &MainWindow::exitProgram);

    QMenu* web = menuBar()->addMenu(tr("&Web"));
    web->setObjectName(QStringLiteral("web"));
    addAction(web, tr("Tarnwell on the &web"), "webpage", {}, &MainWindow::openWebPage);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("help"));
    addAction(help, tr("&Contents"), "helpcontents", QKeySequence(Qt::Key_F1),
              &MainWindow::openHelp);
    help->addSeparator();
    addAction(help, tr("&About"), "about", {}, &MainWindow::about);
}

QWidget* MainWindow::buildToolbar() {
    using Slot = void (MainWindow::*)();
    // The order must match ToolbarButtons: handler 0, openConfig, belongs to "Command3", and
    // handler 10, openHelp, to "Command19". The shared array size does not catch two entries that
    // have been swapped.
    const Slot handlers[ToolbarCount] = {
        &MainWindow::openConfig,    &MainWindow::openNewsgroups, &MainWindow::openOrganizations,
        &MainWindow::openAddresses, &MainWindow::openNotes,      &MainWindow::openLog,
        &MainWindow::pasteUue,      &MainWindow::pasteYenc,      &MainWindow::bulkPost,
        &MainWindow::print,         &MainWindow::openHelp};
    auto* row = new QWidget;
    // One row where the window is wide enough, two rows where it is not.
    auto* layout = new ButtonFlow(6, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (int i = 0; i < ToolbarCount; ++i) {
        auto* button = new QPushButton(tr(ToolbarButtons[i].caption), row);
        button->setObjectName(QLatin1String(ToolbarButtons[i].name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handlers[i]);
        layout->addWidget(button);
        // Kept for two later uses: ApplyTabOrder appends the buttons to the focus chain, and
        // setWork reaches the whole row through the parent of button 0.
        m_toolbar[i] = button;
    }
    return row;
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(bar);
        // Object names count from 1 while m_panels counts from 0, so "Panel1" is m_panels[0].
        // panelText takes the number that counts from 1.
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        m_panels[i] = panel;
    }
    m_panels[0]->setAccessibleName(tr("Status"));
    m_panels[1]->setAccessibleName(tr("Project"));
    m_panels[2]->setAccessibleName(tr("Caps Lock"));
    m_panels[3]->setAccessibleName(tr("Date"));
    m_panels[4]->setAccessibleName(tr("Time"));
    const QFontMetrics metrics(m_panels[0]->font());
    // The minimum widths are measured from sample texts so that the panels keep their place when
    // Caps Lock goes on or off and when the date or time changes length.
    m_panels[2]->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral(" CAPS ")) + 8);
    m_panels[2]->setAlignment(Qt::AlignCenter);
    m_panels[3]->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral(" 00/00/0000 ")) + 8);
    m_panels[4]->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral(" 00:00 AM ")) + 8);
    bar->addWidget(m_panels[0], 1);
    for (int i = 1; i < 5; ++i)
        bar->addPermanentWidget(m_panels[i]);
}

// Runs inside the event loop, before the main window is shown. False means the data folder could
// not be prepared, and startUpFailed follows once the message is answered. True means only that
// the project's start-up has been set going; finishStartUp is called when m_life reports that it
// has finished.
bool MainWindow::startUp() {
    m_splash = new SplashWindow(this);
    m_splash->show();

    // Must come first: the project's start-up and the later windows take their paths from
    // DataDirectory.
    m_state.DataDirectory = readDataDirectory();
    const FolderResult folders = ensureDataFolders(m_state.DataDirectory);
    if (!folders.ok) {
        qCInfo(lifeLog) << "data folder error shown";
        tell(m_splash, QMessageBox::Critical, QStringLiteral("Tarnwell"),
             tr("Tarnwell cannot prepare its data folder, so it cannot start.\n\n%1"
                "\n\nThe folder is set under [data] path in the TWL settings file.")
                 .arg(folders.error),
             [this] {
                 // The splash stays up behind the message until it is answered. The pointer is
                 // cleared because ShowLoadProgress and finishStartUp test it before use.
                 m_splash->close();
                 m_splash->deleteLater();
                 m_splash = nullptr;
                 emit startUpFailed();
             });
        return false;
    }

    centreOnScreen(*this);

    m_capsLock = new CapsLockState(this);
    // Installed on the application rather than on this window, so that key presses are seen in
    // dialogs too.
    qApp->installEventFilter(m_capsLock);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::updateClock);
    m_clock->start();
    // Fills the panels at once; the timer's first tick would leave them blank for a second.
    updateClock();

    m_life.startUp();
    return true;
}

// Swaps the splash for the main window: the day timer starts and startedUp lets main show the
// window. deleteLater leaves the splash alive until control is back in the event loop, in case it
// is still handling an event.
void MainWindow::finishStartUp() {
    if (m_splash) {
        m_splash->close();
        m_splash->deleteLater();
        m_splash = nullptr;
    }
    m_timer->start();
    emit startedUp();
}

void MainWindow::FillDayTabs() {
    for (DayTab* tab : m_days)
        tab->fill();
}

void MainWindow::selectDay(int day) {
    m_tabs->setCurrentIndex(day);
}

void MainWindow::SetStatusText(const QString& text) {
    m_panels[0]->setText(text);
}

// During start-up the text goes to both the splash and the status bar. Later loads find m_splash
// null and use the status bar alone.
void MainWindow::ShowLoadProgress(const QString& text) {
    if (m_splash)
        m_splash->setProgress(text);
    SetStatusText(text);
}

void MainWindow::ShowProjectName() {
    m_panels[1]->setText(QStringLiteral(" Project=") + m_project.Name + QLatin1Char(' '));
    setWindowTitle(isProjectNamed(m_project)
                       ? QStringLiteral("%1[*] \u2014 Tarnwell").arg(m_project.Name)
                       : QStringLiteral("Tarnwell[*]"));
}

// Translates the project's own states into the window's wider set, which also knows pasting and
// posting.
void MainWindow::setProjectWork(ProjectWork work) {
    switch (work) {
    case ProjectWork::Loading:
        return setWork(Work::Loading);
    case ProjectWork::Saving:
        return setWork(Work::Saving);
    case ProjectWork::None:
        return setWork(Work::Idle);
    }
}

// Moves the window from one kind of work to another. The cursor changes only on entering or
// leaving the pair Loading and Saving, since Qt stacks override cursors and each one set needs one
// restore. Going from Loading straight to Saving therefore sets no second cursor, and going from
// Posting to Idle restores none.
void MainWindow::setWork(Work work) {
    const auto withProject = [](Work w) { return w == Work::Loading || w == Work::Saving; };
    // No input reaches the project while a load or save works on it; the status
    // bar, outside the disabled part, goes on showing the progress.
    if (withProject(work) && !withProject(m_work)) {
        m_focusBeforeBusy = QApplication::focusWidget();
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (!withProject(work) && withProject(m_work)) {
        QApplication::restoreOverrideCursor();
        if (m_focusBeforeBusy)
            m_focusBeforeBusy->setFocus();
    }
    m_work = work;
    // While a paste runs the body under it stays where it is: only its Stop button,
    // outside the tabs and the toolbar, takes input.
    const bool idle = work == Work::Idle;
    // Anything but Idle disables tabs, toolbar and menus alike. The progress bar and the Stop
    // button sit in a separate row and stay usable.
    m_tabs->setEnabled(idle);
    m_toolbar[0]->parentWidget()->setEnabled(idle);
    menuBar()->setEnabled(idle);
    for (QAction* action : m_fileActions)
        action->setEnabled(idle);
}

// The leading :: calls the free function of the same name; without it this method would call
// itself without end. chooseProject below does the same.
void MainWindow::AskProjectName(const QString& caption, NameAnswer answer) {
    qCInfo(lifeLog) << "asking" << caption;
    ::AskProjectName(this, caption, std::move(answer));
}

void MainWindow::chooseProject(NameAnswer answer) {
    ::chooseProject(this, m_state.ProjectsFolder(), std::move(answer));
}

// Returns at once; the choice arrives later through answer. Whatever is neither Save nor Discard
// counts as Cancel, and Escape is tied to Cancel, so closing the question cannot throw changes
// away.
void MainWindow::askSaveFirst(const QString& question,
                              std::function<void(SaveFirstChoice)> answer) {
    qCInfo(lifeLog) << "asking" << question;
    QMessageBox* box = ask(this, QMessageBox::Question, QStringLiteral("Tarnwell"), question,
                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                           QMessageBox::Save, [answer](QMessageBox::StandardButton button) {
                               answer(button == QMessageBox::Save      ? SaveFirstChoice::Save
                                      : button == QMessageBox::Discard ? SaveFirstChoice::Discard
                                                                       : SaveFirstChoice::Cancel);
                           });
    box->setObjectName(QStringLiteral("saveFirst"));
    box->setEscapeButton(QMessageBox::Cancel);
}

// Offers the ways on when the save before closing has failed. The button labels are its own, so
// the box is built by hand instead of through ask, and the pressed button is recognised by its
// pointer.
void MainWindow::askAfterFailedExitSave(const QString& reason,
                                        std::function<void(FailedExitSaveChoice)> answer) {
    qCInfo(lifeLog) << "asking after a failed exit save";
    auto* box = new QMessageBox(
        QMessageBox::Critical, QStringLiteral("Tarnwell"),
        tr("The project could not be saved, so Tarnwell has not closed.\n\n%1").arg(reason),
        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("failedExitSave"));
    QPushButton* again = box->addButton(tr("Try Again"), QMessageBox::AcceptRole);
    QPushButton* other = box->addButton(tr("Save As..."), QMessageBox::ActionRole);
    QPushButton* quit = box->addButton(tr("Quit Without Saving"), QMessageBox::DestructiveRole);
    QPushButton* stay = box->addButton(tr("Keep Working"), QMessageBox::RejectRole);
    box->setDefaultButton(again);
    box->setEscapeButton(stay);
    openDialog(box, [=](int) {
        QAbstractButton* pressed = box->clickedButton();
        // The last branch takes in Escape and a box that was closed without a button. Quitting
        // without saving thus needs a press of that very button.
        answer(pressed == again   ? FailedExitSaveChoice::TryAgain
               : pressed == other ? FailedExitSaveChoice::SaveUnderAnotherName
               : pressed == quit  ? FailedExitSaveChoice::QuitWithoutSaving
                                  : FailedExitSaveChoice::KeepWorking);
    });
}

void MainWindow::showSaveError(const QString& reason) {
    tell(this, QMessageBox::Critical, QStringLiteral("Tarnwell"),
         tr("The project could not be saved.\n\n%1").arg(reason))
        ->setObjectName(QStringLiteral("saveError"));
}

// Clears the screen of dialogs without asking anyone. A window that implements KeepsEdits is told
// to keep its edits, other dialogs are rejected, and remaining modal windows are simply closed.
void MainWindow::closeDialogs() {
    // A paste still running would write into the project after it is saved.
    m_paste->stop();
    m_yencPaste->stop();
    // The newest first: a question goes before the window it was asked over.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* keeps = dynamic_cast<KeepsEdits*>(modal))
            keeps->keepEditsAndClose();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        // The loop ends only when no modal window is left, so a window that refuses to close would
        // be returned again for ever. The pointer is compared before it is used, and hide is
        // called only if the window is still the active one.
        if (QApplication::activeModalWidget() == modal)
            modal->hide(); // one that would not close goes all the same
    }
}

// Opens a dialog and runs done when it finishes, whatever its result was. Callers that need the
// result, such as openPostFile, use openDialog directly. An empty done is allowed and is the usual
// case here.
void MainWindow::openWindow(QDialog* window, std::function<void()> done) {
    openDialog(window, [done = std::move(done)](int) {
        if (done)
            done();
    });
}

QString MainWindow::panelText(int panel) const {
    return m_panels[panel - 1]->text();
}

int MainWindow::activeDay() const {
    return m_tabs->currentIndex();
}

QLineEdit* MainWindow::activeNewsgroupsBox() const {
    return m_days[activeDay()]->newsgroupsBox();
}

QLineEdit* MainWindow::activeSubjectBox() const {
    return m_days[activeDay()]->subjectBox();
}

QPlainTextEdit* MainWindow::activeBodyBox() const {
    return m_days[activeDay()]->bodyBox();
}

// Caps Lock is polled along with the clock, so a change can take up to a second to show. Date and
// time follow the system's locale, not a fixed format.
void MainWindow::updateClock() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[2]->setText(m_capsLock && m_capsLock->isOn() ? QStringLiteral("CAPS") : QString());
    m_panels[3]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_panels[4]->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

// Qt sends the signal after the index has changed, so m_activeTab is what still names the tab
// being left. Its subject has to be remembered before that value is overwritten.
void MainWindow::tabSwitched(int index) {
    m_days[m_activeTab]->rememberSubject(SubjectLeft::SwitchingTab);
    m_activeTab = index;
    ApplyTabOrder(index);
}

// Rebuilds the keyboard order for the day in front. The tab stops of the other days are switched
// off, and the widget list is then chained in pairs: for A, B, C the calls are A to B and B to C.
void MainWindow::ApplyTabOrder(int day) {
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    for (DayTab* tab : m_days)
        tab->setTabStops(tab->day() == day);
    // The message first, its commands, the batch, then the toolbar.
    QList<QWidget*> order = m_days[day]->focusOrder();
    order += QList<QWidget*>(m_toolbar.begin(), m_toolbar.end());
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// Runs on each quarter-second tick and refreshes the buttons of the day in front as well as the
// title's modified mark.
void MainWindow::UpdateDayButtons() {
    // The first tick brings up today's tab. The tab order is applied explicitly because on a
    // Monday index 0 is already current: selectDay then changes nothing, no signal comes, and
    // tabSwitched would not set the order.
    if (!m_firstTickDone) {
        m_firstTickDone = true;
        selectDay(m_state.TodayIndex);
        ApplyTabOrder(m_state.TodayIndex);
    }
    m_days[activeDay()]->updateButtons();
    // The title's mark of unsaved changes; not while a load or save has the project.
    if (!m_life.isBusy())
        setWindowModified(m_life.hasChanges());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window goes only once the project's life has ended; until then a close
    // is a request that saves first.
    if (m_life.hasEnded()) {
        event->accept();
        return;
    }
    // This call can end the life before it returns, and endProgram then calls close() from within
    // this very event. That is why hasEnded is asked a second time. If a question or a save is
    // still pending, the event is ignored and endProgram closes the window later.
    m_life.close();
    // A close that needed no question and no save has ended the life already.
    if (m_life.hasEnded())
        event->accept();
    else
        event->ignore();
}

// Reached when m_life reports its end. The close() below goes through closeEvent, which accepts
// because the life has ended. main connects programEnded to quit with a queued connection, so this
// call chain unwinds before the event loop stops.
void MainWindow::endProgram() {
    m_timer->stop();
    close();
    emit programEnded();
}

// The desktop session is ending. If the session manager lets the program talk to the user, this is
// an ordinary close request that may ask; otherwise terminate is used, which asks nothing. release
// gives back the right to interact, which other programs may be waiting for.
void MainWindow::commitSession(QSessionManager& manager) {
    if (manager.allowsInteraction()) {
        m_life.close();
        manager.release();
    } else {
        m_life.terminate();
    }
}

// Goes through closeEvent, so Exit and the window's close button follow the same path.
void MainWindow::exitProgram() {
    close();
}

void MainWindow::newProject() {
    m_life.newProject();
}

void MainWindow::openProject() {
    m_life.openProject();
}

void MainWindow::saveProject() {
    m_life.saveProjectCommand();
}

void MainWindow::saveProjectAs() {
    m_life.saveProjectAs();
}

// The windows below come with their own parts of the program.
void MainWindow::openConfig() {
    openWindow(new ConfigWindow(m_project, this));
}

void MainWindow::openNewsgroups() {
    openWindow(new NewsgroupWindow(
        m_project, m_state,
        [this](std::function<void(bool)> then) {
            RequireHostConfigured(this, m_project, std::move(then));
        },
        this));
}

void MainWindow::openOrganizations() {
    openWindow(new OrganizationsWindow(m_project, this));
}

void MainWindow::openAddresses() {
    openWindow(new AddressesWindow(m_project, this));
}

void MainWindow::openNotes() {
    openWindow(new NotepadWindow(m_state.DataDirectory, this));
}

void MainWindow::openLog() {
    openWindow(new LogWindow(m_state.DataDirectory, this));
}

void MainWindow::openHistory() {
    auto* history = new HistoryWindow(m_state, m_project, this);
    connect(history, &HistoryWindow::resumeRequested, this, [this, history](int day) {
        // The history window is closed before the posting window opens, so that the two modal
        // windows are not stacked. The cancel handler below keeps the same order.
        history->accept();
        resumeBatch(day);
    });
    connect(history, &HistoryWindow::cancelRequested, this, [this, history](const PostRow& row) {
        history->accept();
        PostingRequest request;
        request.mode = PostingMode::Cancel;
        request.batchDay = row.day;
        request.cancelRow = row;
        runPosting(request);
    });
    openWindow(history);
}

void MainWindow::openSchedule() {
    storeEdits(); // the days that have a batch, as the tabs show them
    // tarnwell-post sits beside this program once installed; in a build tree, on the path.
    QString post = QCoreApplication::applicationDirPath() + QStringLiteral("/tarnwell-post");
    // A file that exists but cannot be executed counts as absent. If the search path has no match
    // either, the bare name is passed on, so the command is never empty.
    if (!QFileInfo(post).isExecutable())
        post = QStandardPaths::findExecutable(QStringLiteral("tarnwell-post"));
    if (post.isEmpty())
        post = QStringLiteral("tarnwell-post");
    openWindow(new ScheduleWindow(m_project, m_state, ScheduleSystem::fromEnvironment(post), this));
}

void MainWindow::pasteUue() {
    pasteFile(*m_paste);
}

void MainWindow::pasteYenc() {
    pasteFile(*m_yencPaste);
}

void MainWindow::postFile() {
    openPostFile(QString());
}

// An empty path, as from the menu, opens the window with no file given; the yEnc paste passes the
// path of the file it warned about. The newsgroups start as those in the active day's box, typed
// but unsaved text included.
void MainWindow::openPostFile(const QString& path) {
    auto* window = new PostFileWindow(path, activeNewsgroupsBox()->text(),
                                      loadPostingSettings(m_project.Name).partKiB, this);
    openDialog(window, [this, window](int result) {
        // The posting window opens once this one has gone.
        if (result == QDialog::Accepted && !m_life.isTerminating())
            runPosting(window->request());
    });
}

// The tab is fixed when the paste starts. The result goes to that tab through the callback even if
// another day has come to the front by then.
void MainWindow::pasteFile(FilePaste& paste) {
    DayTab* tab = m_days[activeDay()];
    paste.start({tab->bodyBox(), tab->storedBody(),
                 [tab](QTextDocument* shown, const MessageText& body, bool oversizedLine) {
                     tab->replaceBody(shown, body, oversizedLine);
                 }});
}

void MainWindow::storeEdits() {
    for (DayTab* tab : m_days)
        tab->storePendingBody();
}

// Posts the message in front of the user to the work groups. It first has recentBodyIndex compare
// the body with the post record, then shows the resulting number in a confirmation, and posts only
// after a choice other than Cancel.
void MainWindow::bulkPost() {
    PostingRequest request;
    request.mode = PostingMode::Bulk;
    request.batchDay = activeDay();
    request.message = currentMessage(activeDay());
    if (m_spamIndexRead.isRunning())
        return; // a second click while the record is read
    // The first function works on copies of the path and the body, so it does not depend on the
    // window or the project while it reads. The second one receives its result.
    m_spamIndexRead.start(
        [path = PostRecord::pathIn(m_state.DataDirectory), body = request.message.Body] {
            return recentBodyIndex(path, body);
        },
        [this, request](double index) {
            // The user could start something else while the record was read. The confirmation is
            // dropped in that case, and no posting begins.
            if (!m_life.isTerminating() && m_work == Work::Idle)
                confirmBulkPost(this, m_project.WorkGroups.size(), index,
                                [this, request](BulkChoice choice) mutable {
                                    // Termination is tested again because the question itself may
                                    // have been closed by a shutdown.
                                    if (choice == BulkChoice::Cancel || m_life.isTerminating())
                                        return;
                                    request.crossPost = choice == BulkChoice::CrossPost;
                                    runPosting(request);
                                });
        });
}

void MainWindow::print() {
    storeEdits();
    showPrintWindow(m_project, m_state, this);
}

void MainWindow::openHelp() {
    showHelpContents(this);
}

void MainWindow::about() {
    showAbout(this);
}

void MainWindow::openWebPage() {
    showMakerWebPage(this);
}

void MainWindow::postMessage(int day) {
    PostingRequest request;
    request.mode = PostingMode::Single;
    request.batchDay = day;
    // Positions count from 0 and message numbers from 1, so the first message of the day is number
    // 1.
    request.messageNumber = m_days[day]->position() + 1;
    request.message = currentMessage(day);
    postUnlessPostedToday(request);
}

// No message is put into the request: a batch is taken from the project, which
// postUnlessPostedToday brings up to date first.
void MainWindow::postBatch(int day) {
    PostingRequest request;
    request.mode = PostingMode::DayBatch;
    request.batchDay = day;
    postUnlessPostedToday(request);
}

void MainWindow::resumeActiveBatch() {
    resumeBatch(activeDay());
}

// Skips the question about messages posted already today, because a resumed batch is expected to
// have some. The resume flag is what sets this request apart from a fresh batch.
void MainWindow::resumeBatch(int day) {
    PostingRequest request;
    request.mode = PostingMode::DayBatch;
    request.batchDay = day;
    request.resume = true;
    runPosting(request);
}

// Without a record file there can be nothing to resume, so the entry is disabled at once.
// Otherwise the answer comes after the menu has opened, and the entry keeps its earlier state
// until then.
void MainWindow::updateResumeAction() {
    const QString path = PostRecord::pathIn(m_state.DataDirectory);
    if (!QFileInfo::exists(path)) {
        m_resumeAction->setEnabled(false);
        return;
    }
    // Needed before the capture below, which copies the project as it is at that moment.
    storeEdits();
    m_resumeRead.start([path, project = m_project,
                        day = activeDay()] { return hasUnfinishedBatch(project, day, path); },
                       [this](bool unfinished) { m_resumeAction->setEnabled(unfinished); });
}

// Looks up which of the requested messages were accepted today before anything is posted. Edits
// are stored first, because the lookup receives a copy of the project and would otherwise compare
// older texts.
void MainWindow::postUnlessPostedToday(PostingRequest request) {
    storeEdits();
    if (m_postedTodayRead.isRunning())
        return; // a second click while the record is read
    m_postedTodayRead.start(
        [path = PostRecord::pathIn(m_state.DataDirectory), project = m_project, request] {
            return acceptedOnDate(project, request, path, QDate::currentDate());
        },
        [this, request](const QList<PlannedPost>& already) {
            // The program may have begun something else, or to end, meanwhile.
            if (!m_life.isTerminating() && m_work == Work::Idle)
                postAskingFirst(request, already);
        });
}

// With nothing posted yet today it goes straight on. Otherwise it asks, with No as the default, so
// that pressing Enter does not post a message twice.
void MainWindow::postAskingFirst(PostingRequest request, const QList<PlannedPost>& already) {
    if (already.isEmpty()) {
        runPosting(request);
        return;
    }
    QMessageBox* box =
        ask(this, QMessageBox::Question, tr("Posted Already"), AlreadyPostedText(already),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
            [this, request, already](QMessageBox::StandardButton answer) mutable {
                if (m_life.isTerminating())
                    return;
                // Say 3 messages of a batch of 10 are already out. Yes puts their 3 keys into
                // repeat, and No puts them into skip; the batch runs either way. For a single
                // message No ends here.
                QStringList& keys = answer == QMessageBox::Yes ? request.repeat : request.skip;
                for (const PlannedPost& post : already)
                    keys << entryKey(post);
                // A single message not to be posted again leaves nothing to post.
                if (answer == QMessageBox::Yes || request.mode == PostingMode::DayBatch)
                    runPosting(request);
            });
    box->setObjectName(QStringLiteral("postedAlready"));
}

// Reads the boxes as they stand, not the stored project, so the message posted is the one on the
// screen. The body passes through bodyForProject to take the form the project uses.
Message MainWindow::currentMessage(int day) const {
    const DayTab* tab = m_days[day];
    return {tab->newsgroupsBox()->text(), tab->subjectBox()->text(),
            bodyForProject(tab->bodyBox()->toPlainText())};
}

// The last step of each posting command. Edits are stored here too, since bulk posts, resumed
// batches and file posts arrive without passing through postUnlessPostedToday. Work::Posting is
// set before the window opens and is cleared when it finishes with any result; without that, the
// tabs and menus would stay disabled.
void MainWindow::runPosting(const PostingRequest& request) {
    storeEdits();
    setWork(Work::Posting);
    openWindow(new PostingWindow(
                   m_project, m_state, request,
                   [this](std::function<void(bool)> then) {
                       RequireHostConfigured(this, m_project, std::move(then));
                   },
                   this),
               [this] { setWork(Work::Idle); });
}
