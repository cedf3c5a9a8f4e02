#pragma once

#include "posting/PostingRun.h"
#include "posting/ui/RecordRead.h"
#include "project/ProgramState.h"
#include "project/Project.h"
#include "project/ProjectLife.h"
#include "project/ProjectView.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class CapsLockState;
class QDialog;
class DayTab;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSessionManager;
class QTabWidget;
class QTimer;
class SplashWindow;
class FilePaste;
class UuePaste;
class YencPaste;

// Form1: the menus, the toolbar row, the seven day tabs and the status bar. It
// shows the project's life (start-up, the File menu, shutdown) and answers its
// questions; the life itself is ProjectLife's.
class MainWindow : public QMainWindow, public ProjectView {
    Q_OBJECT
public:
    MainWindow(Project& project, ProgramState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Starts the start-up sequence from the running event loop; startedUp follows
    // once the project "default" is shown. False when the data folder cannot be
    // used; the user has been told why.
    bool startUp();

    // The shutdown without a user (a termination signal): see ProjectLife.
    void requestTermination() { m_life.terminate(); }
    ProjectLife& life() { return m_life; }

    // ProjectView
    void FillDayTabs() override;
    void selectDay(int day) override;
    void SetStatusText(const QString& text) override;
    void ShowLoadProgress(const QString& text) override;
    void ShowProjectName() override;
    // Every body edit that the day tabs still hold back, into the project; also
    // before posting and printing, which read the project's bodies.
    void storeEdits() override;
    void setProjectWork(ProjectWork work) override;
    void AskProjectName(const QString& caption, NameAnswer answer) override;
    void chooseProject(NameAnswer answer) override;
    void askSaveFirst(const QString& question,
                      std::function<void(SaveFirstChoice)> answer) override;
    void askAfterFailedExitSave(const QString& reason,
                                std::function<void(FailedExitSaveChoice)> answer) override;
    void showSaveError(const QString& reason) override;
    void closeDialogs() override;

    // What the window is doing: its menus, tabs and boxes are enabled from this alone.
    enum class Work { Idle, Loading, Saving, Pasting, Posting };
    Work work() const { return m_work; }

    // What the other windows need.
    Project& project() const { return m_project; }
    ProgramState& state() const { return m_state; }
    int activeDay() const;
    DayTab* dayTab(int day) const { return m_days[day]; }
    QLineEdit* activeNewsgroupsBox() const; // Text1 of the active tab
    QLineEdit* activeSubjectBox() const;    // Text2 of the active tab
    QPlainTextEdit* activeBodyBox() const;  // RichTextBox1 of the active tab (plain lines)
    QProgressBar* progressBar() const { return m_progress; } // ProgressBar1, hidden
    QString panelText(int panel) const;                      // status bar panels 1 to 5

    void ApplyTabOrder(int day);
    void UpdateDayButtons();

signals:
    void startedUp();
    // The data folder could not be prepared and the user has been told: the program
    // cannot start.
    void startUpFailed();
    void programEnded(); // the shutdown has run

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    // Project commands of the File menu.
    void newProject();
    void openProject();
    void saveProject();
    void saveProjectAs();
    void exitProgram();

    // The windows of other parts of the program; each button and entry calls one.
    void openConfig();
    void openNewsgroups();
    void openOrganizations();
    void openAddresses();
    void openNotes();
    void openLog();
    void openHistory();
    void openSchedule();
    void pasteUue();
    void pasteYenc();
    // "Post File...": a file in yEnc parts through the posting run.
    void postFile();
    void bulkPost();
    void print();
    void openHelp();
    void about();
    void openWebPage();
    void postMessage(int day);
    void postBatch(int day);
    // "Resume Batch": the day's batch, from where its latest run left off.
    void resumeBatch(int day);
    void resumeActiveBatch();

    void tabSwitched(int index);
    void updateClock();
    void commitSession(QSessionManager& manager);

private:
    void buildMenus();
    QWidget* buildToolbar();
    void buildStatusBar();
    void pasteFile(FilePaste& paste);
    void setWork(Work work);
    // Opens a secondary window over this one; done follows its closing.
    void openWindow(QDialog* window, std::function<void()> done = {});
    void finishStartUp();
    void endProgram();
    Message currentMessage(int day) const;
    void runPosting(const PostingRequest& request);
    // The Post File window, its file box holding path.
    void openPostFile(const QString& path);
    // Posts the request, first asking whether entries accepted earlier today go out
    // again (No, the default, leaves them out); the record is read off the thread.
    void postUnlessPostedToday(PostingRequest request);
    void postAskingFirst(PostingRequest request, const QList<PlannedPost>& already);
    // Whether the active day's latest batch run left entries to resume, read off the
    // thread: the action follows when the answer comes.
    void updateResumeAction();

    Project& m_project;
    ProgramState& m_state;
    ProjectLife m_life;
    std::array<DayTab*, DayCount> m_days{};
    std::array<QPushButton*, 11> m_toolbar{};
    std::array<QLabel*, 5> m_panels{};
    QList<QAction*> m_fileActions;
    QAction* m_resumeAction = nullptr;
    QPointer<QWidget> m_focusBeforeBusy;
    Work m_work = Work::Idle;
    QTabWidget* m_tabs = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stopPaste = nullptr;
    UuePaste* m_paste = nullptr;
    YencPaste* m_yencPaste = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_clock = nullptr;
    CapsLockState* m_capsLock = nullptr;
    SplashWindow* m_splash = nullptr;
    int m_activeTab = 0;
    bool m_firstTickDone = false;
    RecordRead<bool> m_resumeRead;
    RecordRead<QList<PlannedPost>> m_postedTodayRead;
    RecordRead<double> m_spamIndexRead;
};
