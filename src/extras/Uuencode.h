#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// The uuencoded block that "Paste UUE" appends to a message body: "begin 644 " and
// the file name, one "M" line per full 45 bytes, a shorter last line when bytes
// remain, a line holding a single blank, and "end", each line ended by CR LF. The
// value 0 is written as a blank, never as a backquote.

// The encoding of one run of bytes: blanks (code 32) pad it to a multiple of three,
// and every three bytes become four characters of codes 32 to 95.
QString UuencodeBytes(QByteArrayView bytes);

// The name that the begin line carries: what follows the last "/" of the path
// (the search starting at its second-to-last character), or the whole path.
QString UuencodeName(const QString& path);

// Reports how many full lines are done out of the file's total. Called with 0 at
// the start, about every 15 ms of work while encoding (where the window yields
// to the event loop), and with 0 again at the end when the file had full lines.
using UuencodeProgress = std::function<void(qint64 linesDone, qint64 totalLines)>;

struct UuencodeResult {
    bool ok = false;
    QString block; // the whole block when ok
    QString error; // the system's text for the failure otherwise
};

UuencodeResult UuencodeFile(const QString& path, const UuencodeProgress& progress = {});
