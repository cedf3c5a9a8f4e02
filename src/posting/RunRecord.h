#pragma once

#include "common/Result.h"
#include "posting/PostRecord.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What became of a sent article, for its row.
struct SentOutcome {
    PostOutcome outcome = PostOutcome::Unknown;
    int code = 0;
    QString reply;
    QString serverId;
    QDateTime sentAt; // when the article went out; invalid: the row keeps its time
    QString server;   // the host text of the server that answered
};

// The post record as one posting run keeps it, on the run's thread. Every read goes
// through here and writes what is held first, so the run never reads an outcome it
// has not written. What is held are the outcomes of the articles just answered:
// they go to the record together, at the latest HeldOutcomeMs after the first of
// them, and at once when anything else touches the record or the run ends. Each
// outcome changes a row in most of the record's indexes, so writing them one at a
// time cost more than posting them on a local server; an outcome lost with the
// program leaves its row planned, and the next run looks the article up by its
// Message-ID. A failed write is the run's end: the run stops with the reason.
class RunRecord {
public:
    // An empty path keeps no record: nothing is looked up, resumed or superseded.
    explicit RunRecord(QString path);
    ~RunRecord();
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    bool isKept() const { return m_record != nullptr; }

    // Opens the record and begins the run in it: a new run, or with resume the latest
    // run of the day's batch, when there is one (resumed() says which). Both write to
    // the record, so a record that cannot be written fails here, before anything is
    // posted. resumable, when given, may turn down the latest run (a run of another
    // file): a new run begins instead.
    using Resumable = std::function<bool(PostRecord& record, const PostRecord::RunStart& run)>;
    Result<void> open(const QString& project, int day, int mode, bool resume, const QDate& today,
                      const QStringList& repeated, const Resumable& resumable = {});
    bool resumed() const { return m_resumed; }
    qint64 runId() const { return m_run.id; }
    const PostRecord::RunStart& run() const { return m_run; }

    // The rows of the articles the run is about to send, planned, on the disk before
    // the first goes out; their ids in order.
    Result<QList<qint64>> plan(QList<PostRow> rows);
    // The outcome of a row, held until it is due, flush() or the next use of the record.
    void hold(qint64 rowId, const SentOutcome& outcome);
    // Writes the held outcomes once the first of them has waited HeldOutcomeMs.
    Result<void> flushWhenDue();
    // Writes the held outcomes, if any.
    Result<void> flush();
    // Writes an outcome at once.
    Result<void> write(qint64 rowId, const SentOutcome& outcome);
    Result<void> remove(qint64 rowId);
    Result<void> setArrival(qint64 rowId, Arrival arrival);

    // What the run reads; each writes the held outcome first, and a read that fails
    // is a failure as a write is.
    Result<QList<PostRow>> unresolved(const QString& project, int day);
    Result<void> removeUnsent(const QString& project, int day);
    Result<QHash<int, int>> acceptedSinceRunBegan(const QString& project, int day);
    Result<QString> lastAcceptedId(const QString& project, int day, int message,
                                   const QString& newsgroups);
    Result<QList<PostRow>> acceptedInRun();
    // One row whole, the stored article included.
    Result<std::optional<PostRow>> post(qint64 rowId);

    // The run's end: the held outcome written, the rows of articles never sent
    // removed, and the run itself when it wrote nothing.
    Result<void> end();

private:
    // Runs one step of the record after writing what is held.
    template <typename T, typename Step> Result<T> use(Step step);
    // The held outcomes in one transaction.
    Result<void> writeHeld();

    QString m_path;
    std::unique_ptr<PostRecord> m_record;
    PostRecord::RunStart m_run;
    bool m_resumed = false;
    QList<std::pair<qint64, SentOutcome>> m_held;
    QElapsedTimer m_heldSince; // since the first outcome held
};

// How long an outcome may wait for others to share its write: short beside the
// time in which a person or a scheduler could notice.
inline constexpr int HeldOutcomeMs = 20;

// "The post record cannot be opened: REASON. Nothing was posted."
QString RecordRefusedText(const QString& reason);
// "The post record cannot be written: REASON"
QString RecordWriteFailedText(const QString& reason);
