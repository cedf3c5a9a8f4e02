#include "PasteDocument.h"

#include "editor/BodyText.h"

#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtextformat_p.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

char16_t unit(char c) {
    return uchar(c);
}
char16_t unit(char16_t c) {
    return c;
}

const char* findFeed(const char* from, const char* end) {
    const void* feed = std::memchr(from, '\n', size_t(end - from));
    return feed ? static_cast<const char*>(feed) : end;
}
const char16_t* findFeed(const char16_t* from, const char16_t* end) {
    return std::find(from, end, u'\n');
}

// What else ends a paragraph when the box takes plain text: a CR on its own, and
// the separators of paragraphs and frames.
bool endsParagraph(char16_t c) {
    if (c <= u'\r')
        return c == u'\r';
    return c >= QChar::ParagraphSeparator &&
           (c == QChar::ParagraphSeparator || c == QTextBeginningOfFrame || c == QTextEndOfFrame);
}

} // namespace

BoxPiece BoxText::convert(QAnyStringView stored) {
    BoxPiece piece;
    piece.text.resize(stored.size() + 1); // and a CR held back from the last piece
    char16_t* out = reinterpret_cast<char16_t*>(piece.text.data());
    stored.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
            const QString utf16 = view.toString();
            out = appendWithBoxBreaks(reinterpret_cast<const char16_t*>(utf16.constData()),
                                      utf16.size(), out, piece);
        } else if constexpr (std::is_same_v<decltype(view), QStringView>) {
            out = appendWithBoxBreaks(reinterpret_cast<const char16_t*>(view.data()), view.size(),
                                      out, piece);
        } else {
            out = appendWithBoxBreaks(view.data(), view.size(), out, piece);
        }
    });
    piece.text.truncate(out - reinterpret_cast<const char16_t*>(piece.text.constData()));
    return piece;
}

BoxPiece BoxText::finish() {
    if (!std::exchange(m_pendingCr, false))
        return {};
    return {QStringLiteral("\r"), {0}};
}

template <typename Char>
char16_t* BoxText::appendWithBoxBreaks(const Char* text, qsizetype size, char16_t* out,
                                       BoxPiece& piece) {
    const Char* end = text + size;
    if (text == end)
        return out;
    const char16_t* begin = reinterpret_cast<const char16_t*>(piece.text.constData());
    if (m_pendingCr && *text != '\n') {
        piece.breaks.push_back(out - begin);
        *out++ = u'\r';
    }
    m_pendingCr = false;
    while (text != end) {
        const Char* feed = findFeed(text, end);
        const Char* runEnd = feed;
        if (runEnd != text && runEnd[-1] == '\r') // CR LF is one break; a lone CR stays
            --runEnd;
        for (const Char* c = text; c != runEnd; ++c) {
            const char16_t u = unit(*c);
            if (endsParagraph(u)) [[unlikely]]
                piece.breaks.push_back(out - begin);
            *out++ = u;
        }
        if (feed == end) {
            m_pendingCr = runEnd != end; // its line feed may open the next piece
            break;
        }
        if (++m_lines % BodyParagraphLines) {
            *out++ = char16_t(QChar::LineSeparator);
        } else {
            piece.breaks.push_back(out - begin);
            *out++ = u'\n';
        }
        text = feed + 1;
    }
    return out;
}

DocumentBuilder::DocumentBuilder(const DocumentLook& look)
    : m_document(std::make_unique<QTextDocument>()) {
    m_document->setUndoRedoEnabled(false); // no undo copy of the whole text
    m_document->setDefaultFont(look.font);
    m_document->setDocumentMargin(look.margin);
    m_document->setDefaultTextOption(look.option);
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document.get()));
    m_text = QTextDocumentPrivate::get(m_document.get());
    // The formats a cursor's own insertion of text would give.
    const QTextCursor cursor(m_document.get());
    QTextCharFormat charFormat = cursor.charFormat();
    charFormat.clearProperty(QTextFormat::ObjectIndex);
    m_charFormat = m_text->formatCollection()->indexForFormat(charFormat);
    m_blockFormat = m_text->formatCollection()->indexForFormat(cursor.blockFormat());
    // One edit for the whole fill: the layout hears of the change once.
    m_text->beginEditBlock();
}

DocumentBuilder::~DocumentBuilder() = default;

// The paragraphs go into the document's own text one by one, at the breaks the
// piece brings: inserting through a cursor looks at every character again for
// them, which took half the time of a long paste.
void DocumentBuilder::append(const BoxPiece& piece) {
    qsizetype from = 0;
    for (const qsizetype at : piece.breaks) {
        insertRun(piece.text, from, at);
        m_text->insertBlock(m_text->length() - 1, m_blockFormat, m_charFormat);
        from = at + 1;
    }
    insertRun(piece.text, from, piece.text.size());
}

void DocumentBuilder::insertRun(const QString& text, qsizetype from, qsizetype to) {
    if (to == from)
        return;
    // Read in place: the document copies the text into its own.
    const QString run = QString::fromRawData(text.constData() + from, to - from);
    m_text->insert(m_text->length() - 1, run, m_charFormat);
}

std::unique_ptr<QTextDocument> DocumentBuilder::take(QThread* owner) {
    m_text->endEditBlock();
    m_document->moveToThread(owner);
    return std::move(m_document);
}

void PieceQueue::push(BoxPiece piece) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pieces.size() < MaxPieces; });
    m_pieces.push_back(std::move(piece));
    m_changed.notify_all();
}

void PieceQueue::close(bool keep) {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_keep = keep;
    m_changed.notify_all();
}

bool PieceQueue::drainInto(const std::function<void(const BoxPiece&)>& append) {
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_closed; });
        if (m_pieces.empty())
            return m_keep;
        const BoxPiece piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_changed.notify_all();
        lock.unlock();
        append(piece);
    }
}
