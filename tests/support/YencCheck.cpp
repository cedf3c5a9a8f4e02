/*
 * Turns yEnc articles back into data in three independent ways, so that encoder output can be
 * compared with each. decodeYencBlock works in memory on one body and stops at the first broken
 * rule, while the other two functions hand all articles to an external program and block until it
 * exits. Failures come back in the result, not as exceptions, so callers look at ok or ran before
 * trusting data. The external decoders share no state with the in-memory one.
 */
#include "YencCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Expects the text after the line's tag. For "line=128 size=5 name=a b.bin" the name is found at
// 15, so the head is "line=128 size=5" and the value starts at 21, past the six characters of "
// name=". A repeated keyword keeps its last value.
QMap<QByteArray, QByteArray> keywords(const QByteArray& line) {
    QMap<QByteArray, QByteArray> found;
    // The name is the last keyword and takes the rest of the line, blanks and all.
    const qsizetype name = line.indexOf(" name=");
    const QByteArray head = name < 0 ? line : line.left(name);
    for (const QByteArray& word : head.split(' ')) {
        const qsizetype eq = word.indexOf('=');
        // Skips the empty words that double blanks produce, and words without a key before the
        // equals sign.
        if (eq > 0)
            found.insert(word.left(eq), word.mid(eq + 1));
    }
    if (name >= 0)
        found.insert("name", line.mid(name + 6));
    return found;
}

// Starts from a fresh result, so data decoded before the error is dropped and ok stays false.
DecodedYenc failed(const QString& why) {
    DecodedYenc d;
    d.error = why;
    return d;
}

} // namespace

// Expects a body whose dot-stuffing is already undone, since a leading dot is an error here. Line
// numbers in errors count from 0 at the top of the body. Size and CRC are not compared; their
// keywords are left in the maps for the caller.
DecodedYenc decodeYencBlock(const QByteArray& body, int lineLength) {
    QList<QByteArray> lines = body.split('\n');
    qsizetype at = 0;
    while (at < lines.size() && !lines[at].startsWith("=ybegin "))
        ++at;
    if (at == lines.size())
        return failed(QStringLiteral("no =ybegin line"));
    DecodedYenc d;
    for (; at < lines.size(); ++at) {
        QByteArray line = lines[at];
        if (!line.endsWith('\r'))
            return failed(QStringLiteral("line %1 does not end with CR LF").arg(at));
        // The split took the LF, so with this CR gone any other CR is a stray one.
        line.chop(1);
        if (line.contains('\r') || line.contains('\0'))
            return failed(QStringLiteral("line %1 holds a bare CR or a NUL").arg(at));
        // Keyword lines are handled before the length and blank checks, so a long file name does
        // not count against lineLength.
        if (line.startsWith("=ybegin ")) {
            d.begin = keywords(line.mid(8));
            continue;
        }
        if (line.startsWith("=ypart ")) {
            d.part = keywords(line.mid(7));
            continue;
        }
        if (line.startsWith("=yend ")) {
            d.end = keywords(line.mid(6));
            d.ok = true;
            return d;
        }
        // An escape pair may not be split across lines. With lineLength 128, an equals sign in
        // column 128 takes its partner into column 129, and only then is 129 accepted.
        const bool escapedEnd = line.size() >= 2 && line[line.size() - 2] == '=';
        if (line.size() > lineLength + (escapedEnd ? 1 : 0))
            return failed(QStringLiteral("line %1 is %2 long").arg(at).arg(line.size()));
        if (line.startsWith('.') || line.startsWith(' ') || line.startsWith('\t'))
            return failed(QStringLiteral("line %1 starts with a dot or a blank").arg(at));
        if (line.endsWith(' ') || line.endsWith('\t'))
            return failed(QStringLiteral("line %1 ends with a blank").arg(at));
        for (qsizetype i = 0; i < line.size(); ++i) {
            uchar c = uchar(line[i]);
            if (c == '=') {
                if (++i == line.size())
                    return failed(QStringLiteral("line %1 ends with an escape").arg(at));
                // Byte 224 plus 42 wraps to 10, a LF, so it travels as "=J": 74 - 64 gives 10, and
                // 10 - 42 wraps back to 224.
                c = uchar(uchar(line[i]) - 64);
            }
            d.data.append(char(uchar(c - 42)));
        }
    }
    return failed(QStringLiteral("no =yend line"));
}

