// The project file: any bytes load or are refused without fault, and a project that
// loads is saved and loaded again with the same content.
//
// A count in the file may say 32,767 entries where the file holds none: each then
// reads as empty, and an input of twenty bytes becomes a project of 230,000
// messages that takes a tenth of a second to load, save and load again. Such counts
// are lowered to what the rest of the input could hold (and a little more, so that
// a file ending inside a list still does), which keeps every input small.

#include "FuzzSupport.h"
#include "project/ProjectFile.h"

#include <QFile>

namespace {

// Walks the file's fields in the reader's order.
class CountCap {
public:
    explicit CountCap(QByteArray& file)
        : m_file(file) {}

    void apply() {
        if (!texts(5) || !skip(2 * 2))
            return;
        std::array<qint32, 3> lists{};
        for (qint32& count : lists)
            count = cap(2, TextBytes);
        if (!skip(2 * 4))
            return;
        for (qint32 count : lists)
            if (!texts(count))
                return;
        if (!texts(RecentSubjectSlots))
            return;
        std::array<qint32, DayCount> lastIndex{};
        for (qint32& index : lastIndex)
            index = cap(2, 3 * TextBytes, 1);
        for (qint32 index : lastIndex)
            if (index < 0 || !texts(3 * (index + 1)))
                return;
        for (int day = 0; day < DayCount; ++day)
            if (!texts(cap(4, TextBytes)))
                return;
    }

private:
    // The least a text takes in the file: its length.
    static constexpr qint32 TextBytes = 4;

    qsizetype left() const { return m_file.size() - m_pos; }

    // The number at the position as the reader reads it (0 past the end).
    qint32 number(int size) {
        if (left() < size) {
            m_pos = m_file.size();
            return 0;
        }
        quint32 u = 0;
        for (int i = size - 1; i >= 0; --i)
            u = (u << 8) | quint8(m_file[m_pos + i]);
        m_pos += size;
        return size == 2 ? qint32(qint16(quint16(u))) : qint32(u);
    }

    // Reads a count of entries that take at least perEntry bytes each, lowering it
    // in the file to what the rest can hold; gives the count as the reader takes it.
    qint32 cap(int size, qint32 perEntry, qint32 offset = 0) {
        const qsizetype at = m_pos;
        const qint32 count = number(size);
        const qint32 most = qint32(left() / perEntry + 2) - offset;
        // Beyond the largest count the format has, the reader refuses at once.
        if (m_pos - at < size || count <= most || count > 32767)
            return count;
        for (int i = 0; i < size; ++i)
            m_file[at + i] = char((quint32(most) >> (8 * i)) & 0xFF);
        return most;
    }

    bool skip(qsizetype bytes) {
        m_pos = std::min(m_file.size(), m_pos + bytes);
        return true;
    }

    // False where the reader stops: a length that runs past the end. Past the end
    // every text is empty, however many the count says.
    bool texts(qint32 count) {
        for (qint32 i = 0; i < count && left() > 0; ++i) {
            const qint32 length = number(4);
            if (length > left())
                return false;
            if (length > 0)
                m_pos += length;
        }
        return true;
    }

    QByteArray& m_file;
    qsizetype m_pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    QDir().mkpath(fuzz::folder() + QStringLiteral("/in"));
    QDir().mkpath(fuzz::folder() + QStringLiteral("/out"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = fuzz::folder() + QStringLiteral("/in");
    const QString out = fuzz::folder() + QStringLiteral("/out");
    QByteArray file = fuzz::bytesOf(data, size);
    CountCap(file).apply();
    fuzz::writeFile(projectFilePath(in, QStringLiteral("fuzz")), file);
    const auto quiet = [](const QString&) {};

    Project loaded;
    loaded.Name = QStringLiteral("fuzz");
    const LoadResult result = LoadProject(loaded, in, quiet);
    // The copy of a damaged file, kept beside it, would be the first of thousands.
    if (!result.damagedCopy.isEmpty())
        QFile::remove(result.damagedCopy);
    if (!result.ok)
        return 0;
    FUZZ_REQUIRE(SaveProject(loaded, out, quiet).ok, QByteArray("a loaded project saves"));
    Project again;
    again.Name = QStringLiteral("fuzz");
    FUZZ_REQUIRE(LoadProject(again, out, quiet).ok, QByteArray("a saved project loads"));
    FUZZ_REQUIRE(again == loaded, QByteArray("the reloaded project differs"));
    return 0;
}
