/*
 * Changes and queries a day's messages and batch. Messages are indexed from 0 but entries number
 * them from 1, so index p is matched against p + 1, and batchEntryIndex converts back. An entry
 * without a usable number reads as 0, so it matches no message and is not renumbered. Adding and
 * deleting check their limits before they change anything.
 */
#include "DayRules.h"

#include "editor/BatchEntry.h"

QList<int> RefreshBatchEntries(DaySlot& day, int p, const QString& subject,
                               const QString& newsgroups) {
    QList<int> rewritten;
    const int n = p + 1;
    for (int i = 0; i < day.Batch.size(); ++i) {
        const QString& entry = day.Batch.at(i);
        if (batchEntryNumber(entry) != n)
            continue;
        const auto parts = readBatchEntryParts(entry);
        // An entry that already matches is left out of the result, so the caller announces only
        // rows that really changed.
        if (parts && parts->subject == subject && parts->newsgroups == newsgroups)
            continue;
        day.Batch[i] = makeBatchEntry(n, subject, newsgroups);
        rewritten.append(i);
    }
    return rewritten;
}

void DropMessageFromBatch(DaySlot& day, int p) {
    const int n = p + 1;
    day.Batch.removeIf([n](const QString& entry) { return batchEntryNumber(entry) == n; });
    // The entries of message n are gone by now, so lowering the later numbers cannot make them
    // clash with it. With n = 3, 5<a>b becomes 4<a>b.
    for (QString& entry : day.Batch) {
        const int number = batchEntryNumber(entry);
        if (number > n)
            entry = QString::number(number - 1).append(batchEntryTail(entry));
    }
}

bool DeleteMessage(DaySlot& day, int p) {
    // A day keeps at least one message, so the last one left cannot be deleted.
    if (day.LastIndex() == 0 || p < 0 || p > day.LastIndex())
        return false;
    DropMessageFromBatch(day, p);
    day.Messages.removeAt(p);
    return true;
}

bool appendMessage(DaySlot& day) {
    if (day.LastIndex() >= MaxLastIndex)
        return false;
    day.Messages.append(Message{});
    return true;
}

bool canAddToBatch(const DaySlot& day, int p) {
    const int n = p + 1;
    if (day.Batch.size() >= MaxLastIndex)
        return false;
    for (const QString& entry : day.Batch) {
        if (batchEntryNumber(entry) == n)
            return false;
    }
    return true;
}

bool AddToBatch(DaySlot& day, int p, const QString& subject, const QString& newsgroups) {
    if (!canAddToBatch(day, p))
        return false;
    const int n = p + 1;
    day.Batch.append(makeBatchEntry(n, subject, newsgroups));
    return true;
}

void RememberSubject(RecentSubjects& recent, const QString& subject) {
    const QString upper = subject.toUpper();
    for (const QString& slot : recent) {
        // An empty slot equals an empty subject, so that is not recorded while a slot is still
        // free.
        if (slot.toUpper() == upper)
            return;
    }
    // Runs from the last slot down so that each value is moved on before its slot is overwritten;
    // the oldest subject drops out.
    for (int i = RecentSubjectSlots - 1; i > 0; --i)
        recent[i] = std::move(recent[i - 1]);
    recent[0] = subject;
}

int batchEntryIndex(const DaySlot& day, const QString& entry) {
    const int number = batchEntryNumber(entry);
    // Rejects 0 as well as numbers past the day's last message, which a hand-edited entry may
    // hold.
    if (number < 1 || number > day.LastIndex() + 1)
        return -1;
    return number - 1;
}

DayControls enabledDayControls(const DaySlot& day, bool complete, bool entrySelected) {
    DayControls controls;
    controls.newMessage = complete && day.LastIndex() < MaxLastIndex;
    controls.post = complete;
    controls.addToBatch = complete;
    controls.paging = complete;
    // Depends on the batch alone, so it can be posted while the message shown is incomplete.
    controls.postBatch = !day.Batch.isEmpty();
    controls.removeEntry = entrySelected;
    controls.deleteMessage = day.LastIndex() > 0;
    return controls;
}

bool remembersSubjectOn(SubjectLeft how) {
    // Deleting a message before the last keeps the position: nothing is left, the
    // boxes are only refilled, so nothing is recorded.
    return how != SubjectLeft::DeletingOther;
}
