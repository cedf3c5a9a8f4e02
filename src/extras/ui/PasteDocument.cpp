#include "PasteDocument.h"

#include "editor/BodyText.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cstring>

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

} // namespace

DocumentBuilder::DocumentBuilder(const DocumentLook& look)
    : m_document(std::make_unique<QTextDocument>()) {
    m_document->setUndoRedoEnabled(false); // no undo copy of the whole text
    m_document->setDefaultFont(look.font);
    m_document->setDocumentMargin(look.margin);
    m_document->setDefaultTextOption(look.option);
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document.get()));
    m_cursor = QTextCursor(m_document.get());
    // One edit for the whole fill: the layout hears of the change once, and the
    // cursor does not lay out the block it stands in after every piece.
    m_cursor.beginEditBlock();
}

DocumentBuilder::~DocumentBuilder() = default;

void DocumentBuilder::appendStored(QAnyStringView text) {
    m_chunk.resize(text.size() + 1);
    m_out = reinterpret_cast<char16_t*>(m_chunk.data());
    text.visit([this](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
            const QString utf16 = view.toString();
            appendWithBoxBreaks(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size());
        } else if constexpr (std::is_same_v<decltype(view), QStringView>)
            appendWithBoxBreaks(reinterpret_cast<const char16_t*>(view.data()), view.size());
        else
            appendWithBoxBreaks(view.data(), view.size());
    });
    m_chunk.truncate(m_out - reinterpret_cast<const char16_t*>(m_chunk.constData()));
    m_cursor.insertText(m_chunk);
}

std::unique_ptr<QTextDocument> DocumentBuilder::take(QThread* owner) {
    if (m_pendingCr)
        m_cursor.insertText(QStringLiteral("\r"));
    m_cursor.endEditBlock();
    m_cursor = QTextCursor();
    m_document->moveToThread(owner);
    return std::move(m_document);
}

template <typename Char>
void DocumentBuilder::appendWithBoxBreaks(const Char* text, qsizetype size) {
    const Char* end = text + size;
    if (text == end)
        return;
    char16_t* out = m_out;
    if (m_pendingCr && *text != '\n')
        *out++ = u'\r';
    m_pendingCr = false;
    while (text != end) {
        const Char* feed = findFeed(text, end);
        const Char* runEnd = feed;
        if (runEnd != text && runEnd[-1] == '\r') // CR LF is one break; a lone CR stays
            --runEnd;
        for (const Char* c = text; c != runEnd; ++c)
            *out++ = unit(*c);
        if (feed == end) {
            m_pendingCr = runEnd != end; // its line feed may open the next piece
            break;
        }
        *out++ = ++m_lines % BodyParagraphLines ? char16_t(QChar::LineSeparator) : u'\n';
        text = feed + 1;
    }
    m_out = out;
}

void PieceQueue::push(QAnyStringView text) {
    Piece piece;
    text.visit([&piece](auto view) {
        if constexpr (std::is_same_v<decltype(view), QLatin1StringView>)
            piece.latin1 = QByteArray(view.data(), view.size());
        else
            piece.utf16 = view.toString();
    });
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

bool PieceQueue::drainInto(const std::function<void(QAnyStringView)>& append) {
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_closed; });
        if (m_pieces.empty())
            return m_keep;
        const Piece piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_changed.notify_all();
        lock.unlock();
        if (piece.utf16.isNull())
            append(QLatin1StringView(piece.latin1));
        else
            append(piece.utf16);
    }
}
