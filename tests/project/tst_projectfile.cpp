/*
 * Checks the saving and loading of project files, from exact bytes and round trips to cut, damaged
 * and unwritable files. Helpers build the expected bytes by hand, and the same bytes serve as the
 * reference for a save and as raw material to cut or patch for a load. Many loads start from a
 * project filled with other values, which shows what the load replaced and what it left alone. The
 * test functions share a projects folder, emptied before each of them, and a list that collects
 * the progress texts.
 */
#include "project/ProjectFile.h"

#include "common/Cp1252.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds file bytes by hand from the layout, independent of the code under test.
struct Bytes {
    // The calls below append here and return the object, so a file is written as one chain in
    // field order. Numbers are signed and go out low byte first, in 2 or 4 bytes: word(-1) gives
    // FF FF.
    QByteArray data;
    Bytes& word(qint16 v) {
        data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& lng(qint32 v) {
        // Going through the unsigned type turns the shifts into plain bit moves for negative
        // values too: -5 is FFFFFFFB and goes out as FB FF FF FF.
        for (int i = 0; i < 4; ++i)
            data.append(char((quint32(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& text(const QByteArray& raw) {
        // A text is its byte count in 4 bytes and then the bytes, with no end mark: "user" takes 8
        // bytes, an empty text 4.
        lng(qint32(raw.size()));
        data.append(raw);
        return *this;
    }
};

// The file for a project with nothing in it. In order: 5 config texts take 20 bytes, 2 config
// numbers and 3 list counts 10, the download filter 8, 50 recent subjects 200, 7 last message
// indices 14, 7 messages of 3 texts 84 and 7 batch counts 28, together 364. Each day still has one
// message, because a last index of 0 means one.
QByteArray emptyProjectBytes() {
    Bytes b;
    for (int i = 0; i < 5; ++i)
        b.text({});
    b.word(0).word(0).word(0).word(0).word(0).lng(0).lng(0);
    for (int i = 0; i < 50; ++i)
        b.text({});
    for (int d = 0; d < 7; ++d)
        b.word(0);
    for (int i = 0; i < 7 * 3; ++i)
        b.text({});
    for (int d = 0; d < 7; ++d)
        b.lng(0);
    return b.data;
}

// Lists, three messages (two on Monday, one on Wednesday), batches on two days and
// Windows-1252 characters.
Project fullProject() {
    Project p;
    p.Name = QStringLiteral("full");
    p.Config = {QStringLiteral("news.example.org"),
                QStringLiteral("user"),
                QStringLiteral("s3cr\u00e9t"),
                QStringLiteral("me@example.org"),
                QStringLiteral("Caf\u00e9 \u20ac"),
                1,
                2};
    p.WorkGroups = {QStringLiteral("alt.test"), QStringLiteral("misc.test")};
    p.Senders = {QStringLiteral("a@x.org")};
    p.DownloadFilter = {1000, 70000};
    p.RecentSubjects[0] = QStringLiteral("Hello");
    // Entry 1 stays empty between two filled ones, so a gap has to keep its place in the file.
    p.RecentSubjects[2] = QStringLiteral("Third");
    p.Days[0].Messages = {
        {QStringLiteral("alt.test"), QStringLiteral("Hi"), QStringLiteral("Line 1\r\nLine 2")},
        {QStringLiteral("misc.test"), QStringLiteral("Yo"), QString()}};
    p.Days[2].Messages = {
        {QStringLiteral("alt.test"), QStringLiteral("W"), QStringLiteral("\u20ac5 body")}};
    // In these fixtures a batch entry is the message's position in its day, counted from 1, then
    // the subject in angle brackets and the newsgroup.
    p.Days[0].Batch = {QStringLiteral("1<Hi>alt.test"), QStringLiteral("2<Yo>misc.test")};
    p.Days[2].Batch = {QStringLiteral("1<W>alt.test")};
    return p;
}

// The bytes of fullProject(), and where Wednesday's first body begins.
QByteArray fullProjectBytes(qsizetype* wednesdayBody = nullptr) {
    Bytes b;
    b.text("news.example.org").text("user").text("s3cr\xe9t").text("me@example.org");
    b.text("Caf\xe9 \x80").word(1).word(2);
    // The counts of work groups, senders and organizations all stand ahead of the lists' texts,
    // followed by the two filter numbers. Organizations have count 0 and so no text at all.
    b.word(2).word(1).word(0).lng(1000).lng(70000);
    b.text("alt.test").text("misc.test").text("a@x.org");
    b.text("Hello").text({}).text("Third");
    for (int i = 3; i < 50; ++i)
        b.text({});
    // Messages are stored by last index: 1 means Monday has two, 0 means one. Days without content
    // therefore still write three empty texts. Batches further down are stored by count instead,
    // and write nothing after a 0.
    b.word(1).word(0).word(0).word(0).word(0).word(0).word(0);
    b.text("alt.test").text("Hi").text("Line 1\r\nLine 2");
    b.text("misc.test").text("Yo").text({});
    b.text({}).text({}).text({});
    b.text("alt.test").text("W");
    // Taken before the body's length is written. The offset is 432 in a file of 570 bytes, so the
    // 7 bytes of the body itself start at 436.
    if (wednesdayBody)
        *wednesdayBody = b.data.size();
    // The literal is split because a hex escape takes in all hex digits that follow it, and the 5
    // would become part of it.
    b.text("\x80"
           "5 body");
    for (int d = 3; d < 7; ++d)
        b.text({}).text({}).text({});
    b.lng(2).text("1<Hi>alt.test").text("2<Yo>misc.test");
    b.lng(0).lng(1).text("1<W>alt.test");
    for (int d = 3; d < 7; ++d)
        b.lng(0);
    return b.data;
}

// A project whose every field differs from what the files above hold.
Project previousProject() {
    Project p;
    // The name is not among the file's bytes; it picks the file, so it has to match the name in
    // fullProject().
    p.Name = QStringLiteral("full");
    p.Config.Host = QStringLiteral("old.host");
    p.WorkGroups = {QStringLiteral("old.a"), QStringLiteral("old.b"), QStringLiteral("old.c")};
    p.Senders = {QStringLiteral("old@x"), QStringLiteral("old2@x")};
    p.Organizations = {QStringLiteral("Old Org")};
    p.RecentSubjects.fill(QStringLiteral("old subject"));
    for (int d = 0; d < DayCount; ++d) {
        // Three messages a day are more than the one or two in the file, so a load has to shrink
        // the lists and leftovers show.
        p.Days[d].Messages =
            QList<Message>(3, Message{QStringLiteral("old.ng"), QStringLiteral("old subj"),
                                      QStringLiteral("old body")});
        p.Days[d].Batch = {QStringLiteral("1<old subj>old.ng")};
    }
    return p;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives empty bytes, just as an empty file does, so this alone
    // cannot tell the two apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Mask of the bits for group and others; a private file's permissions must come out empty under
// it.
const QFileDevice::Permissions kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

// One text for the config, seven for posts and seven for batches make 15. The posts of the whole
// week come before the first batch, as in the file.
QStringList expectedProgress(const QString& verb, const QString& configText) {
    QStringList texts{configText};
    const QStringList days{"Monday", "Tuesday",  "Wednesday", "Thursday",
                           "Friday", "Saturday", "Sunday"};
    for (const QString& day : days)
        texts << QStringLiteral("%1 %2's posts...").arg(verb, day);
    for (const QString& day : days)
        texts << QStringLiteral("%1 %2's batch...").arg(verb, day);
    return texts;
}

} // namespace

class TestProjectFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder;
    QStringList m_texts;
    // Handed to SaveProject and LoadProject, which report their steps through it. The texts pile
    // up over several calls until m_texts is cleared, so a test that compares them clears the list
    // in between.
    ProgressFn m_record = [this](const QString& text) { m_texts << text; };

    QString pathOf(const QString& name) const { return m_folder + name + ".twp"; }

private slots:
    void init() {
        // pathOf() joins folder and name without a separator, so the trailing slash is needed.
        m_folder = m_dir.path() + QStringLiteral("/projects/");
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
        m_texts.clear();
    }

    void writeStringForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The lengths are given explicitly, since the zero bytes would end a plain C string early.
        QTest::newRow("abc") << QStringLiteral("abc") << QByteArray("\x03\0\0\0abc", 7);
        QTest::newRow("empty") << QString() << QByteArray("\0\0\0\0", 4);
        QTest::newRow("e-acute and euro")
            << QStringLiteral("\u00e9\u20ac") << QByteArray("\x02\0\0\0\xe9\x80", 6);
        QTest::newRow("no single-byte code")
            << QStringLiteral("\u4e2d") << QByteArray("\x01\0\0\0?", 5);
    }
    void writeStringForm() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // The buffer already holds a byte, so overwriting it instead of appending would fail the
        // comparison.
        QByteArray out("x");
        writeString(out, text);
        QCOMPARE(out, QByteArray("x") + bytes);
    }

    void emptyProjectIs364GoldenBytes() {
        Project p;
        // EmptyProject also sets the name to "default", which is why that file is read below.
        EmptyProject(p);
        QVERIFY(SaveProject(p, m_folder, m_record).ok);
        const QByteArray bytes = readAll(pathOf("default"));
        QCOMPARE(bytes.size(), 364);
        QCOMPARE(bytes, emptyProjectBytes());
        QCOMPARE(m_texts, expectedProgress("Saving", "Saving config data..."));

        // The load goes over a full project, so a field it does not clear shows up in the
        // comparison.
        Project loaded = fullProject();
        loaded.Name = QStringLiteral("default");
        m_texts.clear();
        QVERIFY(LoadProject(loaded, m_folder, m_record).ok);
        QCOMPARE(loaded, p);
        QCOMPARE(m_texts, expectedProgress("Loading", "Loading config data..."));
    }

    void fullProjectGoldenBytesAndRoundTrip() {
        const Project p = fullProject();
        QVERIFY(SaveProject(p, m_folder, m_record).ok);
        QCOMPARE(readAll(pathOf("full")), fullProjectBytes());

        Project loaded = previousProject();
        QVERIFY(LoadProject(loaded, m_folder, m_record).ok);
        QCOMPARE(loaded, p);
        QVERIFY(!isFlagOn(loaded.Config.UseRandomLists)); // 2 means off, and is kept
    }

    // A message text is held in the file's bytes when it can be, else whole: both
    // compare by their characters, and the file gets "?" for what it cannot hold.
    void messageTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::newRow("single-byte")
            << QStringLiteral("caf\u00e9 \u20ac") << QByteArray("caf\xe9 \x80");
        QTest::newRow("undefined byte") << QStringLiteral("\u0081") << QByteArray("\x81");
        QTest::newRow("han") << QStringLiteral("a\u4e2db") << QByteArray("a?b");
        QTest::newRow("outside 16 bits")
            << QStringLiteral("x\U0001F600") << QByteArray("x??"); // one "?" per UTF-16 unit
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void messageTexts() {
        QFETCH(QString, text);
        QFETCH(QByteArray, fileBytes);
        const MessageText held(text);
        QCOMPARE(held.toString(), text);
        QCOMPARE(QString(held), text);
        QVERIFY(held == text);
        QCOMPARE(held.isEmpty(), text.isEmpty());
        QCOMPARE(held.left(2), text.left(2));
        QCOMPARE(held.fileBytes(), fileBytes);
        const bool singleByte = cp1252::decode(fileBytes) == text;
        QCOMPARE(held == MessageText::fromFileBytes(fileBytes), singleByte);

        Project p;
        p.Name = QStringLiteral("texts");
        p.Days[4].Messages = {{text, text, text}};
        QVERIFY(SaveProject(p, m_folder, m_record).ok);
        Bytes expected;
        expected.data = emptyProjectBytes();
        const QByteArray emptyMessage = Bytes().text({}).text({}).text({}).data;
        const QByteArray friday = Bytes().text(fileBytes).text(fileBytes).text(fileBytes).data;
        // Friday's message comes after 20 bytes of config texts, 10 of words, 8 of filter, 200 of
        // subjects, 14 of last indices and four empty messages of 12 bytes each, so at offset 300.
        // Its 12 empty bytes are swapped for the real ones, and the rest must match an empty
        // project.
        const qsizetype fridayAt = 5 * 4 + 10 + 8 + 50 * 4 + 7 * 2 + 4 * emptyMessage.size();
        expected.data.replace(fridayAt, emptyMessage.size(), friday);
        QCOMPARE(readAll(pathOf("texts")), expected.data);

        Project loaded;
        loaded.Name = p.Name;
        QVERIFY(LoadProject(loaded, m_folder, m_record).ok);
        // What was written as "?" comes back as "?", so the loaded body is compared with the
        // decoded bytes and not with the text put in.
        QCOMPARE(loaded.Days[4].Messages[0].Body.toString(), cp1252::decode(fileBytes));
    }

    // Bodies past the read and write buffers, holding every byte value, and the
    // texts after them, come back byte for byte.
    void bodiesLargerThanTheBuffers() {
        QByteArray every;
        for (int b = 0; b < 256; ++b)
            every.append(char(b));
        Project p;
        p.Name = QStringLiteral("big");
        // The first body has 256 * 12295 = 3147520 bytes, 1792 past a multiple of 4096; the third
        // has exactly 9 MiB. The short message between them shows whether the reader is still in
        // step after a large body.
        p.Days[1].Messages = {
            {"alt.test", "Big", MessageText::fromFileBytes(every.repeated(3 * 4096 + 7))},
            {"alt.test", "After", "small"},
            {"misc.test", "Bigger", MessageText::fromFileBytes(every.repeated(9 * 4096))}};
        p.Days[1].Batch = {QStringLiteral("2<After>alt.test")};
        QVERIFY(SaveProject(p, m_folder, m_record).ok);
        Project loaded;
        loaded.Name = p.Name;
        QVERIFY(LoadProject(loaded, m_folder, m_record).ok);
        QCOMPARE(loaded, p);
        QCOMPARE(loaded.Days[1].Messages[2].Body.fileBytes(), every.repeated(9 * 4096));
    }

    void savingShorterProjectLeavesNoOldBytes() {
        QVERIFY(SaveProject(fullProject(), m_folder, m_record).ok);
        Project empty;
        EmptyProject(empty);
        // The same name makes the 364-byte file take the place of the 570-byte one, and no tail of
        // the longer one may remain.
        empty.Name = QStringLiteral("full");
        QVERIFY(SaveProject(empty, m_folder, m_record).ok);
        QCOMPARE(readAll(pathOf("full")), emptyProjectBytes());
    }

    void savedFileIsOwnerOnly() {
        QVERIFY(writeAll(pathOf("full"), "old"));
        // The old file can be read by group and others, so a save that carried its permissions
        // over would fail here.
        QFile::setPermissions(pathOf("full"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ReadGroup);
        QVERIFY(SaveProject(fullProject(), m_folder, m_record).ok);
        const QFileDevice::Permissions perms = QFileInfo(pathOf("full")).permissions();
        QVERIFY(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(perms & kGroupOrOther, QFileDevice::Permissions());
    }

    void missingFileIsCreatedEmptyAndLoadsAsEmptyProject() {
        Project p = previousProject();
        p.Name = QStringLiteral("fresh");
        // A missing file is no error: the load creates one of 0 bytes and gives back an empty
        // project under the requested name. Nothing was lost, so no damaged copy is kept either.
        QVERIFY(LoadProject(p, m_folder, m_record).ok);
        const QFileInfo info(pathOf("fresh"));
        QVERIFY(info.isFile());
        QCOMPARE(info.size(), 0);
        QCOMPARE(info.permissions() & kGroupOrOther, QFileDevice::Permissions());
        Project expected;
        EmptyProject(expected);
        expected.Name = QStringLiteral("fresh");
        QCOMPARE(p, expected);
        QVERIFY(!QFile::exists(pathOf("fresh") + ".damaged"));
    }

    // A file cut at every byte: never a crash; a cut inside a text's bytes fails,
    // any other cut loads; the fields before the cut hold the file's values.
    void truncatedAtEveryOffset() {
        const QByteArray full = fullProjectBytes();
        const Project expected = fullProject();
        // Both ends are included. A file of 0 bytes counts as an empty project and the full 570
        // bytes are complete, so neither is reported as cut.
        for (qsizetype cut = 0; cut <= full.size(); ++cut) {
            QVERIFY(writeAll(pathOf("full"), full.left(cut)));
            Project p = previousProject();
            m_texts.clear();
            const LoadResult report = LoadProject(p, m_folder, m_record);
            const bool ok = report.ok;
            QCOMPARE(report.error.isEmpty(), ok);
            // Every cut loses something: a failure or an early end, and a copy kept.
            const bool cutShort = cut > 0 && cut < full.size();
            QCOMPARE(report.endedEarly, ok && cutShort);
            QCOMPARE(QFile::exists(pathOf("full") + ".damaged"), cutShort);
            QCOMPARE(report.damagedCopy.isEmpty(), !cutShort);
            // A leftover copy would make the next round's existence check meaningless and push the
            // next copy to a numbered name.
            QFile::remove(pathOf("full") + ".damaged");
            // Even after a failed load a day keeps at least one message, so its last index stays
            // at 0 or above.
            for (const DaySlot& day : p.Days)
                QVERIFY(!day.Messages.isEmpty());
            // The host is 16 bytes behind a 4-byte length, so it is whole from 20 bytes on. With 0
            // to 3 bytes the length is incomplete and the load goes on with an empty text; with 4
            // to 19 the length promises more than there is and the load fails.
            if (cut >= 4 + 16)
                QCOMPARE(p.Config.Host, expected.Config.Host);
            else if (cut < 4)
                QVERIFY(ok && p.Config.Host.isEmpty()); // the length itself reads as 0
            else
                QVERIFY(!ok && p.Config.Host.isEmpty());
            if (cut == full.size())
                QCOMPARE(p, expected);
        }
    }

    void endingInsideWednesdaysFirstBody() {
        qsizetype bodyAt = 0;
        const QByteArray full = fullProjectBytes(&bodyAt);
        // 432 + 4 + 3 = 439 bytes: the length says 7, but only 3 bytes follow. The body must come
        // out empty, without the part that could be read.
        QVERIFY(writeAll(pathOf("full"), full.left(bodyAt + 4 + 3)));
        Project p = previousProject();
        const Project before = p;
        const Project file = fullProject();

        const LoadResult result = LoadProject(p, m_folder, m_record);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(m_texts.last(), QStringLiteral("Loading Wednesday's posts..."));
        QCOMPARE(p.Config, file.Config);
        QCOMPARE(p.WorkGroups, file.WorkGroups);
        QCOMPARE(p.Organizations, file.Organizations);
        QCOMPARE(p.RecentSubjects, file.RecentSubjects);
        QCOMPARE(p.Days[0].Messages, file.Days[0].Messages);
        QCOMPARE(p.Days[1].Messages, file.Days[1].Messages);
        QCOMPARE(p.Days[2].Messages,
                 QList<Message>({{QStringLiteral("alt.test"), QStringLiteral("W"), QString()}}));
        // Later days already hold the file's count; their texts were not reached.
        for (int d = 3; d < DayCount; ++d)
            QCOMPARE(p.Days[d].Messages, QList<Message>{before.Days[d].Messages.first()});
        // Batches come after all messages in the file, so none was reached and the old entries
        // stay.
        for (int d = 0; d < DayCount; ++d)
            QCOMPARE(p.Days[d].Batch, before.Days[d].Batch);
        QCOMPARE(p.Name, before.Name);
        QCOMPARE(readAll(pathOf("full") + ".damaged"), full.left(bodyAt + 4 + 3));
        QCOMPARE(QFileInfo(pathOf("full") + ".damaged").permissions() & kGroupOrOther,
                 QFileDevice::Permissions());
    }

    // Each failed load keeps its own copy; none overwrites an earlier one.
    void failedLoadsKeepNumberedCopies() {
        qsizetype bodyAt = 0;
        const QByteArray full = fullProjectBytes(&bodyAt);
        QList<QByteArray> damaged;
        for (int i = 0; i < 3; ++i) {
            // The rounds keep 1, 2 and 3 of the body's 7 bytes, so the copies differ and a mix-up
            // or an overwritten one shows in the comparisons at the end.
            damaged.append(full.left(bodyAt + 4 + 1 + i));
            QVERIFY(writeAll(pathOf("full"), damaged.last()));
            Project p = previousProject();
            const LoadResult report = LoadProject(p, m_folder, m_record);
            QVERIFY(!report.ok);
            QCOMPARE(report.damagedCopy,
                     pathOf("full") + (i == 0 ? QStringLiteral(".damaged")
                                              : QStringLiteral(".damaged.%1").arg(i)));
            QVERIFY(!report.error.isEmpty());
        }
        QCOMPARE(readAll(pathOf("full") + ".damaged"), damaged[0]);
        QCOMPARE(readAll(pathOf("full") + ".damaged.1"), damaged[1]);
        QCOMPARE(readAll(pathOf("full") + ".damaged.2"), damaged[2]);
    }

    // A file that ends at a field boundary loads (its layout says so), but what
    // it lacked is reported and a copy kept, before a save can make it permanent.
    void fileEndingAtAFieldBoundary() {
        qsizetype bodyAt = 0;
        const QByteArray full = fullProjectBytes(&bodyAt);
        // Stopping ahead of the body's length breaks no text apart; what is missing reads as 0 or
        // empty. So ok and endedEarly are both true, and a caller that looks at ok alone would not
        // learn of the loss.
        const QByteArray cut = full.left(bodyAt); // before Wednesday's first body
        QVERIFY(writeAll(pathOf("full"), cut));
        Project p = previousProject();
        const LoadResult report = LoadProject(p, m_folder, m_record);
        QVERIFY(report.ok);
        QVERIFY(report.endedEarly);
        QCOMPARE(report.damagedCopy, pathOf("full") + ".damaged");
        QCOMPARE(readAll(report.damagedCopy), cut);
        QCOMPARE(p.Days[0].Messages, fullProject().Days[0].Messages);
        QVERIFY(p.Days[2].Messages[0].Body.isEmpty());
    }

    // Damaged lengths and counts: the load fails or goes on as the layout says.
    void damagedNumbers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("check");
        const QByteArray full = fullProjectBytes();
        // This is offset 70: five lengths, 46 bytes of config texts and two words. The work group
        // count is at 70, senders at 72 and organizations at 74.
        const qsizetype counts = 5 * 4 + 16 + 4 + 6 + 14 + 6 + 2 * 2; // after the config
        auto patched = [&](qsizetype at, const QByteArray& patch) {
            // Each row works on its own copy, and the patch replaces as many bytes as it has, so
            // later fields keep their offsets.
            QByteArray b = full;
            return b.replace(at, patch.size(), patch);
        };
        QTest::newRow("huge host length")
            << patched(0, Bytes().lng(0x7fffffff).data) << false << "host";
        // The first two empty texts, 8 bytes, give way to a length of -5 and the text "user". As a
        // negative length has no bytes behind it, the reader takes "user" for the next field, the
        // user name.
        QTest::newRow("negative length is empty, next field right after")
            << Bytes().lng(-5).text("user").data + emptyProjectBytes().mid(8) << true << "shifted";
        QTest::newRow("negative work group count")
            << patched(counts, Bytes().word(-1).data) << false << "lists";
        QTest::newRow("negative organization count")
            << patched(counts + 4, Bytes().word(-32768).data) << false << "lists";
    }
    void damagedNumbers() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, check);
        QVERIFY(writeAll(pathOf("full"), bytes));
        Project p = previousProject();
        const Project before = p;
        const LoadResult result = LoadProject(p, m_folder, m_record);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.error.isEmpty(), ok);
        // The host is emptied even though its length is refused, while the user name behind it is
        // not reached and keeps its old value.
        if (check == "host") {
            QVERIFY(p.Config.Host.isEmpty());
            QCOMPARE(p.Config.UserName, before.Config.UserName);
        } else if (check == "shifted") {
            QVERIFY(p.Config.Host.isEmpty());
            QCOMPARE(p.Config.UserName, QStringLiteral("user"));
            QCOMPARE(p.Days[6].LastIndex(), 0);
        } else if (check == "lists") {
            // The first two lists stay as they were even when only the third count is damaged, so
            // the counts must be checked before a list is changed. The config stands earlier in
            // the file and is already loaded.
            QCOMPARE(p.WorkGroups, before.WorkGroups);
            QCOMPARE(p.Senders, before.Senders);
            QCOMPARE(p.Organizations, before.Organizations);
            QCOMPARE(p.Config, fullProject().Config);
        }
    }

    void negativeLastIndexAndOversizedBatch_data() {
        QTest::addColumn<int>("target"); // which number to damage
        QTest::newRow("Thursday's last index -1") << 0;
        QTest::newRow("Tuesday's batch of 40000 entries") << 1;
    }
    void negativeLastIndexAndOversizedBatch() {
        QFETCH(int, target);
        // The empty project file's layout places the numbers at fixed offsets.
        QByteArray bytes = emptyProjectBytes();
        // The last indices begin at 238, and the batch counts at 238 + 14 + 84 = 336. Thursday's
        // index is three words further, at 244, and Tuesday's count one 4-byte number further, at
        // 340.
        const qsizetype lastIndices = 5 * 4 + 5 * 2 + 2 * 4 + 50 * 4;
        const qsizetype batches = lastIndices + 7 * 2 + 21 * 4;
        if (target == 0) {
            bytes.replace(lastIndices, 2, Bytes().word(2).data); // Monday: three messages
            bytes.replace(lastIndices + 6, 2, Bytes().word(-1).data);
        } else {
            bytes.replace(batches + 4, 4, Bytes().lng(40000).data);
        }
        QVERIFY(writeAll(pathOf("full"), bytes));
        Project p = previousProject();
        const Project before = p;
        const LoadResult result = LoadProject(p, m_folder, m_record);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // The indices take effect day by day: Monday to Wednesday already have the file's counts,
        // while Thursday, where the load fails, and the days after it are untouched.
        if (target == 0) {
            QCOMPARE(p.Days[0].LastIndex(), 2);
            QCOMPARE(p.Days[1].LastIndex(), 0);
            QCOMPARE(p.Days[2].LastIndex(), 0);
            for (int d = 3; d < DayCount; ++d)
                QCOMPARE(p.Days[d], before.Days[d]);
        } else {
            // Tuesday's batch is emptied although its count is refused; Wednesday's is not reached
            // and keeps its entries.
            QVERIFY(p.Days[0].Batch.isEmpty());
            QVERIFY(p.Days[1].Batch.isEmpty());
            QCOMPARE(p.Days[2].Batch, before.Days[2].Batch);
        }
    }

    void randomBytesNeverCrash() {
        // A fixed seed gives the same 300 files on each run, so a failure can be repeated.
        QRandomGenerator rng(20240611);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes(rng.bounded(0, 1500), Qt::Uninitialized);
            for (char& c : bytes)
                c = char(rng.bounded(256));
            // Small lengths now and then, so the reader gets past the first field.
            if (round % 2 && bytes.size() > 8)
                bytes[1] = bytes[2] = bytes[3] = 0;
            QVERIFY(writeAll(pathOf("full"), bytes));
            Project p = previousProject();
            m_texts.clear();
            const LoadResult result = LoadProject(p, m_folder, m_record);
            QCOMPARE(result.error.isEmpty(), result.ok);
            // Success or not, each day must have a message and no batch may pass 32767 entries;
            // the 40000 of the test above lies beyond that.
            for (const DaySlot& day : p.Days) {
                QVERIFY(!day.Messages.isEmpty());
                QVERIFY(day.Batch.size() <= 32767);
            }
        }
    }

