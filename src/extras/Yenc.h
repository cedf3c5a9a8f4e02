#pragma once

#include "project/MessageText.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>

class QFile;

// yEnc (version 1.3 of its draft): every byte b is written as the character
// (b + 42) mod 256; a critical result is written as "=" and (result + 64) mod 256.
// Critical are NUL, LF, CR and "=" anywhere, TAB and blank at a line's start or end,
// and "." at a line's start (so that no line needs dot-stuffing). A line ends after
// YencLineLength characters, or one more when an escape pair crosses the limit.

inline constexpr int YencLineLength = 128;

// The CRC-32 that the trailer lines carry (the one of zlib and PKZIP).
class Crc32 {
public:
    void update(QByteArrayView bytes);
    quint32 value() const { return ~m_state; }

private:
    quint32 m_state = 0xFFFFFFFFu;
};
quint32 crc32Of(QByteArrayView bytes);
// Eight lower-case hexadecimal digits.
QByteArray crc32Text(quint32 crc);

// Which characters beside the critical ones are escaped too. The draft lets an
// encoder escape any character, and every decoder must take it.
enum class YencEscapes {
    Standard,
    // Also the no-break space (0xA0): a block pasted into the message box comes
    // back from the box with its no-break spaces turned into blanks.
    TextBox,
};

// Turns a run of bytes, given in pieces, into yEnc data lines ended by CR LF.
class YencEncoder {
public:
    explicit YencEncoder(YencEscapes escapes = YencEscapes::Standard,
                         int lineLength = YencLineLength);

    // The most characters that encoding bytes bytes in one call can write.
    static qsizetype maxEncodedSize(qsizetype bytes, int lineLength = YencLineLength);

    // Writes the encoding of in at out, which has room for maxEncodedSize(in.size()),
    // and returns the end of what it wrote. last says that no byte follows in: its
    // last line is then ended (a blank or TAB there is escaped).
    char* encode(QByteArrayView in, char* out, bool last);
    // The same, appended to out.
    void encode(QByteArrayView in, QByteArray& out, bool last);

private:
    bool m_escapeNbsp = false;
    int m_lineLength = YencLineLength;
    int m_column = 0; // characters on the current line
};

// The lines around the data of one block: the whole file (part 0), or part number
// of total, holding the file's bytes from offset begin on, size of them.
struct YencBlock {
    QByteArray name; // as it goes on the wire
    qint64 fileSize = 0;
    int number = 0; // 0: the whole file in one block, no part lines
    int total = 0;
    qint64 begin = 0;
    qint64 size = 0;
};
// "=ybegin ..." and, for a part, "=ypart begin= end=" (counting from 1), with CR LF.
QByteArray yencHeader(const YencBlock& block);
// "=yend size= ..." with CR LF: the block's CRC as crc32 of a whole file, or as
// pcrc32 of a part; the last part also gives fileCrc as crc32.
QByteArray yencTrailer(const YencBlock& block, quint32 blockCrc, quint32 fileCrc = 0);

// The name that "=ybegin" carries: what follows the last "/" of the path.
QString yencName(const QString& path);

// The failure of a file that is shorter, or different, than when it was planned.
QString FileChangedText(const QString& name);

// About how many characters the single block of a file of fileBytes bytes takes:
// its escapes are counted at the rate random bytes give (4 of 256).
qint64 yencEstimatedLength(qint64 fileBytes, qsizetype nameLength);

struct YencodeResult {
    bool ok = false;
    bool stopped = false; // ended early because stop was set
    QString error;        // the system's text for a failure
    quint32 crc = 0;      // of the bytes encoded
};

// Takes the encoding piece by piece, in order.
using YencSink = std::function<void(QByteArrayView piece)>;
// Reports how many of the block's bytes are encoded: 0 at the start, now and then
// while encoding. Called on the thread that encodes.
using YencProgress = std::function<void(qint64 bytesDone, qint64 totalBytes)>;

// Streams the data lines of size bytes of file, from its current position on,
// into sink through a buffer of fixed size. Setting stop (from any thread) ends it
// at the next piece. A file shorter than size is a failure.
YencodeResult yencodeRange(QFile& file, qint64 size, YencEncoder& encoder, const YencSink& sink,
                           const YencProgress& progress = {},
                           const std::atomic<bool>* stop = nullptr);

// Streams the single block of the file at path (header, data, trailer) into sink.
// name is the name as the header carries it.
YencodeResult YencodeFile(const QString& path, const QByteArray& name, const YencSink& sink,
                          YencEscapes escapes = YencEscapes::Standard,
                          const YencProgress& progress = {},
                          const std::atomic<bool>* stop = nullptr);

// A message body with the single block of a file appended, as "Paste yEnc" makes
// it: the block starts a line of its own, and its bytes become the characters the
// project file holds for them (Windows-1252, a byte a character), escaped for the
// message box (YencEscapes::TextBox). Nothing when the encoding failed or stopped.
struct YencodedBody {
    YencodeResult result;
    MessageText body;
};
// onAppended, when given, sees each text appended to the body as it comes.
using YencTextSink = std::function<void(QAnyStringView appended)>;
YencodedBody appendYencodedFile(const MessageText& body, const QString& path,
                                const YencProgress& progress = {},
                                const std::atomic<bool>* stop = nullptr,
                                const YencTextSink& onAppended = {});
