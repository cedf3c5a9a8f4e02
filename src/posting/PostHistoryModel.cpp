/*
 * Feeds a table of past posts page by page and turns stored values into the words the window
 * shows. fetchMore raises m_pageAsked and emits pageWanted; the receiver reads with
 * readHistoryPage from nextPageAfter and gives the rows to appendPage, which lowers the flag. That
 * flag and m_complete together decide whether more may be asked for. The model does no database
 * work: the read functions stand outside it and share none of its state, so they can run on
 * another thread.
 */
#include "PostHistoryModel.h"

#include "nntp/ArticleSigner.h"
#include "posting/PostingRun.h"

#include <algorithm>

// A row's day as the user knows it: a file's parts are kept under a day of their own.
static QString dayText(int day, const QStringList& dayNames) {
    if (day == FileDay)
        return PostHistoryModel::tr("File");
    // A day is an index from 0 into the names. One past the list shows as its number: with seven
    // names, day 7 gives "7".
    return dayNames.value(day, QString::number(day));
}

PostHistoryModel::PostHistoryModel(QStringList dayNames, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dayNames(std::move(dayNames)) {}

// Lowering both flags lets the view ask for a first page again. A page still being read for the
// old filters is the caller's to drop, since appendPage takes whatever rows it is given.
void PostHistoryModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_complete = false;
    m_pageAsked = false;
    endResetModel();
}

void PostHistoryModel::appendPage(const QList<PostRow>& rows, bool complete) {
    m_complete = complete;
    if (!rows.isEmpty()) {
        // Qt wants the last new row, not the one after it: 50 rows joining 200 are 200 to 249. An
        // empty page would give a last row before the first, so it skips the insertion.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
        m_rows.append(rows);
        endInsertRows();
    }
    // Only now: a view may ask for more while the rows go in, before the next page
    // can start after them.
    m_pageAsked = false;
}

std::optional<HistoryCursor> PostHistoryModel::nextPageAfter() const {
    if (m_rows.isEmpty())
        return std::nullopt;
    // The id breaks ties between posts of the same millisecond. Because the page starts at a row
    // and not at a count, posts recorded meanwhile at the top neither shift nor repeat rows.
    return HistoryCursor{m_rows.last().time, m_rows.last().id};
}

bool PostHistoryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_complete && !m_pageAsked;
}

void PostHistoryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    // Raised before the signal: a receiver that calls appendPage directly lowers it again, and
    // raising it afterwards would block every later page.
    m_pageAsked = true;
    emit pageWanted();
}

int PostHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PostHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

HistoryPage readHistoryPage(const QString& recordPath, const PostFilter& filter,
                            const std::optional<HistoryCursor>& after, int size) {
    return readRecordAt(recordPath, HistoryPage{}, [&](PostRecord& record) {
        // One row more than the page tells whether another page follows.
        HistoryPage page{record.historyPage(filter, after, size + 1).value, true};
        // With a size of 200, 201 rows are asked for. Getting 201 drops the last, which then opens
        // the next page because the cursor is the last row kept; getting exactly 200 leaves the
        // page complete.
        if (page.rows.size() > size) {
            page.rows.removeLast();
            page.complete = false;
        }
        return page;
    });
}

QStringList readRecordProjects(const QString& recordPath) {
    return readRecordAt(recordPath, QStringList(),
                        [](PostRecord& record) { return record.projects().value; });
}

// The rows of a history page carry no article and no body key, so the full view has to fetch its
// row here.
std::optional<PostRow> readPostRow(const QString& recordPath, qint64 id) {
    return readRecordAt(recordPath, std::optional<PostRow>(),
                        [id](PostRecord& record) { return record.post(id).value; });
}

// The names the window shows; the record, the log and tarnwell-post keep the
// English ones (outcomeName, arrivalName).
static QString shownOutcome(PostOutcome outcome) {
    switch (outcome) {
    case PostOutcome::Accepted:
        return PostHistoryModel::tr("accepted");
    case PostOutcome::Refused:
        return PostHistoryModel::tr("refused");
    case PostOutcome::Failed:
        return PostHistoryModel::tr("failed");
    case PostOutcome::Planned:
        return PostHistoryModel::tr("planned");
    case PostOutcome::Cancelled:
        return PostHistoryModel::tr("cancelled");
    case PostOutcome::Unknown:
        break;
    }
    // Also reached by a number in the record that matches no outcome, since the record casts what
    // it reads.
    return PostHistoryModel::tr("unknown");
}

static QString shownArrival(Arrival arrival) {
    switch (arrival) {
    case Arrival::Arrived:
        return PostHistoryModel::tr("arrived");
    case Arrival::Missing:
        return PostHistoryModel::tr("missing");
    case Arrival::NotChecked:
        break;
    }
    // An empty cell stands for an unchecked post; postRowDetails spells it out instead.
    return QString();
}

