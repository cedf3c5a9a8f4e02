#pragma once

#include "posting/PostHistoryModel.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableView;

// The post record, newest first, filtered by project and day; a double-click shows
// every field of a row. "Resume" offers the batch of the chosen row's day when its
// latest run left entries to post, "Cancel Article" the withdrawal of an accepted
// article, after asking (the current project's only: the run needs its server).
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(const ProgramState& state, const Project& currentProject,
                  QWidget* parent = nullptr);

    PostHistoryModel& model() { return *m_model; }

public slots:
    // Reads the record again with the filters chosen.
    void refresh();
    void showDetails(const QModelIndex& index);

signals:
    // "Resume" on a row of the current project: its day's batch.
    void resumeRequested(int day);
    // "Cancel Article", answered Yes: the row whose article to withdraw.
    void cancelRequested(const PostRow& row);

private:
    void updateResume();
    void askToCancel();

    const Project& m_project;
    QString m_recordPath;
    QStringList m_dayNames;
    PostHistoryModel* m_model;
    QComboBox* m_projectFilter;
    QComboBox* m_dayFilter;
    QTableView* m_table;
    QPushButton* m_resume;
    QPushButton* m_cancel;
};
