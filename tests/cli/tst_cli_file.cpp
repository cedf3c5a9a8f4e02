/*
 * Posts files with the command-line program and judges the result from outside, by what the
 * server, two other decoders and an XML validator make of it. makeWorld() sets up a data folder, a
 * project and a file of random bytes, arguments() builds the command line from them, and
 * checkOnServerOnce() reads the parts back and compares them with the bytes kept in the World.
 * Each posting test notes the next article number before its first run, so later searches begin
 * there. All tests share one subject tag, so each needs a file name of its own to tell its parts
 * apart. The random generator is shared too and is seeded once in initTestCase().
 */
#include "support/Gnupg.h"
#include "support/ProgramRun.h"
#include "support/ServerSession.h"
#include "support/TestFiles.h"
#include "support/TestServer.h"
#include "support/YencCheck.h"

#include "posting/PostRecord.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <csignal>

// tarnwell-post --file against the real server: the parts arrive once each and
// decoders that are not ours rebuild the file from them; the NZB index lists exactly
// the accepted parts; a run broken off at a random moment and resumed leaves every
// part on the server exactly once.
namespace {

// May be called while the program is still writing the file: each call reads it from the start. A
// file that cannot be opened gives an empty list, which a polling caller sees as nothing posted
// yet.
QStringList linesIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return unstampedLines(QString::fromUtf8(file.readAll()), Stamps::Optional);
}

int countStarting(const QStringList& lines, const QString& start) {
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&start](const QString& line) { return line.startsWith(start); }));
}

// The segments of an NZB document: part number to Message-ID.
QMap<int, QString> nzbSegments(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<int, QString> segments;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("segment")) {
            // Read before readElementText(), which moves the reader on to the end of the element
            // and leaves these attributes behind.
            const int number = xml.attributes().value(QLatin1String("number")).toInt();
            segments.insert(number, xml.readElementText());
        }
    }
    // A document that breaks off or is malformed gives an empty map, not the segments read so far,
    // so a damaged index cannot pass for a short one.
    return xml.hasError() ? QMap<int, QString>{} : segments;
}

// Returns an empty string for a valid document, otherwise a text that says what is wrong. Needs
// xmllint on the path.
QString dtdProblem(const QString& path) {
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"),
                   QStringLiteral(TARNWELL_SOURCE_DIR "/tests/extras/nzb-1.1.dtd"), path});
    // Also false when xmllint could not be started.
    if (!xmllint.waitForFinished(60000))
        return QStringLiteral("xmllint did not end");
    return xmllint.exitCode() == 0 ? QString() : QString::fromUtf8(xmllint.readAllStandardError());
}

} // namespace

class TestCliFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_home; // the per-user settings of this test alone, the programs' too
    QString m_tag;
    QRandomGenerator m_random;

    // What one test works with. QTemporaryDir cannot be copied, so makeWorld() fills a World that
    // the test owns, and the folder goes away with it. bytes is the reference for the decoded
    // parts and must be kept equal to the file's content.
    struct World {
        QTemporaryDir dir;
        QString dataDir;
        QString file;
        QByteArray bytes;
    };

    // A data folder with a project for the server, and a file of size random bytes.
    void makeWorld(World& w, const QString& name, qsizetype size) {
        QVERIFY(w.dir.isValid());
        w.dataDir = w.dir.path() + u'/';
        QVERIFY(QDir().mkpath(w.dataDir + "projects"));
        Project p;
        // The name that arguments() passes as --project.
        p.Name = QStringLiteral("files");
        p.Config.Host = TestServer::plainHost();
        p.Config.UserName = TestServer::userName();
        p.Config.Password = TestServer::password();
        p.Config.SenderAddress = QStringLiteral("Poster <poster@files.example>");
        p.Config.AddRandomCharacters = 1; // must not follow a block
        QVERIFY(SaveProject(p, w.dataDir + "projects/", [](const QString&) {}).ok);
        // Takes the next number from the seeded generator, so the content repeats for the same
        // seed as long as the draws come in the same order.
        w.bytes = randomBytes(size, m_random.generate());
        w.file = writeTestFile(w.dir, name, w.bytes);
    }

    // The same World and part size give the same command line, which is what a second run needs to
    // meet the parts of the first. Callers append further options to the returned list.
    QStringList arguments(const World& w, int partKiB) const {
        return {"--data-dir",   w.dataDir,
                "--project",    "files",
                "--file",       w.file,
                "--subject",    m_tag,
                "--newsgroups", "local.test",
                "--part-size",  QString::number(partKiB),
                "--ca-file",    TestServer::innRoot() + "/etc/ca.pem"};
    }

    // The group's articles of this test's file since from: part number to the ids
    // the server holds for it.
    QMap<int, QStringList> partsOnServer(const World& w, qint64 from, int total) const {
        QMap<int, QStringList> parts;
        const QString name = QFileInfo(w.file).fileName();
        // Matches the whole end of the subject: with a total of 6, a subject ending in "yEnc
        // (3/6)" gives part 3. The tag and the file name are escaped, so the dot in the name
        // stands for a dot. The arg() call applies to the last literal alone, so a % in the name
        // would stay as it is.
        const QRegularExpression subject(QRegularExpression::escape(m_tag + " \"" + name + "\"") +
                                         QStringLiteral(" yEnc \\((\\d+)/%1\\)$").arg(total));
        // Ids are appended, not replaced, so a part that was posted twice shows up as a list of
        // two.
        for (const auto& [text, id] : TestServer::overview("local.test", from))
            if (const auto match = subject.match(text); match.hasMatch())
                parts[match.captured(1).toInt()] << id;
        return parts;
    }

    // Every part once, and the file rebuilt from them by two decoders not ours.
    void checkOnServerOnce(const World& w, qint64 from, int total) {
        // Works for a finished run only, since it expects all parts and the index beside the file.
        const QMap<int, QStringList> parts = partsOnServer(w, from, total);
        // A missing part makes the map smaller; a part posted twice does not, and is caught in the
        // loop below.
        QCOMPARE(parts.size(), total);
        QList<QByteArray> articles, replies;
        // QMap runs through its keys in ascending order, so the decoders get the parts from first
        // to last.
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            QVERIFY2(
                it.value().size() == 1,
                qPrintable(
                    QStringLiteral("%1 copies of part %2").arg(it.value().size()).arg(it.key())));
            // Each part is fetched in two forms, the article for the first decoder and the raw
            // body for the second.
            const auto article = TestServer::readArticle(it.value().constFirst());
            const auto reply = TestServer::readRawBody(it.value().constFirst());
            QVERIFY(article && reply);
            articles << *article;
            replies << *reply;
        }
        QTemporaryDir scratch;
        const OutsideDecoding uudeview = decodeWithUudeview(articles, scratch.filePath("uu"));
        QVERIFY2(uudeview.ran, qPrintable(uudeview.error));
        QVERIFY2(uudeview.crcOk, qPrintable(uudeview.report));
        // Compared with the original bytes besides the decoder's own checksum, which says only
        // that the parts agree with themselves.
        QCOMPARE(uudeview.data, w.bytes);
        const OutsideDecoding sabyenc = decodeWithSabyenc(replies);
        QVERIFY2(sabyenc.ran, qPrintable(sabyenc.error));
        QVERIFY2(sabyenc.crcOk, qPrintable(sabyenc.report));
        QCOMPARE(sabyenc.data, w.bytes);

        // The index names exactly these articles.
        const QString nzb = w.file + ".nzb";
        const QString problem = dtdProblem(nzb);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The server gives ids in angle brackets and the index holds them without, so "<a@b>" is
        // cut to "a@b" before the comparison.
        QMap<int, QString> expected;
        for (auto it = parts.cbegin(); it != parts.cend(); ++it)
            expected.insert(it.key(), it.value().constFirst().mid(1).chopped(1));
        QCOMPARE(nzbSegments(nzb), expected);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Set before any child starts, since the programs inherit it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        m_tag = TestServer::uniqueTag(QStringLiteral("file"));
        // Printed below, so that a failed run can be repeated with the same files and moments by
        // putting the seed in here.
        const quint32 seed = QRandomGenerator::system()->generate();
        m_random.seed(seed);
        qInfo("files and moments drawn with seed %u", seed);
    }

    void postsEveryPartOnce() {
        World w;
        // 16360 bytes in parts of 3 KiB: five full parts of 3072 bytes and a sixth of 1000. The
        // space in the name has to survive in the subject and in the name of the index.
        makeWorld(w, QStringLiteral("sched ule.bin"), 5 * 3072 + 1000);
        const qint64 from = TestServer::nextArticleNumber("local.test");
        const ProgramOutcome o = runProgram(PostProgram, arguments(w, 3));
        QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
        const QStringList lines = unstampedLines(o.out, Stamps::Optional);
        QVERIFY2(lines.contains("File completed."), qPrintable(o.out));
        QVERIFY2(countStarting(lines, "NZB written: ") == 1, qPrintable(o.out));
        checkOnServerOnce(w, from, 6);

        // The same file again the same day: the server has every part already.
        const ProgramOutcome again = runProgram(PostProgram, arguments(w, 3));
        QVERIFY2(again.exitCode == 0, qPrintable(again.out + again.err));
        // One such line for each part. The run still counts as a success, and the check after it
        // shows that no second copy arrived.
        QCOMPARE(
            countStarting(unstampedLines(again.out, Stamps::Optional), "Already on the server: "),
            6);
        checkOnServerOnce(w, from, 6);
    }

    void interruptedThenResumed_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("loseRecord"); // the record is gone before the next run
        QTest::newRow("kill") << int(SIGKILL) << false;
        QTest::newRow("term") << int(SIGTERM) << false;
        QTest::newRow("kill, record lost") << int(SIGKILL) << true;
    }
    void interruptedThenResumed() {
        QFETCH(int, signalNumber);
        QFETCH(bool, loseRecord);
        constexpr int Parts = 120;
        World w;
        // Turns the row's name into a file name, "kill, record lost" into "killrecordlost", so
        // that each row finds its own parts under the shared tag.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).remove(u' ').remove(u',');
        // 122780 bytes, which in parts of 1 KiB makes 119 full parts and a last one of 924 bytes.
        makeWorld(w, name + ".bin", Parts * 1024 - 100);
        const qint64 from = TestServer::nextArticleNumber("local.test");
        // bounded(60) gives 0 to 59, so the run is broken off after 1 to 60 accepted parts: at
        // least one is on the server and about half are still to come.
        const int moment = 1 + int(m_random.bounded(Parts / 2));

        const QString outPath = w.dir.filePath("out.txt");
        QProcess first;
        // A file and not a pipe, so that the output can be polled while the program runs and is
        // still there after it was killed.
        first.setStandardOutputFile(outPath);
        first.start(PostProgram, arguments(w, 1));
        QVERIFY(first.waitForStarted());
        // Also stops waiting when the program has ended, so that an early end is told apart from a
        // slow run by the next check.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return countStarting(linesIn(outPath), "Article posted: ") >= moment ||
                                first.state() == QProcess::NotRunning;
                     },
                     120000),
                 "the run posted too little");
        QVERIFY2(first.state() == QProcess::Running, "the run ended before it could be broken off");
        ::kill(pid_t(first.processId()), signalNumber);
        const ProgramOutcome stopped = finishProgram(first);
        // SIGKILL cannot be caught, so a killed run leaves no closing line and no exit status of
        // its own to check.
        if (signalNumber != SIGKILL) {
            QCOMPARE(stopped.exitCode, 1);
            const QStringList out = linesIn(outPath);
            QCOMPARE(out.last(), QStringLiteral("Stopped by signal SIGTERM."));
            // The parts accepted so far have their index already.
            const QMap<int, QString> indexed = nzbSegments(w.file + ".nzb");
            // More parts than moment may be in, because posting goes on between the last look at
            // the output and the signal.
            QVERIFY(indexed.size() >= moment && indexed.size() < Parts);
        }
        if (loseRecord) {
            // SQLite may keep recent changes in the -wal file, with -shm beside it, so the record
            // is gone only when these are gone too. A file that is not there counts as removed.
            for (const QString suffix : {"", "-wal", "-shm"})
                QVERIFY(!QFile::exists(PostRecord::pathIn(w.dataDir) + suffix) ||
                        QFile::remove(PostRecord::pathIn(w.dataDir) + suffix));
        }

        // Without the record there is no earlier run to resume, so the file is posted as if new,
        // and the server has to recognise the parts it holds.
        const QStringList again = loseRecord ? QStringList{} : QStringList{"--resume"};
        const ProgramOutcome finished = runProgram(PostProgram, arguments(w, 1) + again);
        QVERIFY2(finished.exitCode == 0, qPrintable(finished.out + finished.err));
        const QStringList lines = unstampedLines(finished.out, Stamps::Optional);
        // With the record lost, the parts from before come back as already on the server. With it,
        // a resume may post only the rest: broken off at 40, at most 80 of 120. Both are bounds,
        // since the first run may have got further than moment.
        if (loseRecord)
            QVERIFY(countStarting(lines, "Already on the server: ") >= moment);
        else
            QVERIFY(countStarting(lines, "Article posted: ") <= Parts - moment);
        checkOnServerOnce(w, from, Parts);
        // The record was open when the signal struck and must still be a sound database after the
        // resume.
        if (!loseRecord)
            QCOMPARE(sqliteIntegrity(PostRecord::pathIn(w.dataDir)), QStringLiteral("ok"));
    }

    // A resume of a file that changed since its run broke off is not that run: the
    // new content goes out whole, under ids of its own.
    void aChangedFileIsNotResumed() {
        World w;
        makeWorld(w, QStringLiteral("changing.bin"), 4 * 1024);
        const qint64 from = TestServer::nextArticleNumber("local.test");
        QVERIFY(runProgram(PostProgram, arguments(w, 1)).exitCode == 0);
        // The size stays the same, so only the content can tell the program that the file has
        // changed.
        w.bytes = randomBytes(4 * 1024, m_random.generate());
        QFile file(w.file);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(w.bytes) == w.bytes.size());
        file.close();
        const ProgramOutcome o = runProgram(PostProgram, arguments(w, 1) << "--resume");
        QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
        // Four of four parts are posted: nothing of the first run is taken for done.
        QCOMPARE(countStarting(unstampedLines(o.out, Stamps::Optional), "Article posted: "), 4);
        const QMap<int, QStringList> parts = partsOnServer(w, from, 4);
        // The search starts before the first run, so it finds both runs under the same subjects.
        for (const QStringList& ids : parts)
            QCOMPARE(ids.size(), 2); // the first content and the second, once each
    }

    // A part is an article like any other: it carries the Cancel-Lock of its id, which
    // --cancel opens to withdraw it, and with --sign an X-PGP-Sig made over the yEnc
    // block the part went out with, which INN's pgpverify accepts as read back and
    // refuses once a byte of the block changes.
    void partsAreLockedAndSigned() {
        // Has to stay alive through the test: the posting run signs in its environment, and
        // pgpverify reads from its readerHome.
        const Gnupg::PgpVerifiedKey signer("File Poster <files@example.test>");
        QVERIFY2(signer.problem.isEmpty(), qPrintable(signer.problem));
        const QString& key = signer.key;

        World w;
        // 3062 bytes make two full parts and one of 1014, so a part that is not full gets signed
        // and checked too.
        makeWorld(w, QStringLiteral("signed.bin"), 3 * 1024 - 10);
        const qint64 from = TestServer::nextArticleNumber("local.test");
        const ProgramOutcome o =
            runProgram(PostProgram, arguments(w, 1) << "--sign" << key, signer.environment);
        QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
        QVERIFY2(countStarting(unstampedLines(o.out, Stamps::Optional),
                               "Signing with key " + key.right(16)) == 1,
                 qPrintable(o.out));
        checkOnServerOnce(w, from, 3);

        const QMap<int, QStringList> parts = partsOnServer(w, from, 3);
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            const std::optional<QByteArray> article =
                TestServer::readArticle(it.value().constFirst());
            QVERIFY(article);
            QVERIFY(TestServer::headerValue(*article, "Cancel-Lock").startsWith("sha256:"));
            const ProgramOutcome verified = Gnupg::pgpverify(signer.readerHome, *article);
            QVERIFY2(verified.exitCode == 0, qPrintable(QStringLiteral("part %1: ").arg(it.key()) +
                                                        verified.out + verified.err));
            // The first word of the user ID the key was made for, "File Poster".
            QCOMPARE(verified.out.trimmed(), QStringLiteral("File"));
            QByteArray changed = *article;
            // Finds the end of the "=ypart" line and steps past its line break to the first byte
            // of the encoded data. If no line break is found, -1 + 1 gives 0, which the check
            // below rejects.
            const qsizetype block = changed.indexOf('\n', changed.indexOf("=ypart ")) + 1;
            QVERIFY(block > 0);
            // Puts in a different byte whatever was there: "A", or "B" when it was an "A" already.
            // The length stays the same.
            changed[block] = changed.at(block) == 'A' ? 'B' : 'A';
            QVERIFY(Gnupg::pgpverify(signer.readerHome, changed).exitCode != 0);
        }

        const QString first = parts.value(1).constFirst();
        ServerSession session;
        QVERIFY2(session.connect(), qPrintable(session.lastText()));
        // Asked before the cancel as well, so that the answer after it shows a change. An empty
        // optional, from a question without an answer, equals neither true nor false and fails the
        // check.
        QCOMPARE(session.has(first), std::optional<bool>(true));
        // Names the data folder but no project, and the id goes in with its angle brackets.
        const ProgramOutcome cancelled =
            runProgram(PostProgram, {"--data-dir", w.dataDir, "--cancel", first, "--ca-file",
                                     TestServer::innRoot() + "/etc/ca.pem"});
        QVERIFY2(cancelled.exitCode == 0, qPrintable(cancelled.out + cancelled.err));
        QCOMPARE(session.has(first), std::optional<bool>(false));
        // Withdrawing the first part must leave its neighbours alone.
        QCOMPARE(session.has(parts.value(2).constFirst()), std::optional<bool>(true));
    }

    // The file "f" need not exist: these mistakes are found on the command line, with status 2,
    // whereas anUnreadableFilePostsNothing() expects 1 for a correct command line whose file is
    // missing.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("subject without a file")
            << QStringList{"--subject", "x"} << "go with --file";
        QTest::newRow("a file and a day")
            << QStringList{"--file", "f", "--subject", "x", "--newsgroups", "g", "--day", "mon"}
            << "--file posts a file";
        QTest::newRow("no newsgroups")
            << QStringList{"--file", "f", "--subject", "x"} << "--file needs --newsgroups";
        QTest::newRow("no subject")
            << QStringList{"--file", "f", "--newsgroups", "g"} << "--file needs --subject";
        QTest::newRow("parts too large") << QStringList{"--file",       "f", "--subject",   "x",
                                                        "--newsgroups", "g", "--part-size", "5000"}
                                         << "bad part size";
        QTest::newRow("a file and a cancel")
            << QStringList{"--file",       "f", "--subject", "x",
                           "--newsgroups", "g", "--cancel",  "<a@b>"}
            << "--file posts a file, not with --cancel";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const ProgramOutcome o = runProgram(PostProgram, arguments);
        QCOMPARE(o.exitCode, 2);
        // Looks for a part of the message, so other words around it may change.
        QVERIFY2(o.err.contains(error), qPrintable(o.err));
    }

    void anUnreadableFilePostsNothing() {
        World w;
        makeWorld(w, QStringLiteral("gone.bin"), 10);
        // makeWorld() has just written the file. Removing it leaves a valid project and command
        // line, so the missing file is the one thing wrong.
        QVERIFY(QFile::remove(w.file));
        const ProgramOutcome o = runProgram(PostProgram, arguments(w, 1));
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.err.contains("Nothing was posted."), qPrintable(o.err));
        // The file has to be read before the record is created, so a run that fails here leaves no
        // trace in the data folder.
        QVERIFY(!QFile::exists(PostRecord::pathIn(w.dataDir)));
    }
};

QTEST_GUILESS_MAIN(TestCliFile)
#include "tst_cli_file.moc"
