#include "PasteDocument.h"

#include "editor/BodyText.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QThread>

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

// The two characters with which a text document marks where a frame begins and
// ends; inserted as text, each ends a paragraph.
constexpr char16_t BeginningOfFrame = 0xfdd0;
constexpr char16_t EndOfFrame = 0xfdd1;

// What else ends a paragraph when the box takes plain text: a CR on its own, and
// the separators of paragraphs and frames.
bool endsParagraph(char16_t c) {
    if (c <= u'\r')
        return c == u'\r';
    return c >= QChar::ParagraphSeparator &&
           (c == QChar::ParagraphSeparator || c == BeginningOfFrame || c == EndOfFrame);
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
    m_cursor = QTextCursor(m_document.get());
    m_charFormat = m_cursor.charFormat();
    m_blockFormat = m_cursor.blockFormat();
    // One edit for the whole fill: the layout hears of the change once.
    m_cursor.beginEditBlock();
}

DocumentBuilder::~DocumentBuilder() = default;

// The paragraphs go in one by one, at the breaks the piece brings, so the runs in
// between hold no character that the cursor would take for a break: it looks at
// each once more, and finds none.
void DocumentBuilder::append(const BoxPiece& piece) {
    qsizetype from = 0;
    for (const qsizetype at : piece.breaks) {
        insertRun(piece.text, from, at);
        m_cursor.insertBlock(m_blockFormat, m_charFormat);
        from = at + 1;
    }
    insertRun(piece.text, from, piece.text.size());
}

void DocumentBuilder::insertRun(const QString& text, qsizetype from, qsizetype to) {
    if (to == from)
        return;
    // Read in place: the document copies the text into its own.
    m_cursor.insertText(QString::fromRawData(text.constData() + from, to - from), m_charFormat);
}

std::unique_ptr<QTextDocument> DocumentBuilder::take(QThread* owner) {
    m_cursor.endEditBlock();
    m_cursor = QTextCursor();
    m_document->moveToThread(owner);
    return std::move(m_document);
}

void PieceQueue::push(BoxPiece piece) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pieces.size() < MaxPieces || m_closed; });
    if (m_closed)
        return;
    m_pieces.push_back(std::move(piece));
    m_changed.notify_all();
}

void PieceQueue::close(bool keep) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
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
