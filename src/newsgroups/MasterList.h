#pragma once

#include "common/SafeFile.h"

#include <QString>
#include <QStringList>

// "newslist.dat" in the data folder: the master list shared by every project.
// Windows-1252 lines ended by CR LF: the number of items, then one item a line.

inline const QString MasterListFileName = QStringLiteral("newslist.dat");

// The items of the file, at most as many as its first line announces. A missing
// or unreadable file, or a first line without a number, gives no items; a file
// that ends early gives the items it holds. Each line is read as a delimited
// field: leading blanks skipped, ended by a comma or the line's end.
QStringList readMasterList(const QString& path);

// Replaces the file whole; a failed write leaves the previous file as it was.
SafeWriteResult writeMasterList(const QString& path, const QStringList& items);

// The items that contain text, case counting, in their order; none for an empty text.
QStringList FindInMasterList(const QStringList& items, const QString& text);
