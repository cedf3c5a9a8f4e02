#pragma once

#include "project/Project.h"

#include <QList>
#include <QString>

// The rules that keep a day's messages, its batch and the recent subjects in step.
// Plain functions over the project's values; the day tabs only call them.

// Rewrites every batch entry naming message index p whose subject or newsgroups
// part differs from the given texts (or which is malformed) in the proper format,
// at its place. Returns the positions rewritten.
QList<int> RefreshBatchEntries(DaySlot& day, int p, const QString& subject,
                               const QString& newsgroups);

// Before message index p is deleted: removes its entries and numbers the entries of
// later messages one lower, keeping the rest of their text and the list's order.
void DropMessageFromBatch(DaySlot& day, int p);

// Deletes message index p, batch first, moving later messages down one index.
// Does nothing when the day holds one message or p names none. Returns whether a
// message went.
bool DeleteMessage(DaySlot& day, int p);

// Appends an empty message; refused (false) when the day is full.
bool appendMessage(DaySlot& day);

// Whether the entry for message index p may go in: no entry has its number yet and
// the batch is not full.
bool canAddToBatch(const DaySlot& day, int p);

// Appends the entry for message index p unless an entry with its number is there
// already or the batch is full. Returns whether it was added.
bool AddToBatch(DaySlot& day, int p, const QString& subject, const QString& newsgroups);

// Records a subject in slot 1 unless some slot equals it regardless of case.
void RememberSubject(RecentSubjects& recent, const QString& subject);

// The message index a batch entry names, or -1 when it names no message of the day.
int batchEntryIndex(const DaySlot& day, const QString& entry);

// Which of a day tab's controls the user may use, for the message shown.
struct DayControls {
    bool newMessage = false;  // "New"
    bool post = false;        // "Post this message"
    bool addToBatch = false;  // "Add this message to batch"
    bool paging = false;      // the scroll bar
    bool postBatch = false;   // "Post Batch"
    bool removeEntry = false; // "Remove"
    bool deleteMessage = false;
};
// complete: the newsgroups line, subject and body shown are all non-empty.
DayControls enabledDayControls(const DaySlot& day, bool complete, bool entrySelected);

// Why a tab's subject box text is recorded in the recent subjects: the box
// holds the subject of the message or tab being left.
enum class SubjectLeft {
    Paging,        // another message of the day is shown (including "New")
    DeletingLast,  // the last message went, and the one before it is shown
    DeletingOther, // a message before the last went; the next one takes its place
    SwitchingTab,  // another day's tab comes to the front
};
// Whether leaving the subject that way records it.
bool remembersSubjectOn(SubjectLeft how);
