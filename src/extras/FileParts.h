#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// A file posted the way binaries travel today: split into parts of a few hundred
// kilobytes, each part one article holding one yEnc block, with the subject
// TEXT "name" yEnc (p/N) that readers gather the parts by.
//
// The plan reads the file once, for the CRC of each part and of the whole. A part's
// body is made again from the file whenever it is wanted (never the whole file in
// memory), and the CRC the plan keeps for the part makes sure that a later attempt,
// a resumed run after a crash too, posts exactly the body the first attempt did.

// Servers refuse articles much above 1 MB; this leaves room for the encoding.
inline constexpr qint64 DefaultPartBytes = 700 * 1024;

// What a file was when it was planned, and how it is split.
struct FilePlan {
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0; // the file's last change, ms since the epoch (UTC)
    quint32 crc = 0;       // of the whole file
    qint64 partBytes = DefaultPartBytes;
    QList<quint32> partCrcs; // one per part, part 1 first

    int partCount() const { return int(partCrcs.size()); }
    QString name() const; // what the header and the subjects carry

    // The plan as one line of text, for a record to keep beside the run's other
    // steps, and back; a damaged text is refused.
    QByteArray toText() const;
    static Result<FilePlan> fromText(const QByteArray& text);

    bool operator==(const FilePlan&) const = default;
};

// One part: its number (from 1) and the byte range of the file it holds.
struct FilePart {
    int number = 0;
    int total = 0;
    qint64 begin = 0;
    qint64 size = 0;
    quint32 crc = 0;
};

// Reports the bytes read so far, now and then; on the thread that plans.
using PlanProgress = std::function<void(qint64 bytesRead, qint64 totalBytes)>;

// Reads the file at path once and splits it into parts of partBytes (the last one
// shorter; an empty file is one empty part). Setting stop ends it with a failure
// whose text is empty. A name that the header cannot carry (with a line break) is
// refused.
Result<FilePlan> planFileParts(const QString& path, qint64 partBytes = DefaultPartBytes,
                               const PlanProgress& progress = {},
                               const std::atomic<bool>* stop = nullptr);

// Part number (1 to partCount()) of the plan.
FilePart partOf(const FilePlan& plan, int number);

// TEXT "name" yEnc (p/N); without a text, "name" yEnc (p/N).
QString partSubject(const QString& text, const FilePlan& plan, int number);

// What names one part of one file's content, the same whenever and wherever the
// plan is rebuilt: a seed for its Message-ID and a key for a record.
QString partIdentity(const FilePlan& plan, int number);

// The article body of part number: its yEnc block read from the file now. Fails
// when the file cannot be read or is no longer what the plan saw (its size, its
// time of change, or the part's CRC differ), so that a retry never sends different
// bytes under the same Message-ID.
Result<QByteArray> partBody(const FilePlan& plan, int number);

// What a record keeps in place of a part's body: one line that names the file, what
// it was when planned and which part, from which partBody() makes the body again.
// Small whatever the file's size, so the record never holds the file itself.
QString partReference(const FilePlan& plan, int number);
// The plan and part number of a reference; nothing for any other text (a message
// body that merely looks like one, or a damaged reference). The plan holds the CRC
// of that part alone: enough for partBody() of it.
struct PartReference {
    FilePlan plan;
    int number = 0;
};
std::optional<PartReference> readPartReference(QStringView text);
