#pragma once

#include "project/MessageText.h"

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>

// The uuencoded block that "Paste UUE" appends to a message body: "begin 644 " and
// the file name, one "M" line per full 45 bytes, a shorter last line when bytes
// remain, the zero-length line "`", and "end", each line ended by CR LF. Apart from
// the CR, the lines are those of the common uuencode tools: the value 0 is written
// as a backquote and a short last group is padded with zero bytes, since blanks at
// the end of a line do not survive many editors and servers, and strict decoders
// reject them.

// The encoding of one run of bytes: zero bytes pad it to a multiple of three, and
// every three bytes become four characters of codes 33 to 96.
QString uuencodeBytes(QByteArrayView bytes);

// The name that the begin line carries: what follows the last "/" of the path
// (the search starting at its second-to-last character), or the whole path.
QString uuencodeName(const QString& path);

// The length in characters of the block for a file of fileBytes bytes whose begin
// line names nameLength characters.
qint64 uuencodedLength(qint64 fileBytes, qsizetype nameLength);

// Reports how many full lines are done out of the file's total: with 0 at the
// start, now and then while encoding, and with 0 again at the end when the file
// had full lines. Called on the thread that encodes.
using UuencodeProgress = std::function<void(qint64 linesDone, qint64 totalLines)>;

// Takes the block piece by piece, in order. The pieces are ASCII, but for the second
// one: the file name of the begin line, in UTF-8.
using UuencodeSink = std::function<void(QByteArrayView piece)>;

struct UuencodeResult {
    bool ok = false;
    bool stopped = false; // ended early because stop was set
    QString error;        // the system's text for a failure
};

// Streams the block of the file at path into sink through a buffer of fixed size,
// whatever the file's length. Setting stop (from any thread) ends it at the next
// piece.
UuencodeResult UuencodeFile(const QString& path, const UuencodeSink& sink,
                            const UuencodeProgress& progress = {},
                            const std::atomic<bool>* stop = nullptr);

// A message body with the block of a file appended, as "Paste UUE" makes it: the
// begin line starts a line of its own, so a body that does not end with a line
// break gets CR LF first. Nothing when the encoding failed or was stopped.
struct UuencodedBody {
    UuencodeResult result;
    MessageText body;
};
// onAppended, when given, sees each text appended to the body as it comes, so that
// a caller can build its own form of the result alongside. The encoded lines come
// as Latin-1 views of the encoder's own bytes, converted by nobody in between.
using UuencodeTextSink = std::function<void(QAnyStringView appended)>;
UuencodedBody appendUuencodedFile(const MessageText& body, const QString& path,
                                  const UuencodeProgress& progress = {},
                                  const std::atomic<bool>* stop = nullptr,
                                  const UuencodeTextSink& onAppended = {});
