#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A batch entry is the message number, "<", the subject, ">" and the newsgroups
// line. Readers rely on the number alone; the two text parts are a copy for the
// user's eye and may be malformed in a hand-edited file.

QString makeBatchEntry(int number, const QString& subject, const QString& newsgroups);

// The value of the digits at the start of the entry; 0 (naming no message) when it
// begins with no digit. Values beyond any possible message number read as 0 too.
int batchEntryNumber(QStringView entry);

// The entry's subject (between the first "<" and the first ">") and newsgroups
// (all after the first ">"). Empty when the entry lacks "<" or ">", or its ">"
// comes before its "<": such an entry is not in the proper format.
struct BatchEntryParts {
    QStringView subject;
    QStringView newsgroups;
};
std::optional<BatchEntryParts> readBatchEntryParts(QStringView entry);

// The entry's own text after its leading digits: what renumbering keeps.
QStringView batchEntryTail(QStringView entry);
