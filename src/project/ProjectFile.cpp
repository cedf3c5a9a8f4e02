#include "ProjectFile.h"

#include "common/Cp1252.h"
#include "common/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The fixed day names of the progress texts, whatever the user's language.
const std::array<QString, DayCount> kDayNames = {
    QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
    QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
    QStringLiteral("Sunday")};

constexpr qsizetype kBufferSize = 1 << 20;
constexpr int kMaxFileNameBytes = 255;
constexpr int kDamagedNumberBytes = 6; // ".99999"
constexpr qint32 kMaxBatchEntries = 32767;

// ---------------------------------------------------------------- writing

class Writer {
public:
    // The buffer grows with what is written, up to its size: a small project never
    // takes a megabyte.
    explicit Writer(QIODevice& device)
        : m_device(device) {}

    void word(qint16 value) { appendLittleEndian(value, 2); }
    void longValue(qint32 value) { appendLittleEndian(value, 4); }
    void text(const QString& value) {
        writeString(m_buffer, value);
        flushIfFull();
    }
    void text(const MessageText& value) {
        const QByteArray bytes = value.fileBytes();
        appendLittleEndian(qint32(bytes.size()), 4);
        if (bytes.size() >= kBufferSize) { // a very large body goes out as it is
            flush();
            if (!m_failed && m_device.write(bytes) != bytes.size())
                m_failed = true;
            return;
        }
        m_buffer.append(bytes);
        flushIfFull();
    }
    bool failed() const { return m_failed; }
    bool finish() {
        flush();
        return !m_failed;
    }

private:
    void appendLittleEndian(qint32 value, int bytes) {
        const auto u = static_cast<quint32>(value);
        for (int i = 0; i < bytes; ++i)
            m_buffer.append(static_cast<char>((u >> (8 * i)) & 0xFF));
        flushIfFull();
    }
    void flushIfFull() {
        if (m_buffer.size() >= kBufferSize)
            flush();
    }
    void flush() {
        if (!m_failed && !m_buffer.isEmpty() && m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.resize(0);                        // keeps the capacity
        if (m_buffer.capacity() > 4 * kBufferSize) // after one very large text
            m_buffer.squeeze();
    }

    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_failed = false;
};

// A list in memory longer than the file's 16-bit count can hold is written with
// as many entries as the count says, so the file stays readable.
int countForFile(qsizetype size, int limit) {
    return int(std::min<qsizetype>(size, limit));
}

bool writeProject(QIODevice& device, const Project& project, const ProgressFn& status) {
    Writer out(device);
    status(QStringLiteral("Saving config data..."));

    const PostingConfig& config = project.Config;
    out.text(config.Host);
    out.text(config.UserName);
    out.text(config.Password);
    out.text(config.SenderAddress);
    out.text(config.Organization);
    out.word(config.AddRandomCharacters);
    out.word(config.UseRandomLists);
    const std::array<const QStringList*, 3> lists = {&project.WorkGroups, &project.Senders,
                                                     &project.Organizations};
    std::array<int, 3> listCounts{};
    for (std::size_t i = 0; i < lists.size(); ++i) {
        listCounts[i] = countForFile(lists[i]->size(), MaxListCount);
        out.word(qint16(listCounts[i]));
    }
    out.longValue(project.DownloadFilter.Minimum);
    out.longValue(project.DownloadFilter.Maximum);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (int pos = 0; pos < listCounts[i]; ++pos)
            out.text(lists[i]->at(pos));
    }
    for (const QString& subject : project.RecentSubjects)
        out.text(subject);

    // The counts written here decide how many messages follow, whatever a status
    // callback lets happen to the project in between.
    std::array<int, DayCount> lastIndex{};
    for (int day = 0; day < DayCount; ++day) {
        lastIndex[day] = countForFile(std::max<qsizetype>(project.Days[day].Messages.size(), 1),
                                      MaxLastIndex + 1) -
                         1;
        out.word(qint16(lastIndex[day]));
    }
    if (out.failed())
        return false;

