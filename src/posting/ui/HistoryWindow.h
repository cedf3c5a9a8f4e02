#pragma once

#include "posting/PostHistoryModel.h"
#include "project/ProgramState.h"

#include <QDialog>

class QComboBox;
class QTableView;

// The post record, newest first, filtered by project and day; a double-click shows
// every field of a row.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(const ProgramState& state, const QString& currentProject,
                  QWidget* parent = nullptr);

    PostHistoryModel& model() { return *m_model; }

public slots:
    // Reads the record again with the filters chosen.
    void refresh();
    void showDetails(const QModelIndex& index);

private:
    QString m_recordPath;
    QStringList m_dayNames;
    PostHistoryModel* m_model;
    QComboBox* m_projectFilter;
    QComboBox* m_dayFilter;
    QTableView* m_table;
};