QString OutcomeText(const PostRow& row) {
    QString text = shownOutcome(row.outcome);
    if ((row.outcome == PostOutcome::Refused || row.outcome == PostOutcome::Failed) &&
        row.code != 0)
        text += QStringLiteral(" %1 %2").arg(row.code).arg(row.reply);
    // Trimming takes off the blank left by an empty reply: "refused 441 " becomes "refused 441".
    // With code 0 the reply is left out here and shows only in the tooltip and the full view.
    return text.trimmed();
}

QVariant PostHistoryModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes of another model or outside the table, so the row lookup below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PostRow& r = m_rows.at(index.row());
    if (role == Qt::ToolTipRole && index.column() == OutcomeColumn)
        return r.reply;
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case TimeColumn:
        // The record keeps UTC; only the display is local.
        return r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ProjectColumn:
        return r.project;
    case DayColumn:
        return dayText(r.day, m_dayNames);
    case MessageColumn:
        return r.message == NoMessageNumber ? QString() : QString::number(r.message);
    case NewsgroupsColumn:
        return r.newsgroups;
    case SubjectColumn:
        return r.subject;
    case OutcomeColumn:
        return OutcomeText(r);
    case MessageIdColumn:
        return r.messageId;
    case ServerIdColumn:
        return r.serverId;
    case ArrivalColumn:
        return shownArrival(r.arrival);
    case ServerColumn:
        return r.server;
    case ColumnCount:
        break;
    }
    return {};
}

QVariant PostHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Made at each call: the titles follow the translation in force.
    const QStringList titles{tr("Time"),    tr("Project"),    tr("Day"),
                             tr("Message"), tr("Newsgroups"), tr("Subject"),
                             tr("Outcome"), tr("Message-ID"), tr("Server's Message-ID"),
                             tr("Arrival"), tr("Server")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles stand in the order of Column, and a new column needs its title at the same place:
    // this lookup trusts the list to hold ColumnCount entries.
    return titles.at(section);
}

// Expects a row from readPostRow. One taken from the table would show an empty From and Date and
// count as unsigned, as its article was never loaded.
QString postRowDetails(const PostRow& r, const QStringList& dayNames) {
    QStringList lines{
        PostHistoryModel::tr("Time: %1")
            .arg(r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"))),
        PostHistoryModel::tr("Project: %1").arg(r.project),
        PostHistoryModel::tr("Day: %1").arg(dayText(r.day, dayNames)),
        PostHistoryModel::tr("Message: %1")
            .arg(r.message == NoMessageNumber ? PostHistoryModel::tr("(none)")
                                              : QString::number(r.message)),
        PostHistoryModel::tr("Newsgroups: %1").arg(r.newsgroups),
        PostHistoryModel::tr("Subject: %1").arg(r.subject),
        PostHistoryModel::tr("Outcome: %1").arg(shownOutcome(r.outcome)),
        PostHistoryModel::tr("Reply: %1")
            .arg((r.code ? QString::number(r.code) + u' ' : QString()) + r.reply),
        PostHistoryModel::tr("Message-ID: %1").arg(r.messageId),
        PostHistoryModel::tr("Server's Message-ID: %1").arg(r.serverId),
        PostHistoryModel::tr("Server: %1").arg(r.server),
        PostHistoryModel::tr("Arrival: %1")
            .arg(r.arrival == Arrival::NotChecked ? PostHistoryModel::tr("not checked")
                                                  : shownArrival(r.arrival)),
        PostHistoryModel::tr("From: %1").arg(r.article.From),
        PostHistoryModel::tr("Date: %1").arg(r.article.Date),
    };
    const QString signer = signatureKeyId(r.article.ExtraHeaders);
    const bool signedArticle = std::any_of(
        r.article.ExtraHeaders.cbegin(), r.article.ExtraHeaders.cend(),
        [](const QString& header) { return header.startsWith(QLatin1String("X-PGP-Sig:")); });
    // The header alone decides whether the article counts as signed; the key is named only when
    // signatureKeyId finds one.
    lines << PostHistoryModel::tr("Signed: %1")
                 .arg(!signedArticle     ? PostHistoryModel::tr("no")
                      : signer.isEmpty() ? PostHistoryModel::tr("yes")
                                         : PostHistoryModel::tr("yes, with key %1").arg(signer));
    // The signature's lines say nothing to a reader of this list: the line above does.
    for (const QString& header : r.article.ExtraHeaders)
        if (!header.startsWith(QLatin1String("X-PGP-Sig:")))
            lines << header;
    lines << PostHistoryModel::tr("Run: %1").arg(r.run);
    return lines.join(u'\n');
}
