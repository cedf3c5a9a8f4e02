#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A strict reader of yEnc for the tests: decodes the first block of a body and
// checks on the way every rule our encoder keeps (line lengths, escapes at a line's
// start and end, no bare line breaks), so a test sees any slip of the encoder.
struct DecodedYenc {
    bool ok = false;
    QString error;
    QByteArray data;
    QMap<QByteArray, QByteArray> begin, part, end; // the keywords of each line
};
DecodedYenc decodeYencBlock(const QByteArray& body, int lineLength = 128);

// What a decoder that is not ours made of some articles.
struct OutsideDecoding {
    bool ran = false;   // the decoder ran and said what it found
    QString error;      // when it did not run
    QByteArray data;    // the file rebuilt
    bool crcOk = false; // every CRC it checked matched
    QString report;     // what it printed, for failure messages
};

// Python's sabyenc3 (decode_usenet_chunks), one article's raw reply (as ARTICLE or
// BODY sent it, dot-stuffed and ended by ".") at a time; the parts' data joined.
OutsideDecoding decodeWithSabyenc(const QList<QByteArray>& replies);

// uudeview over the articles, each written to a file of its own in dir.
OutsideDecoding decodeWithUudeview(const QList<QByteArray>& articles, const QString& dir);
