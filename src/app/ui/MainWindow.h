#pragma once

#include "posting/PostingRun.h"
#include "project/ProgramState.h"
#include "project/Project.h"
#include "project/ui/ProjectCommands.h"
#include "project/ProjectView.h"

#include <QMainWindow>

#include <array>

class CapsLockState;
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
class UuePaste;

// Form1: the menus, the toolbar row, the seven day tabs and the status bar, with
// start-up and shutdown.
class MainWindow : public QMainWindow, public ProjectView {
    Q_OBJECT
public:
    MainWindow(Project& project, ProgramState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence, run before the window is first shown. False when the
    // data folder cannot be made; the user has been told why.
    bool StartUp();

    enum class ShutdownMode {
        Interactive, // a user is there to name an unnamed project
        Unattended,  // a signal or the session's end: nobody can answer a dialog
    };
    // Saves as the rules say and closes the window; runs once.
    void Shutdown(ShutdownMode mode);

    // ProjectView
    void FillDayTabs() override;
    void SelectDay(int day) override;
    void SetStatusText(const QString& text) override;
    void ShowLoadProgress(const QString& text) override;
    void ShowProjectName() override;
    QWidget* dialogParent() override { return this; }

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

    // Writes every body edit that the day tabs still hold into the project. Called
    // before anything reads the project's bodies: saving, posting, printing, and
    // before another project replaces this one.
    void FlushEdits();

    void ApplyTabOrder(int day);
    void UpdateDayButtons();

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
    void pasteUue();
    void bulkPost();
    void print();
    void openHelp();
    void about();
    void openWebPage();
    void postMessage(int day);
    void postBatch(int day);

    void tabSwitched(int index);
    void updateClock();
    void commitSession(QSessionManager& manager);

private:
    void buildMenus();
    QWidget* buildToolbar();
    void buildStatusBar();
    void setPasting(bool pasting);
    QString unattendedProjectName() const;
    Message currentMessage(int day) const;
    void runPosting(const PostingRequest& request);

    Project& m_project;
    ProgramState& m_state;
    ProjectCommands m_commands;
    std::array<DayTab*, DayCount> m_days{};
    std::array<QPushButton*, 10> m_toolbar{};
    std::array<QLabel*, 5> m_panels{};
    QTabWidget* m_tabs = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stopPaste = nullptr;
    UuePaste* m_paste = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_clock = nullptr;
    CapsLockState* m_capsLock = nullptr;
    SplashWindow* m_splash = nullptr;
    int m_activeTab = 0;
    bool m_firstTickDone = false;
    bool m_shutDown = false;
};
