// yEnc blocks posted to the real INN on loopback, read back and decoded by decoders
// that are not ours: Debian's uudeview and Python's sabyenc3.
#include "common/Cp1252.h"
#include "extras/FileParts.h"
#include "extras/Yenc.h"
#include "nntp/ArticleComposer.h"
#include "nntp/NewsClient.h"
#include "support/ClientRecorder.h"
#include "support/TestFiles.h"
#include "support/TestServer.h"
#include "support/YencCheck.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Every byte whose encoding is critical somewhere, in runs long enough to put each
// one at a line's start and end: NUL, LF, CR, "=", TAB, blank, "." and the no-break
// space that the paste escapes.
QByteArray criticalBytes() {
    const QByteArray critical("\xD6\xE0\xE3\x13\xDF\xF6\x04\x76", 8);
    QByteArray bytes;
    for (int i = 0; i < 130 * 3; ++i)
        bytes += critical[i % critical.size()];
    return bytes;
}

enum class Form { Parts, Paste };

struct Posted {
    QList<QByteArray> articles; // read back with ARTICLE, dot-unstuffed
    QList<QByteArray> replies;  // read back with BODY, as the server sent them
};

class Poster {
public:
    Poster() {
        m_client.UserName = TestServer::userName();
        m_client.Password = TestServer::password();
        m_client.Host = TestServer::starttlsHost();
        m_client.addCaCertificates(TestServer::caCertificates());
        m_client.setServerSettingsReader([](const QString&) { return ServerSettings{}; });
    }
    bool connect() {
        return m_rec.run([&] { m_client.setAction(NewsClient::Connect); }) &&
               m_rec.completions == QList<bool>{false};
    }
    // Posts one article the way the posting run hands it over and reads it back.
    bool post(const QString& subject, const QString& body, Posted& posted) {
        const QString id = TestServer::uniqueMessageId(QStringLiteral("yenc"));
        ArticleFields& a = m_client.Article;
        a = ArticleFields{};
        a.From = QStringLiteral("Tester <tester@example.test>");
        a.Subject = subject;
        a.Body = body;
        a.Newsgroups = QStringLiteral("local.test");
        a.MessageId = id;
        a.Date = articleDateText(QDateTime::currentDateTime());
        m_rec.clear();
        if (!m_rec.run([&] { m_client.post(); }) || m_rec.completions != QList<bool>{false})
            return false;
        const auto article = TestServer::readArticle(id);
        const auto reply = TestServer::readRawBody(id);
        if (!article || !reply)
            return false;
        posted.articles << *article;
        posted.replies << *reply;
        return true;
    }
    ~Poster() {
        m_rec.run([&] { m_client.setAction(NewsClient::Disconnect); });
    }

private:
    NewsClient m_client;
    ClientRecorder m_rec{m_client};
};

// The file posted in its parts, or pasted into one message body.
bool postFile(Form form, const QString& path, qint64 partBytes, Posted& posted,
              int corruptPart = 0) {
    Poster poster;
    if (!poster.connect())
        return false;
    if (form == Form::Paste) {
        const YencodedBody made = appendYencodedFile(MessageText(QStringLiteral("Here:")), path);
        return made.result.ok &&
               poster.post(QStringLiteral("pasted"), made.body.toString(), posted);
    }
    const Result<FilePlan> plan = planFileParts(path, partBytes);
    if (!plan)
        return false;
    for (int p = 1; p <= plan.value.partCount(); ++p) {
        Result<QByteArray> body = partBody(plan.value, p);
        if (!body)
            return false;
        if (p == corruptPart) {
            // One data byte of the first data line changed to another plain one.
            const qsizetype at = body.value.indexOf("\r\n", body.value.indexOf("=ypart")) + 7;
            body.value[at] = body.value[at] == 'a' ? 'b' : 'a';
        }
        if (!poster.post(partSubject(QStringLiteral("Schedule"), plan.value, p),
                         cp1252::decode(body.value), posted))
            return false;
    }
    return true;
}

} // namespace

