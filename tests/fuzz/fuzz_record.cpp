// The rows of the post record, as a damaged or hand-edited file may hold them: the
// input, split at each 0x1E octet, gives the columns of one row after its id (run,
// time, project, day, message, newsgroups, subject, message_id, server_id, outcome,
// code, reply, arrival, body_key, article), each stored as text, or as a blob when
// it starts with 0x01. Any row reads without fault; the article read from it is the
// one its text holds, and stored again it reads back the same, so that a resumed
// post sends exactly what the record says.

#include "FuzzSupport.h"
#include "posting/PostRecord.h"
#include "posting/StoredArticle.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

constexpr int Columns = 15;

QString recordPath() {
    return fuzz::folder() + QStringLiteral("/posts.sqlite");
}

// A connection of its own, as a second program (or the user with a tool) would write.
QSqlDatabase rawConnection() {
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("fuzz-raw"), false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz-raw"));
        db.setDatabaseName(recordPath());
        if (!db.open())
            fuzz::fail("the raw connection opens", recordPath().toUtf8());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    }
    return db;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto record = std::make_unique<PostRecord>(recordPath());
    if (!record->opened())
        fuzz::fail("the record opens", record->opened().error.toUtf8());
    const QByteArray input = fuzz::bytesOf(data, size);
    QList<QByteArray> fields = input.split('\x1e');
    fields.resize(Columns);

    QSqlQuery insert(rawConnection());
    insert.prepare(QStringLiteral(
        "INSERT INTO posts (run, time, project, day, message, newsgroups, subject, message_id, "
        "server_id, outcome, code, reply, arrival, body_key, article) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Never NULL: the columns refuse it, whatever else they hold.
    for (const QByteArray& field : std::as_const(fields)) {
        if (field.startsWith('\x01'))
            insert.addBindValue(field.size() > 1 ? field.mid(1) : QByteArray(""));
        else
            insert.addBindValue(field.isEmpty() ? QStringLiteral("") : QString::fromUtf8(field));
    }
    if (!insert.exec())
        fuzz::fail("a row of any values is stored", input.toPercentEncoding());
    const qint64 id = insert.lastInsertId().toLongLong();

    const std::optional<PostRow> row = record->post(id).value;
    FUZZ_REQUIRE(row.has_value(), QByteArray("a stored row reads"));
    const QByteArray article = fields.at(Columns - 1);
    const QString articleText =
        article.startsWith('\x01') ? QString::fromUtf8(article.mid(1)) : QString::fromUtf8(article);
    FUZZ_REQUIRE(row->article == storedArticleFields(articleText), article);
    FUZZ_REQUIRE(storedArticleFields(storedArticleText(row->article)) == row->article, article);

    // A row that a run writes keeps the article as the run sends it.
    const Result<QList<qint64>> added = record->addPosts({*row});
    FUZZ_REQUIRE(added && added.value.size() == 1, added.error.toUtf8());
    const std::optional<PostRow> written = record->post(added.value.first()).value;
    FUZZ_REQUIRE(written && written->article == row->article, article);
    const Result<> removedCopy = record->removePost(added.value.first());
    FUZZ_REQUIRE(removedCopy, removedCopy.error.toUtf8());
    record->posts(PostFilter{row->project, row->day});
    const Result<> removed = record->removePost(id);
    FUZZ_REQUIRE(removed, removed.error.toUtf8());
    return 0;
}
