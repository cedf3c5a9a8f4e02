// The post record at the size a heavy poster's reaches: 100,000 rows in the
// program's own schema. Every statement the record runs finds its rows through an
// index, the history shows its first page and a row's details without reading the
// rest, and a record of the version before the table of texts keeps every row.

#include "support/DialogHelper.h"
#include "support/LargeRecord.h"

#include "posting/PostingRun.h"
#include "posting/ui/HistoryWindow.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The narrowest history filter used below, one project on one day, must still fill two pages of
// 200 after pruning, so this count cannot shrink freely.
constexpr int FixtureRows = 100000;
// A record of the version before, brought up to date: enough rows for several of
// the migration's slices and many shared texts.
constexpr int OlderRows = 12000;

// UTC text with milliseconds has a fixed width, so text order is time order. That lets SQL's
// MAX(time) be compared directly with a row's time.
QString timeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Runs each query on a connection of its own to the file.
class Inspector {
public:
    // The connection's name contains the path, so inspectors of different files can be open
    // together. Two on the same file at once would share a name, and the second would replace the
    // first.
    explicit Inspector(const QString& path)
        : m_name(QStringLiteral("inspect-") + path) {
        // The handle stays local: a copy kept as a member would still be in use when the
        // destructor removes the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~Inspector() {
        // Passing false fetches the connection without reopening it. The temporary handle is gone
        // by the next statement, as removeDatabase requires. Queries taken from an inspector must
        // be destroyed before it, which holds when they are declared after it.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A statement that fails is logged, and its query comes back without rows, so a caller's
    // next() is simply false.
    QSqlQuery query(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // Rows already passed are not cached, which matters when a whole table of articles is
        // walked.
        q.setForwardOnly(true);
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q;
    }
    // Gives the first column of the first row, or a null QVariant when there is no row.
    QVariant value(const QString& sql) {
        QSqlQuery q = query(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    // The lines of the statement's query plan.
    QStringList plan(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // Failures come back as a line starting with "cannot", which the callers look for among
        // the plan's lines.
        if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            return {QStringLiteral("cannot prepare: ") + q.lastError().text()};
        // Counts placeholders by their character, so a statement must use positional marks and
        // have no question mark inside a literal.
        for (qsizetype i = 0, n = sql.count(u'?'); i < n; ++i)
            q.bindValue(int(i), QVariant()); // the plan does not depend on the values
        QStringList lines;
        if (!q.exec())
            return {QStringLiteral("cannot run: ") + q.lastError().text()};
        // SQLite gives four columns here: id, parent, an unused one and the detail. Column 3 is
        // the readable text, such as "SEARCH posts USING INDEX ...".
        while (q.next())
            lines << q.value(3).toString();
        return lines;
    }

private:
    QString m_name;
};

// What a row is, whole, as text: the columns and the article the record gives back.
QByteArray rowDigest(const PostRow& r) {
    const ArticleFields& a = r.article;
    // Enums go in as numbers and times through timeText, so both sides of a comparison are written
    // alike. Any field added to the row must be added here, or its loss would go unnoticed.
    const QStringList fields{QString::number(r.id),
                             QString::number(r.run),
                             timeText(r.time),
                             r.project,
                             QString::number(r.day),
                             QString::number(r.message),
                             r.newsgroups,
                             r.subject,
                             r.messageId,
                             r.serverId,
                             QString::number(int(r.outcome)),
                             QString::number(r.code),
                             r.reply,
                             QString::number(int(r.arrival)),
                             r.bodyKey,
                             a.From,
                             a.Domain,
                             a.Header0,
                             a.ExtraHeaders.join(u'\n'),
                             a.Subject,
                             a.Body,
                             a.Newsgroups,
                             a.MessageId,
                             a.Date};
    // The null character between fields keeps their borders: "ab", "c" and "a", "bc" hash
    // differently. A null string and an empty one hash the same. Keeping 32 bytes a row spares
    // holding every article in memory.
    return QCryptographicHash::hash(fields.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test runs initTestCase first and then the slots in order of declaration. The large record it
// fills is shared: the statement test writes only to a copy, the history test reads the original,
// and the migration test builds a file of its own.
class TestRecordScale : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ProgramState m_state;
    // One moment serves both the filling and the later date limits, so the ages of the rows do not
    // depend on how long the filling took.
    QDateTime m_now;

    QString fixturePath() const { return PostRecord::pathIn(m_state.DataDirectory); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_state.DataDirectory = m_dir.path() + QStringLiteral("/large/");
        QVERIFY(QDir().mkpath(m_state.DataDirectory));
        m_now = QDateTime::currentDateTimeUtc();
        QVERIFY(largerecord::fill(fixturePath(), FixtureRows, m_now));
    }

    // Every statement the record runs, run against the large record, has a plan that
    // searches an index: none reads the posts or the texts whole, and the history's
    // pages come in index order, without sorting.
    void everyStatementUsesAnIndex() {
        // A scratch copy: the statements below write.
        const QString path = m_dir.filePath(QStringLiteral("statements.sqlite"));
        // This copies the database file alone, so the copy is whole only if nothing is still
        // waiting in a write-ahead log beside it.
        QVERIFY(QFile::copy(fixturePath(), path));
        const QString project = largerecord::projectName(1);
        {
            PostRecord record(path);
            QVERIFY2(record.opened(), qPrintable(record.opened().error));
            // What a run does, beginning to end, and what the windows and
            // tarnwell-post ask.
            QVERIFY(record.prune(400, m_now).value >= 0);
            const auto latest = record.latestRun(project, 3, int(PostingMode::DayBatch)).value;
            QVERIFY(latest);
            QVERIFY(record.resumeRun(latest->id));
            const qint64 run = record.startRun(project, 3, int(PostingMode::DayBatch)).value;
            QVERIFY(run > 0);
            QVERIFY(record.unresolved(project, 3));
            PostRow planned;
            planned.run = run;
            planned.project = project;
            planned.day = 3;
            planned.message = 7;
            planned.newsgroups = QStringLiteral("alt.fixture.group7");
            planned.subject = QStringLiteral("Weekly notes 7 of 3");
            planned.messageId = QStringLiteral("<new.7@fixture.example>");
            planned.outcome = PostOutcome::Planned;
            planned.article.Body = largerecord::textOf(1, 3, 7, 0);
            planned.bodyKey = bodyKey(planned.article.Body);
            // Three rows from one template, each then taken a different way: ids[0] becomes
            // accepted, ids[1] unknown, and ids[2] stays planned until it is removed.
            const QList<qint64> ids = record.addPosts({planned, planned, planned}).value;
            QCOMPARE(ids.size(), 3);
            QVERIFY(record.writeTogether([&] {
                // The second outcome is written only if the first succeeded. Otherwise the first
                // one's error is what the group returns.
                const Result<> first =
                    record.setOutcome(ids[0], PostOutcome::Accepted, 240, "ok", {}, m_now);
                return first ? record.setOutcome(ids[1], PostOutcome::Unknown, 0, {}, {}) : first;
            }));
            QVERIFY(record.setArrival(ids[0], Arrival::Arrived));
            QVERIFY(!record.lastAcceptedId(project, 3, 7, {}).value.isEmpty());
            QVERIFY(record.lastAcceptedId(project, 3, NoMessageNumber,
                                          QStringLiteral("alt.fixture.all")));
            // Only ids[0] should count for message 7 in the second before m_now. The result is
            // looked up by message number.
            QCOMPARE(record.acceptedSince(project, 3, m_now.addSecs(-1)).value.value(7), 1);
            QVERIFY(record.acceptedSince(project, 3, m_now.addDays(-1), m_now.addDays(1)));
            QCOMPARE(record.acceptedInRun(run).value.size(), 1);
            // At least one rather than exactly one: the body comes from the fixture's own text
            // generator, so older rows may share it.
            QVERIFY(record.bodyIndexSince(planned.bodyKey, m_now.addDays(-SpamIndexDays)).value >=
                    1);
            QVERIFY(record.unresolved(project, 3).value.size() >= 2); // ours, unknown and planned
            QVERIFY(record.post(ids[0]).value);
            // All three new rows were given this Message-ID, so only the ID is compared, not which
            // row came back.
            QCOMPARE(record.postWithId(planned.messageId).value->messageId, planned.messageId);
            QVERIFY(record.projects().value.contains(project));
            // Neither project nor day, project alone, day alone, and both: each combination can
            // need a different index.
            for (const PostFilter& filter : {PostFilter{}, PostFilter{project, -1},
                                             PostFilter{{}, 3}, PostFilter{project, 3}}) {
                const QList<PostRow> page = record.historyPage(filter, std::nullopt, 200).value;
                QCOMPARE(page.size(), 200);
                // The next page continues from the last row's time and id. The id is needed
                // because several rows may share a time, and the time alone could repeat or skip
                // some of them.
                QCOMPARE(
                    record.historyPage(filter, HistoryCursor{page.last().time, page.last().id}, 200)
                        .value.size(),
                    200);
            }
            QVERIFY(record.removePost(ids[2]));
            QVERIFY(record.removeUnsent(project, 3));
            QVERIFY(record.removePlanned(run));
            QVERIFY(record.removeEmptyRun(run)); // it wrote rows: it stays
            // The run begun here is newer than the one resumed above and still holds its accepted
            // post, so it must be the latest.
            QCOMPARE(record.latestRun(project, 3, int(PostingMode::DayBatch)).value->id, run);
            const qint64 empty = record.startRun(project, 3, int(PostingMode::Single)).value;
            QVERIFY(record.removeEmptyRun(empty));

            // Opened beside the live record on the same file. It only explains statements, so none
            // of them is carried out a second time.
            Inspector inspector(path);
            // Statements that set up the file or frame a transaction search no rows, so they are
            // left out of the plan check.
            static const QRegularExpression maintenance(
                QStringLiteral("^(PRAGMA|BEGIN|COMMIT|ROLLBACK|CREATE|DROP|ALTER|VACUUM)\\b"));
            int checked = 0;
            // Taken after the calls above, so that it can hold the statements they ran. A new
            // method of the record needs a call up there to be covered.
            const QStringList statements = record.statements();
            for (const QString& sql : statements) {
                if (maintenance.match(sql).hasMatch())
                    continue;
                const QStringList plan = inspector.plan(sql);
                ++checked;
                // A plain INSERT of values has an empty plan in SQLite. For anything else an empty
                // plan means that nothing was checked.
                QVERIFY2(!plan.isEmpty() || sql.startsWith(QLatin1String("INSERT")),
                         qPrintable(sql));
                for (const QString& line : plan) {
                    QVERIFY2(!line.startsWith(QLatin1String("cannot")), qPrintable(sql + line));
                    // The list of projects reads the runs' index whole: a row a run.
                    const bool projectList =
                        line == QLatin1String("SCAN runs USING COVERING INDEX runs_by_day");
                    QVERIFY2(!line.startsWith(QLatin1String("SCAN")) || projectList,
                             qPrintable(sql + QStringLiteral("\n  ") + plan.join("\n  ")));
                    // A sort that no index serves appears as "USE TEMP B-TREE FOR ORDER BY". The
                    // check goes by this exact spelling in the statement, so rewording the page
                    // query means changing it here too.
                    if (sql.contains(QLatin1String("ORDER BY time DESC")))
                        QVERIFY2(!line.contains(QLatin1String("TEMP B-TREE")),
                                 qPrintable(sql + QStringLiteral("\n  ") + plan.join("\n  ")));
                }
            }
            // Keeps the loop from passing because it found few statements or none.
            QVERIFY2(checked >= 20, qPrintable(statements.join(u'\n')));
            // The step behind every delete: whether a post still names the text.
            const QStringList trigger =
                inspector.plan(QStringLiteral("DELETE FROM texts WHERE id = 1 AND NOT EXISTS "
                                              "(SELECT 1 FROM posts WHERE text_id = 1)"));
            // Exactly one line must search posts, the one for the subquery. Without an index on
            // text_id, each delete would read the whole table.
            QVERIFY(trigger.filter(QStringLiteral("SEARCH posts")).size() == 1);
            QVERIFY2(trigger.filter(QRegularExpression(QStringLiteral("^SCAN|^cannot"))).isEmpty(),
                     qPrintable(trigger.join(u'\n')));
        }
        // Both connections have closed with the block above. Some platforms refuse to remove a
        // file that is still open.
        QVERIFY(QFile::remove(path));
    }

    // The history opens on the current project's newest page, in order, without the
    // stored articles; scrolling to the end brings the next page; Details reads the
    // row's article.
    void historyFirstPageAndDetails() {
        Project current;
        current.Name = largerecord::projectName(1);
        HistoryWindow window(m_state, current);
        // Watches the model for as long as the window lives and fails the test if rows are added
        // or reset without the proper signals.
        QAbstractItemModelTester tester(&window.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Connected before the window is shown, so the first page's signal cannot be missed.
        QSignalSpy pages(&window, &HistoryWindow::pageShown);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(pages.count() >= 1);
        const PostHistoryModel& model = window.model();
        QCOMPARE(model.rowCount(), PostHistoryModel::PageSize);
        QVERIFY(!model.isComplete());
        // The order must be strictly falling by time and then id. With equal times, id 9 followed
        // by 8 passes, while 8 followed by 9, or a repeated row, fails.
        for (int i = 0; i < model.rowCount(); ++i) {
            const PostRow& row = model.row(i);
            QCOMPARE(row.project, current.Name);
            QVERIFY(row.article.From.isEmpty()); // the article stays in the record
            if (i > 0)
                QVERIFY(std::pair(row.time, row.id) <
                        std::pair(model.row(i - 1).time, model.row(i - 1).id));
        }
        // The newest of the project's posts leads.
        Inspector inspector(fixturePath());
        QCOMPARE(timeText(model.row(0).time),
                 inspector
                     .value(QStringLiteral("SELECT MAX(time) FROM posts WHERE project = '%1'")
                                .arg(current.Name))
                     .toString());

        auto* table = DialogHelper::find<QTableView>(&window, "historyTable");
        // Reaching the end is what asks for more rows. The wait below expects exactly one further
        // page, not the rest of the record.
        table->scrollToBottom();
        QTRY_COMPARE(model.rowCount(), 2 * PostHistoryModel::PageSize);
        // Checks the seam between the pages: the first row of the second may be as old as the last
        // of the first, but not newer.
        QVERIFY(model.row(PostHistoryModel::PageSize).time <=
                model.row(PostHistoryModel::PageSize - 1).time);

        QString details;
        // Arranged before the click, because a modal box would hold click() until it is answered.
        DialogHelper::answerNextMessageBox(QMessageBox::Ok, &details);
        table->setCurrentIndex(model.index(3, 0));
        DialogHelper::find<QPushButton>(&window, "detailsButton")->click();
        QTRY_VERIFY(!details.isEmpty());
        // The From line is the telling one: the model's rows have it empty, so it can only come
        // from reading the stored article.
        for (const QString& field :
             {QStringLiteral("Project: ") + current.Name,
              QStringLiteral("Message-ID: ") + model.row(3).messageId,
              QStringLiteral("From: Weekly Poster <poster@fixture.example>"),
              QStringLiteral("Date: ") +
                  model.row(3).time.toString(QStringLiteral("d MMM yyyy hh:mm:ss +0000")),
              QStringLiteral("Expires: ")})
            QVERIFY2(details.contains(field), qPrintable(details));

        // Every project's newest first.
        auto* projects = DialogHelper::find<QComboBox>(&window, "projectFilter");
        // The list may be filled after the window opens, hence the wait. findText gives -1 for a
        // missing name, and position 0 is not accepted either.
        QTRY_VERIFY(projects->findText(largerecord::projectName(0)) > 0);
        // Forgets the pages already shown, so the wait below is for the one the new filter brings.
        pages.clear();
        projects->setCurrentIndex(projects->findText(QStringLiteral("All projects")));
        QTRY_VERIFY(pages.count() >= 1);
        QCOMPARE(timeText(model.row(0).time),
                 inspector.value(QStringLiteral("SELECT MAX(time) FROM posts")).toString());
        DialogHelper::find<QPushButton>(&window, "exitButton")->click();
    }

    // A record of the version before the table of texts, brought up to date in place:
    // every row comes back as it was, field by field and article by article, each
    // body kept once, the file whole and smaller.
    void anOlderRecordKeepsEveryRow() {
        const QString path = m_dir.filePath(QStringLiteral("older.sqlite"));
        QVERIFY(largerecord::fill(path, OlderRows, m_now, largerecord::Layout::Version1));
        // Measured before PostRecord opens the file, since opening it is what brings it up to
        // date.
        const qint64 sizeBefore = QFileInfo(path).size();
        QHash<qint64, QByteArray> before;
        {
            // The old rows are read with plain SQL, because PostRecord would convert them first.
            // The block closes this connection before the record is opened.
            Inspector older(path);
            QCOMPARE(older.value("PRAGMA user_version").toInt(), 1);
            QSqlQuery q = older.query(QStringLiteral(
                "SELECT id, run, time, project, day, message, newsgroups, subject, message_id, "
                "server_id, outcome, code, reply, arrival, body_key, article FROM posts"));
            while (q.next()) {
                PostRow r;
                r.id = q.value(0).toLongLong();
                r.run = q.value(1).toLongLong();
                r.time = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs);
                r.project = q.value(3).toString();
                r.day = q.value(4).toInt();
                r.message = q.value(5).toInt();
                r.newsgroups = q.value(6).toString();
                r.subject = q.value(7).toString();
                r.messageId = q.value(8).toString();
                r.serverId = q.value(9).toString();
                r.outcome = PostOutcome(q.value(10).toInt());
                r.code = q.value(11).toInt();
                r.reply = q.value(12).toString();
                r.arrival = Arrival(q.value(13).toInt());
                r.bodyKey = q.value(14).toString();
                // In the old layout each row carries its whole article, body included, as a JSON
                // object in one column.
                const QJsonObject a = QJsonDocument::fromJson(q.value(15).toByteArray()).object();
                r.article.From = a.value("From").toString();
                r.article.Domain = a.value("Domain").toString();
                r.article.Header0 = a.value("Header0").toString();
                for (const QJsonValue& header : a.value("ExtraHeaders").toArray())
                    r.article.ExtraHeaders << header.toString();
                r.article.Subject = a.value("Subject").toString();
                r.article.Body = a.value("Body").toString();
                r.article.Newsgroups = a.value("Newsgroups").toString();
                r.article.MessageId = a.value("MessageId").toString();
                r.article.Date = a.value("Date").toString();
                before.insert(r.id, rowDigest(r));
            }
        }
        QCOMPARE(before.size(), OlderRows);

        {
            PostRecord record(path);
            QVERIFY2(record.opened(), qPrintable(record.opened().error));
            int same = 0;
            for (auto row = before.cbegin(); row != before.cend(); ++row) {
                const std::optional<PostRow> after = record.post(row.key()).value;
                QVERIFY(after);
                // Adds 1 for each matching digest, so a failure reports how many of the 12,000
                // rows survived instead of stopping at the first difference.
                same += rowDigest(*after) == row.value();
            }
            QCOMPARE(same, OlderRows);
        }
        Inspector migrated(path);
        // The record starts at version 1, so it has to pass through every step up to 3.
        QCOMPARE(migrated.value("PRAGMA user_version").toInt(), 3);
        QCOMPARE(migrated.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(migrated.value("SELECT COUNT(*) FROM posts").toInt(), OlderRows);
        QCOMPARE(migrated.value("SELECT COUNT(*) FROM posts WHERE text_id IS NULL").toInt(), 0);
        // A message's body changes every few weeks: one text for each version.
        QCOMPARE(migrated.value("SELECT COUNT(*) FROM texts").toInt(),
                 migrated.value("SELECT COUNT(DISTINCT body_key) FROM posts").toInt());
        // Rewritten alone, at the page size of a new record.
        QCOMPARE(migrated.value("PRAGMA page_size").toInt(), 8192);
        // The journal mode is stored in the file, so this separate connection sees it. SQLite
        // cannot change the page size in WAL mode, so a rewrite at a new size has to come before
        // the switch.
        QCOMPARE(migrated.value("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        // Sharing the bodies must at least halve the file: one of 40 MB would have to end below 20
        // MB. Pages that were freed but not given back would still count.
        QVERIFY2(
            QFileInfo(path).size() < sizeBefore / 2,
            qPrintable(QStringLiteral("%1 -> %2").arg(sizeBefore).arg(QFileInfo(path).size())));
    }
};

QTEST_MAIN(TestRecordScale)
#include "tst_recordscale.moc"