    const MessageText empty;
    for (int day = 0; day < DayCount; ++day) {
        status(QStringLiteral("Saving %1's posts...").arg(kDayNames[day]));
        const QList<Message>& messages = project.Days[day].Messages;
        for (int index = 0; index <= lastIndex[day]; ++index) {
            if (index < messages.size()) {
                const Message& message = messages.at(index);
                out.text(message.Newsgroups);
                out.text(message.Subject);
                out.text(message.Body);
            } else {
                out.text(empty);
                out.text(empty);
                out.text(empty);
            }
            if ((index & 255) == 255 && out.failed())
                return false;
        }
        if (out.failed())
            return false;
    }

    for (int day = 0; day < DayCount; ++day) {
        status(QStringLiteral("Saving %1's batch...").arg(kDayNames[day]));
        const QStringList& batch = project.Days[day].Batch;
        const int entries = countForFile(batch.size(), kMaxBatchEntries);
        out.longValue(entries);
        for (int i = 0; i < entries; ++i)
            out.text(batch.at(i));
        if (out.failed())
            return false;
    }
    return out.finish();
}

// ---------------------------------------------------------------- reading

// Reads the file once, front to back, through one buffer. Numbers at the end of
// the file read as 0; a text whose length runs past the end is a failure, and no
// length is ever allocated before it is known to fit in what the file has left.
class Reader {
public:
    explicit Reader(QFile& file)
        : m_file(file)
        , m_left(file.size())
        , m_buffer(std::clamp<qint64>(m_left, 64, kBufferSize), Qt::Uninitialized)
        , m_empty(m_left == 0) {}

    // A file with content that ran out before a number: the fields after its end
    // read as empty, which the next save would make permanent.
    bool endedEarly() const { return m_endedEarly; }

    bool word(qint16& value) {
        qint32 v = 0;
        const bool ok = number(2, v);
        value = qint16(v);
        return ok;
    }

    bool longValue(qint32& value) { return number(4, value); }

    // On failure the text is left empty.
    bool text(QString& value) {
        QByteArray bytes;
        const bool ok = fileBytes(bytes);
        value = cp1252::decode(bytes);
        return ok;
    }

    // A message text is kept in the file's bytes. One that tends to repeat the one
    // read before it (the newsgroups line of message after message) passes that one
    // as previous and shares its storage when equal.
    bool text(MessageText& value, const MessageText* previous = nullptr) {
        QByteArray bytes;
        const bool ok = fileBytes(bytes, previous);
        value = MessageText::fromFileBytes(std::move(bytes));
        return ok;
    }

private:
    // The bytes of the next text; on failure, none.
    bool fileBytes(QByteArray& bytes, const MessageText* previous = nullptr) {
        qint32 length = 0;
        if (!longValue(length))
            return false;
        if (length <= 0)
            return true;
        if (length > m_left)
            return false;
        if (length <= m_buffer.size()) {
            if (!fill(length))
                return false;
            const QByteArrayView view(m_buffer.constData() + m_pos, length);
            const QByteArray before = previous ? previous->fileBytes() : QByteArray();
            bytes = !before.isEmpty() && before == view ? before : view.toByteArray();
            consume(length);
            return true;
        }
        // Longer than the buffer: bounded by the file's remaining size.
        bytes = QByteArray(length, Qt::Uninitialized);
        const qsizetype fromBuffer = m_end - m_pos;
        std::memcpy(bytes.data(), m_buffer.constData() + m_pos, size_t(fromBuffer));
        consume(fromBuffer);
        const qint64 rest = length - fromBuffer;
        if (m_file.read(bytes.data() + fromBuffer, rest) != rest) {
            bytes.clear();
            return false;
        }
        m_left -= rest;
        return true;
    }

