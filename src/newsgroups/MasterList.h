#pragma once

#include "common/SafeFile.h"
#include "newsgroups/SortedTextModel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// "newslist.dat" in the data folder: the master list shared by every project.
// Windows-1252 lines ended by CR LF: the number of items, then one item a line.

inline const QString MasterListFileName = QStringLiteral("newslist.dat");

// The list and the server's time when it was last fetched, which the next
// NEWGROUPS asks from. The time follows the items on a line of its own, "last
// fetch: yyyymmddhhmmss" (UTC), where a reader that takes only the announced
// number of items never looks; a file without it has no time (invalid).
struct MasterListFile {
    QStringList items;
    QDateTime lastFetch;
};

// The items of the file, at most as many as its first line announces. A missing
// or unreadable file, or a first line without a number, gives no items; a file
// that ends early gives the items it holds. Each line is read as a delimited
// field: leading blanks skipped, ended by a comma or the line's end.
MasterListFile readMasterListFile(const QString& path);
QStringList readMasterList(const QString& path);

// Replaces the file whole; a failed write leaves the previous file as it was. An
// invalid lastFetch writes no time.
SafeWriteResult writeMasterList(const QString& path, const QStringList& items,
                                const QDateTime& lastFetch = {});

// The items of batch (in the model's order) whose group neither the master list
// nor an earlier item of batch holds: what a refresh adds.
SortedTextModel::SortedItems unlistedGroups(const SortedTextModel& master,
                                            SortedTextModel::SortedItems batch);

// The items that contain text, case counting, in their order; none for an empty text.
QStringList FindInMasterList(const QStringList& items, const QString& text);
