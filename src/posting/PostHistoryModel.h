#pragma once

#include "posting/PostRecord.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <optional>

// The rows of the post record as a table, newest first as the record gives them:
// time, project, day, message number, newsgroups, subject, outcome, our Message-ID,
// the server's Message-ID and the arrival check. A record keeps a year of posts or
// more, so the table takes them a page at a time, as the view scrolls to its end:
// fetchMore asks for the next page (pageWanted), which the window reads off its
// thread and hands to appendPage.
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
        ServerColumn, // the server that answered for the article
        ColumnCount
    };

    // Rows a page brings: a few screens.
    static constexpr int PageSize = 200;

    explicit PostHistoryModel(QStringList dayNames, QObject* parent = nullptr);

    // Empties the table, for other filters; the first page is yet to be asked for.
    void clear();
    // The page asked for last, in order after the rows shown; complete when no rows
    // follow it.
    void appendPage(const QList<PostRow>& rows, bool complete);
    // Where the next page starts: after the last row shown (none: at the newest).
    std::optional<HistoryCursor> nextPageAfter() const;
    bool isComplete() const { return m_complete; }
    const PostRow& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The next page, after nextPageAfter(), is wanted; one at a time.
    void pageWanted();

private:
    QStringList m_dayNames;
    QList<PostRow> m_rows;
    bool m_complete = false;
    bool m_pageAsked = false;
};

// A page of the history as a read off the window's thread returns it.
struct HistoryPage {
    QList<PostRow> rows;
    bool complete = true;
};
// Reads it from the record at recordPath through a connection of the calling
// thread's own; an empty, complete page when there is no record.
HistoryPage readHistoryPage(const QString& recordPath, const PostFilter& filter,
                            const std::optional<HistoryCursor>& after, int size);
// The projects the record knows, the same way.
QStringList readRecordProjects(const QString& recordPath);
// One row whole (its stored article too), the same way.
std::optional<PostRow> readPostRow(const QString& recordPath, qint64 id);

// "refused 441 Posting failed", "accepted", ...: the outcome with the server's reply
// when it refused or failed.
QString OutcomeText(const PostRow& row);

// Every field of a row, one "Label: value" line each, for the full view.
QString postRowDetails(const PostRow& row, const QStringList& dayNames);