    bool number(int size, qint32& value) {
        value = 0;
        if (m_left < size) {
            m_left = 0; // a number cut off by the end of the file reads as 0
            m_endedEarly = !m_empty;
            return true;
        }
        if (!fill(size))
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_buffer.constData() + m_pos);
        quint32 u = 0;
        for (int i = size - 1; i >= 0; --i)
            u = (u << 8) | p[i];
        value = size == 2 ? qint32(qint16(quint16(u))) : qint32(u);
        consume(size);
        return true;
    }

    // Makes at least n (<= buffer size, <= m_left) bytes available at m_pos.
    bool fill(qsizetype n) {
        if (m_end - m_pos >= n)
            return true;
        const qsizetype kept = m_end - m_pos;
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(kept));
        m_pos = 0;
        m_end = kept;
        while (m_end < n) {
            const qint64 got = m_file.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (got <= 0)
                return false; // the file shrank or could not be read
            m_end += got;
        }
        return true;
    }

    void consume(qsizetype n) {
        m_pos += n;
        m_left -= n;
    }

    QFile& m_file;
    qint64 m_left; // bytes of the file not yet consumed
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_empty;
    bool m_endedEarly = false;
};

// A list takes its new count at once; positions up to it keep their old texts
// until they are read.
void resizeList(QStringList& list, int count) {
    list.resize(count);
}

void resizeDay(DaySlot& day, int lastIndex) {
    day.Messages.resize(lastIndex + 1);
}

bool readFields(Reader& in, Project& project, const ProgressFn& progress) {
    progress(QStringLiteral("Loading config data..."));

    PostingConfig& config = project.Config;
    for (QString* field : {&config.Host, &config.UserName, &config.Password, &config.SenderAddress,
                           &config.Organization}) {
        if (!in.text(*field))
            return false;
    }
    if (!in.word(config.AddRandomCharacters) || !in.word(config.UseRandomLists))
        return false;
    std::array<qint16, 3> counts{};
    for (qint16& count : counts) {
        if (!in.word(count) || count < 0)
            return false;
    }
    if (!in.longValue(project.DownloadFilter.Minimum) ||
        !in.longValue(project.DownloadFilter.Maximum))
        return false;

    const std::array<QStringList*, 3> lists = {&project.WorkGroups, &project.Senders,
                                               &project.Organizations};
    for (std::size_t i = 0; i < lists.size(); ++i)
        resizeList(*lists[i], counts[i]);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (int pos = 0; pos < counts[i]; ++pos) {
            if (!in.text((*lists[i])[pos]))
                return false;
        }
    }
    for (QString& subject : project.RecentSubjects) {
        if (!in.text(subject))
            return false;
    }

    std::array<qint16, DayCount> lastIndex{};
    for (int day = 0; day < DayCount; ++day) {
        if (!in.word(lastIndex[day]) || lastIndex[day] < 0) {
            // The last indices read so far keep their new values, and their days
            // their matching number of messages.
            for (int done = 0; done < day; ++done)
                resizeDay(project.Days[done], lastIndex[done]);
            return false;
        }
    }
    for (int day = 0; day < DayCount; ++day)
        resizeDay(project.Days[day], lastIndex[day]);

    for (int day = 0; day < DayCount; ++day) {
        progress(QStringLiteral("Loading %1's posts...").arg(kDayNames[day]));
        DaySlot& slot = project.Days[day];
        Message* messages = slot.Messages.data();
        const MessageText* previousGroups = nullptr;
        for (int index = 0; index <= lastIndex[day]; ++index) {
            Message& message = messages[index];
            if (!in.text(message.Newsgroups, previousGroups) || !in.text(message.Subject) ||
                !in.text(message.Body))
                return false;
            previousGroups = &message.Newsgroups;
        }
    }

    for (int day = 0; day < DayCount; ++day) {
        QStringList& batch = project.Days[day].Batch;
        batch.clear();
        progress(QStringLiteral("Loading %1's batch...").arg(kDayNames[day]));
        qint32 entries = 0;
        if (!in.longValue(entries) || entries > kMaxBatchEntries)
            return false;
        if (entries > 0)
            batch.reserve(entries);
        for (qint32 i = 0; i < entries; ++i) {
            QString entry;
            if (!in.text(entry))
                return false;
            batch.append(std::move(entry));
        }
    }
    return true;
}