OutsideDecoding decodeWithSabyenc(const QList<QByteArray>& replies) {
    // Each reply goes in as one chunk, length-prefixed on standard input; the
    // script answers with the data and whether every CRC matched.
    QByteArray input;
    // The length lets the script cut replies apart even though they contain line breaks
    // themselves.
    for (const QByteArray& reply : replies)
        input += QByteArray::number(reply.size()) + '\n' + reply;
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, sabyenc3\n"
                        "raw = sys.stdin.buffer.read(); data = b''; ok = True; at = 0\n"
                        "while at < len(raw):\n"
                        "    nl = raw.index(b'\\n', at); n = int(raw[at:nl]); at = nl + 1\n"
                        "    part, name, crc = sabyenc3.decode_usenet_chunks([raw[at:at + n]])\n"
                        "    at += n; data += part; ok = ok and crc\n"
                        "sys.stderr.write('crc ok\\n' if ok else 'crc bad\\n')\n"
                        "sys.stdout.buffer.write(data)\n")});
    python.write(input);
    // The script reads standard input to its end before decoding, so it would wait forever without
    // this.
    python.closeWriteChannel();
    OutsideDecoding result;
    // A Python exception, such as a failed import, exits nonzero and leaves its traceback as the
    // error.
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        result.error = QString::fromUtf8(python.readAllStandardError());
        return result;
    }
    result.ran = true;
    result.data = python.readAllStandardOutput();
    result.report = QString::fromUtf8(python.readAllStandardError());
    result.crcOk = result.report.startsWith(QStringLiteral("crc ok"));
    return result;
}

// Wants a dir with no earlier output, because a leftover file in "out" would spoil the count of
// files made.
OutsideDecoding decodeWithUudeview(const QList<QByteArray>& articles, const QString& dir) {
    OutsideDecoding result;
    QDir folder(dir);
    if (!folder.mkpath(QStringLiteral("in")) || !folder.mkpath(QStringLiteral("out"))) {
        result.error = QStringLiteral("cannot make folders in %1").arg(dir);
        return result;
    }
    QStringList arguments{QStringLiteral("-i"), QStringLiteral("-o"), QStringLiteral("-q"),
                          QStringLiteral("-p"), folder.filePath(QStringLiteral("out")) + u'/'};
    for (qsizetype i = 0; i < articles.size(); ++i) {
        // The index keeps file names distinct and the arguments in article order. Each QFile
        // closes at the end of its turn, so the contents are on disk before uudeview starts.
        const QString path = folder.filePath(QStringLiteral("in/article%1").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(articles[i]) != articles[i].size()) {
            result.error = QStringLiteral("cannot write %1").arg(path);
            return result;
        }
        arguments << path;
    }
    QProcess uudeview;
    uudeview.start(QStringLiteral("uudeview"), arguments);
    if (!uudeview.waitForFinished(-1)) {
        result.error = QStringLiteral("uudeview did not run");
        return result;
    }
    // Unlike with sabyenc, a nonzero exit still counts as having run; it only clears crcOk.
    result.ran = true;
    result.report =
        QString::fromUtf8(uudeview.readAllStandardOutput() + uudeview.readAllStandardError());
    const QStringList made = QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::Files);
    if (made.size() == 1) {
        QFile file(folder.filePath(QStringLiteral("out/") + made.first()));
        if (file.open(QIODevice::ReadOnly))
            result.data = file.readAll();
    }
    // The verdict is inferred: exit code 0, exactly one file, and no mention of a CRC in the
    // printed text.
    result.crcOk = uudeview.exitCode() == 0 && made.size() == 1 &&
                   !result.report.contains(QStringLiteral("CRC"), Qt::CaseInsensitive);
    return result;
}