    void invalidNamesWriteNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("../escape");
        QTest::newRow("dotdot") << QStringLiteral("..");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("empty") << QString();
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("300 characters") << QString(300, QLatin1Char('x'));
    }
    void invalidNamesWriteNothing() {
        QFETCH(QString, name);
        // "../escape" would land beside the projects folder and not in it, so the parent folder is
        // listed before and after as well.
        const QStringList outsideBefore = QDir(m_dir.path()).entryList(QDir::AllEntries);
        Project p = fullProject();
        p.Name = name;
        const SaveResult saved = SaveProject(p, m_folder, m_record);
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error, projectNameProblem(name));
        QVERIFY(m_texts.isEmpty()); // nothing was begun
        const LoadResult loaded = LoadProject(p, m_folder, m_record);
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, projectNameProblem(name));
        QVERIFY(m_texts.isEmpty());
        // A refused load must leave the project as it was, bad name included, so the expected
        // value is built with that same name.
        QCOMPARE(p, [&] {
            Project f = fullProject();
            f.Name = name;
            return f;
        }());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries), outsideBefore);
        QVERIFY(QDir(m_folder).isEmpty());
    }

    void longestValidNameWorks() {
        Project p = fullProject();
        // The ending has 18 characters, and 237 + 18 = 255, a common limit for a single file name.
        // One more character would leave no room for the highest numbered copy.
        p.Name = QString(237, QLatin1Char('n')); // room for ".twp.damaged.99999"
        QVERIFY(SaveProject(p, m_folder, m_record).ok);
        Project loaded = previousProject();
        loaded.Name = p.Name;
        QVERIFY(LoadProject(loaded, m_folder, m_record).ok);
        QCOMPARE(loaded, p);
    }

    // A failed save keeps the previous file whole and reports the error.
    void failedSaveKeepsOldFile_data() {
        QTest::addColumn<bool>("folderIsFile");
        QTest::newRow("read-only projects folder") << false;
        QTest::newRow("projects folder missing, a file in its place") << true;
    }
    void failedSaveKeepsOldFile() {
        QFETCH(bool, folderIsFile);
        QVERIFY(SaveProject(fullProject(), m_folder, m_record).ok);
        const QByteArray old = readAll(pathOf("full"));
        Project changed = fullProject();
        changed.Days[4].Messages.first().Body = QStringLiteral("new");
        m_texts.clear();
        QString folder = m_folder;
        bool immutable = false;
        if (folderIsFile) {
            // Nothing can be created below a path that runs through a plain file, whatever the
            // user's rights, so this row needs no change of permissions.
            folder = m_dir.path() + QStringLiteral("/plainfile/");
            QVERIFY(writeAll(m_dir.path() + QStringLiteral("/plainfile"), "x"));
        } else {
            // Without the write bit no file can be created in the folder. Root gets past that, so
            // a probe file is tried; if it opens, chattr makes the folder immutable instead. If
            // that does not work either, the mode is put back before the skip, so the folder does
            // not stay read-only.
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            if (QFile(m_folder + "probe").open(QIODevice::WriteOnly)) { // root ignores modes
                QFile::remove(m_folder + "probe");
                immutable = QProcess::execute("chattr", {"+i", m_folder}) == 0;
                if (!immutable) {
                    QFile::setPermissions(m_folder, QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
                    QSKIP("cannot make a folder read-only for this user");
                }
            }
        }
        const SaveResult saved = SaveProject(changed, folder, m_record);
        // The folder is unlocked before the checks, because a failing QVERIFY leaves the function
        // at once and init() could not clear a locked folder. The immutable flag goes first, as it
        // also blocks changes to the permissions.
        if (immutable)
            QProcess::execute("chattr", {"-i", m_folder});
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
        QVERIFY(!saved.ok);
        QVERIFY(!saved.error.isEmpty());
        QVERIFY(m_texts.isEmpty()); // the temporary file could not even be made
        QCOMPARE(readAll(pathOf("full")), old);
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{"full.twp"});
    }

    // A disk that fills during the save: the reason is the system's, and the file
    // saved before stays whole. With a page of room left the system takes part of a
    // write and says nothing; the rest, written again, is refused with the reason.
    void saveOntoAFullDisk_data() {
        QTest::addColumn<int>("freePages");
        QTest::newRow("full") << 0;
        QTest::newRow("a page of room: a short write") << 1;
    }
    void saveOntoAFullDisk() {
        QFETCH(int, freePages);
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString folder = disk.path() + QStringLiteral("/projects/");
        QVERIFY(QDir().mkpath(folder));
        // The old project has to be saved while there is room; the disk is filled only afterwards.
        QVERIFY(SaveProject(previousProject(), folder, m_record).ok);
        const QByteArray old = readAll(folder + "full.twp");
        QVERIFY(disk.fill(freePages));

        Project bigger = fullProject();
        // Each character is one byte in the file, so the body needs 20 pages where the rows ask
        // for one free page at most.
        bigger.Days[2].Messages.first().Body = QString(20 * SmallDisk::PageBytes, u'b');
        const SaveResult saved = SaveProject(bigger, folder, m_record);
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error, QStringLiteral("No space left on device"));
        QCOMPARE(readAll(folder + "full.twp"), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"full.twp"});
    }

    void fileExists() {
        QVERIFY(writeAll(m_folder + "a.twp", ""));
        QVERIFY(FileExists(m_folder + "a.twp"));
        QVERIFY(!FileExists(m_folder + "b.twp"));
        // The folder's path does exist, but only a file counts.
        QVERIFY(!FileExists(m_folder));
    }
};

// The tests use no windows, so they run on a QCoreApplication and need no display. The include
// after it brings in the moc code, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