bool readProject(QFile& file, Project& project, const ProgressFn& progress, bool& endedEarly) {
    Reader in(file);
    const bool ok = readFields(in, project, progress);
    endedEarly = in.endedEarly();
    return ok;
}

// The first of NAME.twp.damaged, NAME.twp.damaged.1, ... that does not exist, so
// an earlier copy is never overwritten.
QString freeDamagedPath(const QString& path) {
    const QString base = path + DamagedFileSuffix;
    QString candidate = base;
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

// Keeps a copy of a file that did not load whole, for the user to recover by
// hand. Returns the copy's path, empty when none could be made.
QString keepDamagedCopy(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QString copy = freeDamagedPath(path);
    const qint64 chunkSize = std::clamp<qint64>(source.size(), 1, kBufferSize);
    const bool ok = writeFileSafely(
                        copy,
                        [&](QIODevice& out) {
                            QByteArray chunk;
                            while (!(chunk = source.read(chunkSize)).isEmpty()) {
                                if (out.write(chunk) != chunk.size())
                                    return false;
                            }
                            return source.error() == QFileDevice::NoError;
                        },
                        FileAccess::OwnerOnly)
                        .ok;
    return ok ? copy : QString();
}

} // namespace

QString projectNameProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("A project name cannot be empty or only blanks.");
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return QStringLiteral("\"%1\" cannot be used as a project name.").arg(name);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("A project name cannot hold \"/\" or \"\\\".");
    // Room for the extension and the longest numbered copy of a damaged file.
    const qsizetype bytes = QFile::encodeName(name).size() +
                            QFile::encodeName(ProjectFileExtension + DamagedFileSuffix).size() +
                            kDamagedNumberBytes;
    if (bytes > kMaxFileNameBytes)
        return QStringLiteral("The project name is too long for the file system.");
    return {};
}

bool isValidProjectName(const QString& name) {
    return projectNameProblem(name).isEmpty();
}

QString projectFilePath(const QString& projectsFolder, const QString& name) {
    if (!isValidProjectName(name))
        return {};
    return QDir(projectsFolder).filePath(name + ProjectFileExtension);
}

SaveResult SaveProject(const Project& project, const QString& projectsFolder,
                       const ProgressFn& progress) {
    const QString path = projectFilePath(projectsFolder, project.Name);
    if (path.isEmpty())
        return {false, projectNameProblem(project.Name)};
    const SafeWriteResult written = writeFileSafely(
        path, [&](QIODevice& out) { return writeProject(out, project, progress); },
        FileAccess::OwnerOnly);
    if (!written.ok)
        return {false, written.error.isEmpty() ? QStringLiteral("The file could not be written.")
                                               : written.error};
    return {true, {}};
}

LoadResult LoadProject(Project& project, const QString& projectsFolder,
                       const ProgressFn& progress) {
    LoadResult out;
    const QString path = projectFilePath(projectsFolder, project.Name);
    auto fail = [&](const QString& reason) {
        out.ok = false;
        out.error = reason;
        return out;
    };
    if (path.isEmpty())
        return fail(projectNameProblem(project.Name));
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        // A project without a file starts as an empty file of its name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(file.errorString());
        file.close();
    }
    // The reader keeps a buffer of its own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    const bool read = readProject(file, project, progress, out.endedEarly);
    file.close();
    if (!read || out.endedEarly)
        out.damagedCopy = keepDamagedCopy(path);
    if (!read)
        return fail(QStringLiteral("The file is damaged."));
    out.ok = true;
    return out;
}

void writeString(QByteArray& out, const QString& text) {
    const auto length = static_cast<quint32>(text.size());
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((length >> (8 * i)) & 0xFF));
    cp1252::appendEncoded(out, text);
}

bool FileExists(const QString& path) {
    return QFileInfo(path).isFile();
}
