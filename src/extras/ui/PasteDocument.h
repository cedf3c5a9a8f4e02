#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QFont>
#include <QString>
#include <QTextCursor>
#include <QTextOption>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QTextDocument;
class QThread;

// How the body box shows its text; the pasted body's document takes the same.
struct DocumentLook {
    QFont font;
    qreal margin = 0;
    QTextOption option;
};

// The document the box will show after a paste, filled on a worker thread as the
// text comes, where nothing else knows it yet, then handed to the GUI thread. It
// takes the body as the project keeps it and shows it the way the box shows a large
// body: lines in paragraphs of BodyParagraphLines (see bodyForBox).
class DocumentBuilder {
public:
    explicit DocumentBuilder(const DocumentLook& look);
    ~DocumentBuilder();

    // The text as the project keeps it, in pieces in any order of Latin-1 and
    // UTF-16 views; a CR LF may be split between two pieces.
    void appendStored(QAnyStringView text);

    // The finished document, moved to owner's thread.
    std::unique_ptr<QTextDocument> take(QThread* owner);

private:
    // Copies the text into m_out line by line, each plain run in one tight loop:
    // a pasted block is tens of megabytes.
    template <typename Char> void appendWithBoxBreaks(const Char* text, qsizetype size);

    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor;
    QString m_chunk;
    char16_t* m_out = nullptr;
    int m_lines = 0;
    bool m_pendingCr = false;
};

// The texts the encoding hands on, kept until the thread that builds the box's
// document takes them: the two run side by side. At most MaxPieces wait, a few
// megabytes, so memory stays bounded whatever the file's size.
class PieceQueue {
public:
    // Waits while the queue is full.
    void push(QAnyStringView text);
    // No more pieces; keep tells the builder whether its document is wanted.
    void close(bool keep);
    // Hands each waiting piece to append, in order, until the queue is closed and
    // empty; then whether the document is wanted.
    bool drainInto(const std::function<void(QAnyStringView)>& append);

private:
    struct Piece {
        QByteArray latin1;
        QString utf16; // null for a Latin-1 piece
    };
    static constexpr size_t MaxPieces = 32;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_pieces;
    bool m_closed = false;
    bool m_keep = false;
};
