/*
 * Splits a file into numbered parts and makes the yEnc article body of any part on demand.
 * planFileParts() reads the file once and records its size, time and CRCs in a FilePlan; partOf()
 * turns a part number into a byte range, and partBody() reads that range again and checks it
 * against the plan. A whole plan is stored through toText() and fromText(), a single part through
 * partReference() and readPartReference(), and both forms share the fields of fileIdentity(). No
 * state is kept between calls: the plan carries it all.
 */
#include "FileParts.h"

#include "extras/Yenc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

constexpr qsizetype ReadBytes = 256 * 1024;
// The least time between two progress reports, so that a fast read doesn't spend itself on
// reporting.
constexpr qint64 ProgressEveryMs = 20;
// A part must hold something, and its encoding must stay one article.
constexpr qint64 SmallestPart = 1;
constexpr qint64 LargestPart = 64 * 1024 * 1024;

qint64 modifiedMsOf(const QFileInfo& info) {
    return info.lastModified().toMSecsSinceEpoch();
}

// Whatever the size: a damaged plan may claim any.
qint64 partsFor(qint64 size, qint64 partBytes) {
    // Rounds up without first adding to size, which could overflow for a huge claimed value. With
    // parts of 400 bytes, 1000 bytes give 2 + 1 = 3 parts, 800 give 2, and 0 gives 1 through qMax.
    return qMax<qint64>(1, size / partBytes + (size % partBytes != 0));
}

QString changedSincePlannedText(const FilePlan& plan) {
    return QStringLiteral("The file \u201C%1\u201D has changed since its parts were planned.")
        .arg(plan.path);
}

// Reads [begin, begin + size) of file into crc; false with the reason on failure.
Result<void> addRangeCrcs(QFile& file, const FilePlan& plan, QList<quint32>& parts, Crc32& whole,
                          const PlanProgress& progress, const std::atomic<bool>* stop) {
    QByteArray buffer(ReadBytes, Qt::Uninitialized);
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    qint64 done = 0;
    Crc32 part;
    qint64 inPart = 0;
    while (done < plan.size) {
        // Tested before each read, so a stop waits for one buffer at most. Relaxed order is enough
        // because the flag guards no other data.
        if (stop && stop->load(std::memory_order_relaxed))
            return Result<void>::failure({});
        // A read never crosses the end of a part, so all its bytes count towards one part CRC. A
        // part of 716800 bytes is read as 262144, 262144 and 192512.
        const qint64 want =
            std::min({qint64(buffer.size()), plan.size - done, plan.partBytes - inPart});
        const qint64 got = file.read(buffer.data(), want);
        if (got < 0)
            return Result<void>::failure(file.errorString());
        // The file ended before the size measured at the start; without this test the loop would
        // never finish.
        if (got == 0)
            return Result<void>::failure(changedSincePlannedText(plan));
        const QByteArrayView bytes(buffer.constData(), got);
        part.update(bytes);
        whole.update(bytes);
        done += got;
        inPart += got;
        // The second condition closes a short last part: 1000 bytes in parts of 400 close at 400,
        // 800 and 1000.
        if (inPart == plan.partBytes || done == plan.size) {
            parts.append(part.value());
            part = Crc32();
            inPart = 0;
        }
        if (progress && sinceProgress.elapsed() >= ProgressEveryMs) {
            progress(done, plan.size);
            sinceProgress.restart();
        }
    }
    if (parts.isEmpty())
        parts.append(Crc32().value()); // an empty file: one empty part
    return Result<void>::success();
}

// What names a file as it was planned, in a plan and in each part's reference alike:
// a file changed since then is not sent under the same ids.
QJsonObject fileIdentity(const FilePlan& plan) {
    // The 64-bit numbers are written as strings because a JSON number read as a double is exact
    // only up to 2^53.
    return {
        {QStringLiteral("path"), plan.path},
        {QStringLiteral("size"), QString::number(plan.size)},
        {QStringLiteral("modified"), QString::number(plan.modifiedMs)},
        {QStringLiteral("crc"), QString::fromLatin1(crc32Text(plan.crc))},
        {QStringLiteral("partBytes"), QString::number(plan.partBytes)},
    };
}

