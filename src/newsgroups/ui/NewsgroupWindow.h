#pragma once

#include "posting/OperationFlags.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QDialog>

#include <functional>

class GroupDownload;
class NewsClient;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class SortedTextModel;

// Form8, "Newsgroups": downloads the server's newsgroup list into the master list
// and builds the work groups from it. Modal; left only through "Exit", which
// stores the bounds and the work groups into the project and writes "newslist.dat".
class NewsgroupWindow : public QDialog {
    Q_OBJECT
public:
    // requireHost makes sure a news host is configured (showing the configuration
    // window until one is set) and says whether one is; by default it only checks
    // that the project names a host.
    NewsgroupWindow(Project& project, const ProgramState& state,
                    std::function<bool()> requireHost = {}, QWidget* parent = nullptr);
    ~NewsgroupWindow() override;

    NewsClient& newsClient() { return *m_client; }
    SortedTextModel& masterModel() { return *m_master; }
    SortedTextModel& workModel() { return *m_work; }

    void DownloadNewsgroups();
    void CopyToWorkGroups();
    void LeaveGroupWindow();

public slots:
    void reject() override; // Escape does not leave the window

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void OpenGroupWindow();
    void SetGroupStatus(const QString& text);
    void EnableGroupButtons(bool enabled);
    void EnableAllGroupButtons(bool enabled);
    void keepLowerBelowUpper();
    void keepUpperAboveLower();
    void deleteSelected(QListView* list, SortedTextModel& model);
    void openSearch();

    Project& m_project;
    const ProgramState& m_state;
    std::function<bool()> m_requireHost;
    NewsClient* m_client = nullptr;
    OperationFlags* m_flags = nullptr;
    GroupDownload* m_download = nullptr;
    SortedTextModel* m_master = nullptr;
    SortedTextModel* m_work = nullptr;
    bool m_leaving = false;

    QListView* m_list1 = nullptr;
    QListView* m_list2 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_getButton = nullptr;     // Command1
    QPushButton* m_exitButton = nullptr;    // Command2
    QPushButton* m_stopButton = nullptr;    // Command3
    QPushButton* m_copyButton = nullptr;    // Command4
    QPushButton* m_deleteMaster = nullptr;  // Command5
    QPushButton* m_searchButton = nullptr;  // Command6
    QPushButton* m_deleteWork = nullptr;    // Command7
    QPushButton* m_deleteAllWork = nullptr; // Command8
};
