/*
 * Stores the master list on disk, searches it and picks out what a refresh adds. Reading decodes
 * the whole file, then walks it line by line: the number on the first line decides how many lines
 * are items, and only after those is the time looked for. Writing builds the same layout in memory
 * and hands it over in one piece.
 */
#include "MasterList.h"

#include "common/Cp1252.h"
#include "newsgroups/GroupLine.h"

#include <QFile>
#include <QSet>

#include <algorithm>

namespace {

const QString LastFetchTag = QStringLiteral("last fetch: ");

QStringView delimitedField(QStringView line) {
    qsizetype start = 0;
    while (start < line.size() && line[start] == u' ')
        ++start;
    const qsizetype comma = line.indexOf(u',', start);
    // Without a comma the length is -1, which makes mid() take the rest of the line.
    return line.mid(start, comma < 0 ? -1 : comma - start);
}

// Splits at CR LF, and at a lone CR or LF, as line input does.
class LineReader {
public:
    // Keeps only a view, as do the lines it hands out, so the text must outlive both.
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
        // Taking an LF right after a CR makes the pair one line end; otherwise every CR LF would
        // add an empty line.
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

MasterListFile readMasterListFile(const QString& path) {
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
    MasterListFile list;
    // The announced number may be far larger than the file, so the text's length caps the
    // reservation: 40 characters reserve at most 21 places.
    if (count > 0)
        list.items.reserve(std::min<qsizetype>(count, text.size() / 2 + 1));
    // The count is tested before next() is called, so the line after the last item is still unread
    // for the time check below.
    for (std::int32_t i = 0; i < count && reader.next(line); ++i)
        list.items.append(delimitedField(line).toString());
    if (list.items.size() == std::max(count, 0) && reader.next(line) &&
        line.startsWith(LastFetchTag)) {
        QDateTime time = QDateTime::fromString(line.mid(LastFetchTag.size()).toString(),
                                               QStringLiteral("yyyyMMddHHmmss"));
        // Relabels the parsed digits as UTC without shifting them; converting from local time
        // would change the hour.
        time.setTimeSpec(Qt::UTC);
        list.lastFetch = time;
    }
    return list;
}

QStringList readMasterList(const QString& path) {
    return readMasterListFile(path).items;
}

SafeWriteResult writeMasterList(const QString& path, const QStringList& items,
                                const QDateTime& lastFetch) {
    QByteArray out;
    // 48 leaves room for the count line and the time line, which takes 28 bytes: 12 for the tag,
    // 14 digits and CR LF.
    qsizetype size = 48;
    for (const QString& item : items)
        size += item.size() + 2;
    out.reserve(size);
    out.append(QByteArray::number(items.size()));
    out.append("\r\n");
    for (const QString& item : items) {
        cp1252::appendEncoded(out, item);
        out.append("\r\n");
    }
    if (lastFetch.isValid()) {
        out.append(LastFetchTag.toLatin1());
        out.append(lastFetch.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
        out.append("\r\n");
    }
    return writeFileSafely(path, out);
}

SortedTextModel::SortedItems unlistedGroups(const SortedTextModel& master,
                                            SortedTextModel::SortedItems batch) {
    // The master list is sorted by case-folded item, and an item starts with its
    // group's name and " <": every item of a name sits in the run of keys that
    // start with the folded name and " <", found by halving instead of a walk
    // through a hundred thousand items.
    const QStringList& keys = master.keys();
    const QStringList& items = master.items();
    const auto listed = [&](const QString& name) {
        const QString prefix = name.toCaseFolded() + QStringLiteral(" <");
        auto it = std::lower_bound(keys.cbegin(), keys.cend(), prefix);
        for (; it != keys.cend() && it->startsWith(prefix); ++it) {
            // Keys ignore case but group names do not: "Alt.Test" and "alt.test" share a run, so
            // the name is compared exactly.
            if (GroupNameOf(items[it - keys.cbegin()]) == name)
                return true;
        }
        return false;
    };
    SortedTextModel::SortedItems fresh;
    QSet<QString> taken;
    for (qsizetype i = 0; i < batch.items.size(); ++i) {
        const QString name = GroupNameOf(batch.items[i]);
        if (listed(name) || taken.contains(name))
            continue;
        taken.insert(name);
        // Item and key move together and in batch order, so the result is still sorted and fit for
        // mergeSorted.
        fresh.items.append(std::move(batch.items[i]));
        fresh.keys.append(std::move(batch.keys[i]));
    }
    return fresh;
}

QStringList FindInMasterList(const QStringList& items, const QString& text) {
    QStringList found;
    // Every string contains the empty text, so without this check the whole list would be found.
    if (text.isEmpty())
        return found;
    for (const QString& item : items) {
        if (item.contains(text, Qt::CaseSensitive))
            found.append(item);
    }
    return found;
}