// Reads fileIdentity back into plan; false when a field is missing or out of range.
bool readFileIdentity(const QJsonObject& object, FilePlan& plan) {
    bool ok[4] = {};
    plan.path = object.value(QStringLiteral("path")).toString();
    plan.size = object.value(QStringLiteral("size")).toString().toLongLong(&ok[0]);
    plan.modifiedMs = object.value(QStringLiteral("modified")).toString().toLongLong(&ok[1]);
    plan.crc = object.value(QStringLiteral("crc")).toString().toUInt(&ok[2], 16);
    plan.partBytes = object.value(QStringLiteral("partBytes")).toString().toLongLong(&ok[3]);
    // Checking partBytes here also keeps partsFor() from dividing by zero, so callers must test
    // this result before they count parts.
    return ok[0] && ok[1] && ok[2] && ok[3] && !plan.path.isEmpty() && plan.size >= 0 &&
           plan.partBytes >= SmallestPart && plan.partBytes <= LargestPart;
}

} // namespace

QString FilePlan::name() const {
    return yencName(path);
}

QByteArray FilePlan::toText() const {
    QJsonArray crcs;
    for (const quint32 crc : partCrcs)
        crcs.append(QString::fromLatin1(crc32Text(crc)));
    QJsonObject object = fileIdentity(*this);
    object.insert(QStringLiteral("parts"), crcs);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Result<FilePlan> FilePlan::fromText(const QByteArray& text) {
    const auto damaged = [] {
        return Result<FilePlan>::failure(QStringLiteral("The plan of a file's parts is damaged."));
    };
    // Text that isn't JSON gives an empty object, which then fails for its missing fields.
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    FilePlan plan;
    bool ok = readFileIdentity(object, plan);
    for (const QJsonValue crc : object.value(QStringLiteral("parts")).toArray()) {
        bool valid = false;
        plan.partCrcs.append(crc.toString().toUInt(&valid, 16));
        ok = ok && valid;
    }
    // partOf() indexes partCrcs by part number, so the list must be exactly as long as the size
    // demands: three CRCs for 1000 bytes in parts of 400.
    if (!ok || qint64(plan.partCount()) != partsFor(plan.size, plan.partBytes))
        return damaged();
    return Result<FilePlan>::success(std::move(plan));
}

Result<FilePlan> planFileParts(const QString& path, qint64 partBytes, const PlanProgress& progress,
                               const std::atomic<bool>* stop) {
    if (partBytes < SmallestPart || partBytes > LargestPart)
        return Result<FilePlan>::failure(
            QStringLiteral("A part must hold from %1 byte to %2 MB.").arg(SmallestPart).arg(64));
    FilePlan plan;
    plan.path = path;
    if (plan.name().contains(QLatin1Char('\n')) || plan.name().contains(QLatin1Char('\r')))
        return Result<FilePlan>::failure(
            QStringLiteral("The name \u201C%1\u201D holds a line break.").arg(plan.name()));
    QFile file(path);
    // Reads go straight into a large buffer of our own, so QFile's buffer would only add a copy.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Result<FilePlan>::failure(file.errorString());
    // Size and time are taken before the contents, so a change made during the read shows as a
    // different time when partBody() compares them.
    const QFileInfo info(file);
    plan.size = info.size();
    plan.modifiedMs = modifiedMsOf(info);
    plan.partBytes = partBytes;
    Crc32 whole;
    const Result<void> read = addRangeCrcs(file, plan, plan.partCrcs, whole, progress, stop);
    if (!read)
        return Result<FilePlan>::failure(read.error);
    plan.crc = whole.value();
    return Result<FilePlan>::success(std::move(plan));
}

// A number outside the plan gives a part whose number is 0, which partBody() tests for.
FilePart partOf(const FilePlan& plan, int number) {
    FilePart part;
    if (number < 1 || number > plan.partCount())
        return part;
    part.number = number;
    part.total = plan.partCount();
    // The offset counts from 0 while parts count from 1: part 3 of 1000 bytes in parts of 400
    // begins at 800 and holds min(400, 200) = 200 bytes.
    part.begin = (number - 1) * plan.partBytes;
    part.size = qMin(plan.partBytes, plan.size - part.begin);
    part.crc = plan.partCrcs[number - 1];
    return part;
}

QString partSubject(const QString& text, const FilePlan& plan, int number) {
    const QString tail =
        QStringLiteral("\"%1\" yEnc (%2/%3)").arg(plan.name()).arg(number).arg(plan.partCount());
    const QString lead = text.trimmed();
    return lead.isEmpty() ? tail : lead + QLatin1Char(' ') + tail;
}

// Leaves out the path and the time of change, so the same content under the same name keeps its
// identity. The wording itself counts: altering it would give parts already recorded a new
// identity.
QString partIdentity(const FilePlan& plan, int number) {
    return QStringLiteral("yenc-part %1/%2 of %3 bytes, crc %4, in parts of %5: %6")
        .arg(number)
        .arg(plan.partCount())
        .arg(plan.size)
        .arg(QString::fromLatin1(crc32Text(plan.crc)))
        .arg(plan.partBytes)
        .arg(plan.name());
}

Result<QByteArray> partBody(const FilePlan& plan, int number) {
    const FilePart part = partOf(plan, number);
    if (part.number == 0)
        return Result<QByteArray>::failure(
            QStringLiteral("The file \u201C%1\u201D has no part %2.").arg(plan.name()).arg(number));
    QFile file(plan.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Result<QByteArray>::failure(file.errorString());
    const QFileInfo info(file);
    // These cheap checks come before any encoding; the CRC below catches a change that kept both
    // size and time.
    if (info.size() != plan.size || modifiedMsOf(info) != plan.modifiedMs || !file.seek(part.begin))
        return Result<QByteArray>::failure(changedSincePlannedText(plan));

    YencBlock block;
    block.name = plan.name().toUtf8();
    block.fileSize = plan.size;
    block.number = part.number;
    block.total = part.total;
    block.begin = part.begin;
    block.size = part.size;
    QByteArray body = yencHeader(block);
    body.reserve(body.size() + YencEncoder::maxEncodedSize(part.size) + 80);
    YencEncoder encoder;
    const YencodeResult encoded =
        yencodeRange(file, part.size, encoder, [&body](QByteArrayView piece) { body += piece; });
    if (!encoded.ok)
        return Result<QByteArray>::failure(encoded.error);
    // The CRC comes from the very bytes just encoded, so nothing can change between check and use.
    // On a mismatch the finished body is dropped.
    if (encoded.crc != part.crc)
        return Result<QByteArray>::failure(changedSincePlannedText(plan));
    body += yencTrailer(block, part.crc, plan.crc);
    return Result<QByteArray>::success(std::move(body));
}

namespace {

const QLatin1StringView ReferenceStart("=ypartof ");
// Bounds the list that readPartReference() allocates: 2^20 CRCs of 4 bytes take 4 MB.
constexpr qint64 MostReferencedParts = 1 << 20;

} // namespace

QString partReference(const FilePlan& plan, int number) {
    // A number outside the plan is written as part 0, which readPartReference() refuses.
    const FilePart part = partOf(plan, number);
    QJsonObject object = fileIdentity(plan);
    object.insert(QStringLiteral("part"), QString::number(part.number));
    object.insert(QStringLiteral("pcrc"), QString::fromLatin1(crc32Text(part.crc)));
    return ReferenceStart + QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<PartReference> readPartReference(QStringView text) {
    // Compact JSON escapes line breaks inside strings, so a real reference never contains one.
    if (!text.startsWith(ReferenceStart) || text.contains(u'\n'))
        return std::nullopt;
    const QJsonObject object =
        QJsonDocument::fromJson(text.sliced(ReferenceStart.size()).toUtf8()).object();
    FilePlan plan;
    bool numbered = false, checked = false;
    const int number = object.value(QStringLiteral("part")).toString().toInt(&numbered);
    const quint32 partCrc = object.value(QStringLiteral("pcrc")).toString().toUInt(&checked, 16);
    if (!readFileIdentity(object, plan) || !numbered || !checked)
        return std::nullopt;
    const qint64 parts = partsFor(plan.size, plan.partBytes);
    // A damaged reference may claim any count; a real file has far fewer parts.
    if (number < 1 || number > parts || parts > MostReferencedParts)
        return std::nullopt;
    // The other CRCs are unknown and stay 0; the list still has its full length, so that
    // partCount() and the (p/N) of the subject come out right.
    plan.partCrcs = QList<quint32>(qsizetype(parts), 0);
    plan.partCrcs[number - 1] = partCrc;
    return PartReference{std::move(plan), number};
}
