#pragma once

#include "posting/PostRecord.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The rows of the post record as a table, newest first as the record gives them:
// time, project, day, message number, newsgroups, subject, outcome, our Message-ID,
// the server's Message-ID and the arrival check.
class PostHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TimeColumn,
        ProjectColumn,
        DayColumn,
        MessageColumn,
        NewsgroupsColumn,
        SubjectColumn,
        OutcomeColumn,
        MessageIdColumn,
        ServerIdColumn,
        ArrivalColumn,
        ColumnCount
    };

    explicit PostHistoryModel(QStringList dayNames, QObject* parent = nullptr);

    void setRows(QList<PostRow> rows);
    const PostRow& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_dayNames;
    QList<PostRow> m_rows;
};

// "refused 441 Posting failed", "accepted", ...: the outcome with the server's reply
// when it refused or failed.
QString OutcomeText(const PostRow& row);

// Every field of a row, one "Label: value" line each, for the full view.
QString postRowDetails(const PostRow& row, const QStringList& dayNames);
