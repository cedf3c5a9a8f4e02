#pragma once

#include "posting/PostHistoryModel.h"
#include "posting/ui/RecordRead.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QDialog>
#include <QThreadPool>

class QComboBox;
class QPushButton;
class QTableView;

// The post record, newest first, filtered by project and day; a double-click shows
// every field of a row. "Resume" offers the batch of the chosen row's day when its
// latest run left entries to post (the current project's only: the run needs it).
//
// The record may hold a million rows: the table takes them a page at a time, and
// every read (the pages, the projects, Details, the check behind "Resume") runs off
// the window's thread, one after the other on a thread of the window's own.
// "Cancel Article" asks, then withdraws an accepted article of the current project.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(const ProgramState& state, const Project& currentProject,
                  QWidget* parent = nullptr);
    ~HistoryWindow() override;

    PostHistoryModel& model() { return *m_model; }

public slots:
    // Reads the record again with the filters chosen.
    void refresh();
    // Reads the row's stored article, then shows the row whole.
    void showDetails(const QModelIndex& index);

signals:
    // "Resume" on a row of the current project: its day's batch.
    void resumeRequested(int day);
    // A page of rows is in the table.
    void pageShown();
    // The check behind "Resume" for the chosen row has ended.
    void resumeChecked(bool offered);
    // "Cancel Article", answered Yes: the row whose article to withdraw.
    void cancelRequested(const PostRow& row);

private:
    void readPage();
    void showPage(const HistoryPage& page);
    void showProjects(QStringList projects);
    void updateResume();
    void askToCancel();

    // First: the reads below wait for it as they go.
    QThreadPool m_reader;
    const Project& m_project;
    QString m_recordPath;
    QStringList m_dayNames;
    PostFilter m_filter;
    PostHistoryModel* m_model;
    QComboBox* m_projectFilter;
    QComboBox* m_dayFilter;
    QTableView* m_table;
    QPushButton* m_resume;
    QPushButton* m_cancel;
    RecordRead<HistoryPage> m_pageRead{&m_reader};
    RecordRead<QStringList> m_projectsRead{&m_reader};
    RecordRead<bool> m_resumeRead{&m_reader};
    RecordRead<std::optional<PostRow>> m_detailsRead{&m_reader};
};