class TestYencNews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
    }

    void decodersRebuildTheFile_data() {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("partBytes");
        for (const Form form : {Form::Parts, Form::Paste}) {
            const char* tag = form == Form::Parts ? "parts" : "paste";
            for (const int size : {0, 1, 127, 128, 129})
                QTest::addRow("%s, %d bytes", tag, size)
                    << form << randomBytes(size, 30 + size) << DefaultPartBytes;
            QTest::addRow("%s, critical bytes", tag) << form << criticalBytes() << DefaultPartBytes;
        }
        QTest::addRow("parts, several") << Form::Parts << randomBytes(25'000, 7) << qint64(10'000);
        QTest::addRow("parts, several, critical")
            << Form::Parts << criticalBytes().repeated(3) << qint64(500);
    }

    // What goes to the server comes back and decodes to the file, CRCs matching, in
    // both decoders; the articles keep every rule of the format on the way.
    void decodersRebuildTheFile() {
        QFETCH(Form, form);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, partBytes);
        QTemporaryDir dir;
        const QString path = writeTestFile(dir, QStringLiteral("schedule.pdf"), bytes);
        Posted posted;
        QVERIFY(postFile(form, path, partBytes, posted));
        QVERIFY(!posted.articles.isEmpty());
        if (partBytes < bytes.size())
            QCOMPARE(posted.articles.size(), (bytes.size() + partBytes - 1) / partBytes);

        QByteArray ours;
        for (const QByteArray& article : posted.articles) {
            const DecodedYenc decoded = decodeYencBlock(TestServer::body(article));
            QVERIFY2(decoded.ok, qPrintable(decoded.error));
            ours += decoded.data;
        }
        QCOMPARE(ours, bytes);

        const OutsideDecoding uudeview = decodeWithUudeview(posted.articles, dir.filePath("uu"));
        QVERIFY2(uudeview.ran, qPrintable(uudeview.error));
        QVERIFY2(uudeview.crcOk, qPrintable(uudeview.report));
        QCOMPARE(uudeview.data, bytes);

        const OutsideDecoding sabyenc = decodeWithSabyenc(posted.replies);
        if (bytes.isEmpty()) {
            // sabyenc3 takes no block without data ("Could not get filename or CRC
            // value"): it refuses, it does not make something else of it.
            QVERIFY(!sabyenc.ran);
            QVERIFY2(sabyenc.error.contains(QStringLiteral("Could not get")),
                     qPrintable(sabyenc.error));
            return;
        }
        QVERIFY2(sabyenc.ran, qPrintable(sabyenc.error));
        QVERIFY2(sabyenc.crcOk, qPrintable(sabyenc.report));
        QCOMPARE(sabyenc.data, bytes);
    }

    // One changed byte in a part, after our encoder: both decoders see the CRC fail.
    void changedByteFailsItsCrc() {
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes(3000, 11);
        const QString path = writeTestFile(dir, QStringLiteral("changed.bin"), bytes);
        Posted posted;
        QVERIFY(postFile(Form::Parts, path, 1500, posted, 1));
        QCOMPARE(posted.articles.size(), 2);

        const OutsideDecoding uudeview = decodeWithUudeview(posted.articles, dir.filePath("uu"));
        QVERIFY2(uudeview.ran, qPrintable(uudeview.error));
        QVERIFY2(!uudeview.crcOk && uudeview.report.contains(QStringLiteral("PCRC32 mismatch")),
                 qPrintable(uudeview.report));
        const OutsideDecoding sabyenc = decodeWithSabyenc(posted.replies);
        QVERIFY2(sabyenc.ran, qPrintable(sabyenc.error));
        QVERIFY(!sabyenc.crcOk);
    }
};

QTEST_GUILESS_MAIN(TestYencNews)
#include "tst_yencnews.moc"
