#include "MasterList.h"

#include "common/Cp1252.h"
#include "newsgroups/GroupLine.h"

#include <QFile>

namespace {

QStringView delimitedField(QStringView line) {
    qsizetype start = 0;
    while (start < line.size() && line[start] == u' ')
        ++start;
    const qsizetype comma = line.indexOf(u',', start);
    return line.mid(start, comma < 0 ? -1 : comma - start);
}

// Splits at CR LF, and at a lone CR or LF, as line input does.
class LineReader {
public:
    explicit LineReader(QStringView text)
        : m_text(text) {}
    bool next(QStringView& line) {
        if (m_pos >= m_text.size())
            return false;
        qsizetype end = m_pos;
        while (end < m_text.size() && m_text[end] != u'\r' && m_text[end] != u'\n')
            ++end;
        line = m_text.mid(m_pos, end - m_pos);
        if (end < m_text.size() && m_text[end] == u'\r')
            ++end;
        if (end < m_text.size() && m_text[end] == u'\n')
            ++end;
        m_pos = end;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

QStringList readMasterList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    const QString text = cp1252::decode(bytes);

    LineReader reader(text);
    QStringView line;
    if (!reader.next(line))
        return {};
    // A first line without a number counts 0 items.
    const std::int32_t count = wholeNumberValue(delimitedField(line));
    QStringList items;
    if (count > 0)
        items.reserve(std::min<qsizetype>(count, text.size() / 2 + 1));
    for (std::int32_t i = 0; i < count && reader.next(line); ++i)
        items.append(delimitedField(line).toString());
    return items;
}

SafeWriteResult writeMasterList(const QString& path, const QStringList& items) {
    QByteArray out;
    qsizetype size = 16;
    for (const QString& item : items)
        size += item.size() + 2;
    out.reserve(size);
    out.append(QByteArray::number(items.size()));
    out.append("\r\n");
    for (const QString& item : items) {
        cp1252::appendEncoded(out, item);
        out.append("\r\n");
    }
    return writeFileSafely(path, out);
}

QStringList FindInMasterList(const QStringList& items, const QString& text) {
    QStringList found;
    if (text.isEmpty())
        return found;
    for (const QString& item : items) {
        if (item.contains(text, Qt::CaseSensitive))
            found.append(item);
    }
    return found;
}
