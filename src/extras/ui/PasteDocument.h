#pragma once

#include <QAnyStringView>
#include <QFont>
#include <QString>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextOption>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTextDocument;
class QThread;

// How the body box shows its text; the pasted body's document takes the same.
struct DocumentLook {
    QFont font;
    qreal margin = 0;
    QTextOption option;
};

// A piece of the body as the box shows it (see bodyForBox): lines in paragraphs of
// BodyParagraphLines, and where each paragraph ends.
struct BoxPiece {
    QString text;
    std::vector<qsizetype> breaks; // offsets in text of the characters that end a paragraph
};

// Turns the body as the project keeps it into the box's text, piece by piece as it
// comes, in any order of Latin-1 and UTF-16 views; a CR LF may be split between two
// pieces. The encoding's thread does this, beside the thread that fills the document.
class BoxText {
public:
    BoxPiece convert(QAnyStringView stored);
    // The end of the text: a CR that ends it ends the last paragraph.
    BoxPiece finish();

private:
    // Copies the text line by line, each plain run in one tight loop: a pasted
    // block is tens of megabytes.
    template <typename Char>
    char16_t* appendWithBoxBreaks(const Char* text, qsizetype size, char16_t* out, BoxPiece& piece);

    int m_lines = 0;
    bool m_pendingCr = false;
};

// The document the box will show after a paste, filled on a worker thread as the
// text comes, where nothing else knows it yet, then handed to the GUI thread.
class DocumentBuilder {
public:
    explicit DocumentBuilder(const DocumentLook& look);
    ~DocumentBuilder();

    void append(const BoxPiece& piece);

    // The finished document, moved to owner's thread.
    std::unique_ptr<QTextDocument> take(QThread* owner);

private:
    void insertRun(const QString& text, qsizetype from, qsizetype to);

    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor; // at the end of m_document, inside one edit block until take()
    // The plain formats every paragraph and run takes, looked up once: asked for
    // each insertion, the cursor makes them afresh tens of thousands of times.
    QTextCharFormat m_charFormat;
    QTextBlockFormat m_blockFormat;
};

// The pieces the encoding hands on, kept until the thread that builds the box's
// document takes them: the two run side by side. At most MaxPieces wait, a few
// megabytes, so memory stays bounded whatever the file's size.
class PieceQueue {
public:
    // Waits while the queue is full; drops the piece once the queue is closed.
    void push(BoxPiece piece);
    // No more pieces; keep tells the builder whether its document is wanted. The
    // first close stands.
    void close(bool keep);
    // Hands each waiting piece to append, in order, until the queue is closed and
    // empty; then whether the document is wanted.
    bool drainInto(const std::function<void(const BoxPiece&)>& append);

private:
    static constexpr size_t MaxPieces = 32;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<BoxPiece> m_pieces;
    bool m_closed = false;
    bool m_keep = false;
};
