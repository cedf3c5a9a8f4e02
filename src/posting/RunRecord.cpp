/*
 * Keeps the account of one posting run in the post record. open() resumes or begins the run, the
 * rows of its articles are planned, their outcomes are held or written, and end() tidies up and
 * lets the record go. After open(), access goes through use(), which writes the held outcomes
 * first and turns the call into an empty success when no record is open. Failures come back as
 * results for the run to act on.
 */
#include "RunRecord.h"

#include "posting/PostingSettings.h"

QString RecordRefusedText(const QString& reason) {
    return QStringLiteral("The post record cannot be opened: %1. Nothing was posted.").arg(reason);
}

QString RecordWriteFailedText(const QString& reason) {
    return QStringLiteral("The post record cannot be written: ") + reason;
}

RunRecord::RunRecord(QString path)
    : m_path(std::move(path)) {}

// The record's connection belongs to the thread that ran the run, which destroys it.
RunRecord::~RunRecord() = default;

// Without an open record (an empty path, a failed open() or after end()) the step is skipped and
// the caller gets an empty value as success. Otherwise a failure to write the held outcomes is
// returned and the step does not run.
template <typename T, typename Step> Result<T> RunRecord::use(Step step) {
    if (!m_record) {
        if constexpr (std::is_void_v<T>)
            return Result<T>::success();
        else
            return Result<T>::success({});
    }
    if (!m_held.isEmpty())
        if (const Result<void> written = writeHeld(); !written)
            return Result<T>::failure(written.error);
    return step(*m_record);
}

Result<void> RunRecord::open(const QString& project, int day, int mode, bool resume,
                             const QDate& today, const QStringList& repeated,
                             const Resumable& resumable) {
    if (m_path.isEmpty())
        return Result<void>::success();
    // Stays local until the run has begun, so a failure on the way leaves isKept() false.
    auto record = std::make_unique<PostRecord>(m_path);
    if (!record->opened())
        return record->opened();
    if (const int keepDays = recordKeepDays(); keepDays > 0)
        record->prune(keepDays);
    if (resume) {
        const auto latest = record->latestRun(project, day, mode).value;
        if (latest && (!resumable || resumable(*record, *latest))) {
            if (const Result<void> resumed = record->resumeRun(latest->id); !resumed)
                return resumed;
            // The start time of the earlier run comes along, so acceptedSinceRunBegan() also
            // counts what was accepted before the interruption.
            m_run = *latest;
            m_resumed = true;
        }
    }
    // Also reached when resuming was asked for but no run was found, or resumable turned it down.
    if (!m_resumed) {
        const Result<qint64> started = record->startRun(project, day, mode, today, repeated);
        if (!started)
            return Result<void>::failure(started.error);
        m_run.id = started.value;
        m_run.started = QDateTime::currentDateTimeUtc();
        m_run.runDate = today;
        m_run.repeated = repeated;
    }
    m_record = std::move(record);
    return Result<void>::success();
}

Result<QList<qint64>> RunRecord::plan(QList<PostRow> rows) {
    for (PostRow& row : rows)
        row.run = m_run.id;
    return use<QList<qint64>>([&rows](PostRecord& record) { return record.addPosts(rows); });
}

void RunRecord::hold(qint64 rowId, const SentOutcome& outcome) {
    if (!m_record || rowId <= 0)
        return;
    // Only the first outcome starts the clock. With outcomes held at 0, 8 and 15 ms, all three
    // fall due by the first one's age, so a steady stream cannot put the write off.
    if (m_held.isEmpty())
        m_heldSince.start();
    m_held.append({rowId, outcome});
}

Result<void> RunRecord::writeHeld() {
    // Works on m_record directly, because use() calls this function. The first outcome that fails
    // ends the loop and its error is returned.
    const Result<void> written = m_record->writeTogether([this] {
        for (const auto& [rowId, o] : std::as_const(m_held))
            if (Result<void> set = m_record->setOutcome(rowId, o.outcome, o.code, o.reply,
                                                        o.serverId, o.sentAt, o.server);
                !set)
                return set;
        return Result<void>::success();
    });
    m_held.clear(); // written, or the run ends with the failure
    return written;
}

Result<void> RunRecord::flushWhenDue() {
    // The empty check comes first, since the clock means something only while an outcome is held.
    if (m_held.isEmpty() || !m_heldSince.hasExpired(HeldOutcomeMs))
        return Result<void>::success();
    return flush();
}

Result<void> RunRecord::flush() {
    // The step does nothing; use() has written the held outcomes before reaching it.
    return use<void>([](PostRecord&) { return Result<void>::success(); });
}

Result<void> RunRecord::write(qint64 rowId, const SentOutcome& o) {
    return use<void>([&](PostRecord& record) {
        // Tested inside the step, so the held outcomes are written even when the id names no row.
        if (rowId <= 0)
            return Result<void>::success();
        return record.setOutcome(rowId, o.outcome, o.code, o.reply, o.serverId, o.sentAt, o.server);
    });
}

Result<void> RunRecord::remove(qint64 rowId) {
    return use<void>([rowId](PostRecord& record) { return record.removePost(rowId); });
}

Result<void> RunRecord::setArrival(qint64 rowId, Arrival arrival) {
    return use<void>([=](PostRecord& record) { return record.setArrival(rowId, arrival); });
}

Result<QList<PostRow>> RunRecord::unresolved(const QString& project, int day) {
    return use<QList<PostRow>>([&](PostRecord& record) { return record.unresolved(project, day); });
}

Result<void> RunRecord::removeUnsent(const QString& project, int day) {
    return use<void>([&](PostRecord& record) { return record.removeUnsent(project, day); });
}

Result<QHash<int, int>> RunRecord::acceptedSinceRunBegan(const QString& project, int day) {
    return use<QHash<int, int>>(
        [&](PostRecord& record) { return record.acceptedSince(project, day, m_run.started); });
}

Result<QString> RunRecord::lastAcceptedId(const QString& project, int day, int message,
                                          const QString& newsgroups) {
    return use<QString>([&](PostRecord& record) {
        return record.lastAcceptedId(project, day, message, newsgroups);
    });
}

Result<std::optional<PostRow>> RunRecord::post(qint64 rowId) {
    return use<std::optional<PostRow>>([rowId](PostRecord& record) { return record.post(rowId); });
}

Result<QList<PostRow>> RunRecord::acceptedInRun() {
    return use<QList<PostRow>>(
        [this](PostRecord& record) { return record.acceptedInRun(m_run.id); });
}

Result<void> RunRecord::end() {
    // The order matters. use() first writes the held outcomes, so the row of an answered article
    // is no longer planned when removePlanned() runs; only then can a run left without rows be
    // recognised as empty.
    const Result<void> ended = use<void>([this](PostRecord& record) {
        const Result<void> removed = record.removePlanned(m_run.id);
        return removed ? record.removeEmptyRun(m_run.id) : removed;
    });
    // Let go even after a failure; a later call finds no record and does nothing.
    m_record.reset();
    return ended;
}
