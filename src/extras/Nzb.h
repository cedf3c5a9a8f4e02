#pragma once

#include "common/SafeFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The index downloaders fetch a posted file by: an NZB 1.1 document (XML) that
// names the file's articles by Message-ID.

struct NzbSegment {
    qint64 bytes = 0;  // the size of the posted article
    int number = 0;    // the part's number, from 1
    QString messageId; // with or without its angle brackets
};

struct NzbFile {
    QString poster;             // the From of the articles
    QDateTime date;             // when they were posted
    QString subject;            // of the first part
    QStringList groups;         // the Newsgroups, one name each
    QList<NzbSegment> segments; // only the parts the server accepted
};

// The document for the files, in UTF-8.
QByteArray nzbDocument(const QList<NzbFile>& files);

// Writes the document for file to path through the safe write (the old file stays
// whole when it fails). A file without accepted parts gives no document.
SafeWriteResult writeNzbFile(const QString& path, const NzbFile& file);

// The path of the index beside the posted file: its own path and ".nzb".
QString nzbPathBeside(const QString& postedPath);
