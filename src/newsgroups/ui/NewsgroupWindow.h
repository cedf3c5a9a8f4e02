#pragma once

#include "common/BackgroundWork.h"
#include "common/ui/KeepsEdits.h"
#include "newsgroups/GroupDownload.h"
#include "newsgroups/SortedTextModel.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QDialog>

#include <QDateTime>

#include <functional>
#include <optional>

class DownloadWorker;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;
class QPushButton;

// Form8, "Newsgroups": downloads the server's newsgroup list into the master list
// and builds the work groups from it. Modal; left only through "Exit", which
// stores the bounds and the work groups into the project and writes "newslist.dat".
class NewsgroupWindow : public QDialog, public KeepsEdits {
    Q_OBJECT
public:
    // Makes sure a news host is configured (showing the configuration window until
    // one is set), then says whether one is.
    using HostCheck = std::function<void(std::function<void(bool configured)>)>;

    // By default the host check only looks whether the project names a host.
    NewsgroupWindow(Project& project, const ProgramState& state, HostCheck requireHost = {},
                    QWidget* parent = nullptr);
    ~NewsgroupWindow() override;

    DownloadWorker& download() { return *m_download; }
    SortedTextModel& masterModel() { return *m_master; }
    SortedTextModel& workModel() { return *m_work; }

    // Starts a download; the buttons unlock when it has ended.
    void DownloadNewsgroups();
    // "Get New Groups": adds the groups created since the master list's last fetch.
    void getNewGroups();
    void CopyToWorkGroups();
    void LeaveGroupWindow();
    // The program ends: a download stops, and the window leaves as "Exit" does (a
    // master list not read yet is left as it is on the disk).
    void keepEditsAndClose() override;

    // The master list is read on a worker thread when the window opens; until it is
    // in, the buttons are locked.
    bool isMasterListReady() const { return m_masterReady; }
    // The server's time of the master list's last complete fetch; invalid: none.
    QDateTime lastFetch() const { return m_lastFetch; }

signals:
    void masterListReady();

public slots:
    void reject() override; // Escape does not leave the window

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QLayout* buildListArea();
    QLayout* buildBoundsRow();
    QLayout* buildCommandRow();
    QLayout* buildStatusRow();
    void setTabOrderOfControls();
    void connectControls();
    void OpenGroupWindow();
    void storeBoundsAndWorkGroups();
    void SetGroupStatus(const QString& text);
    void EnableGroupButtons(bool enabled);
    void EnableAllGroupButtons(bool enabled);
    void passBoundsOn();
    // The bounds, or none after telling the user that they are out of order.
    std::optional<DownloadBounds> boundsForDownload();
    void downloadEnded(const DownloadEnd& end);
    void groupsArrived(SortedTextModel::SortedItems items);
    void tellWorkGroupsFull(qsizetype notCopied);
    void deleteSelected(QListView* list, SortedTextModel& model);
    void openSearch();

    Project& m_project;
    const ProgramState& m_state;
    HostCheck m_requireHost;
    DownloadWorker* m_download = nullptr;
    SortedTextModel* m_master = nullptr;
    SortedTextModel* m_work = nullptr;
    bool m_leaving = false;
    bool m_masterReady = false;
    QDateTime m_lastFetch;
    bool m_refreshing = false;    // the running download is "Get New Groups"
    bool m_masterCleared = false; // the running download emptied the master list
    qsizetype m_refreshAdded = 0;
    // Reads and writes the master list, and frees a replaced one, off this thread.
    BackgroundWork m_background{this};

    QListView* m_list1 = nullptr;
    QListView* m_list2 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_getButton = nullptr; // Command1
    QPushButton* m_newGroupsButton = nullptr;
    QPushButton* m_exitButton = nullptr;    // Command2
    QPushButton* m_stopButton = nullptr;    // Command3
    QPushButton* m_copyButton = nullptr;    // Command4
    QPushButton* m_deleteMaster = nullptr;  // Command5
    QPushButton* m_searchButton = nullptr;  // Command6
    QPushButton* m_deleteWork = nullptr;    // Command7
    QPushButton* m_deleteAllWork = nullptr; // Command8
};
