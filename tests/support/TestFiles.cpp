/*
 * Makes input files and repeatable bytes for tests, and checks SQLite files through a short-lived
 * connection of its own.
 */
#include "TestFiles.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

QString writeTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString sqliteIntegrity(const QString& path) {
    // A connection name of its own leaves the default connection, and those to other files, alone.
    const QString name = QStringLiteral("integrity check of ") + path;
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (!db.open())
            result = db.lastError().text();
        else if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
            result = q.lastError().text();
        else
            result = q.value(0).toString();
    }
    // The inner block has destroyed db and q by now; removing a connection that still has users
    // makes Qt warn and breaks their queries.
    QSqlDatabase::removeDatabase(name);
    return result;
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed makes the sequence repeatable, and bounded(256) yields 0 to 255, so every
    // byte value can occur.
    QRandomGenerator random(seed);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}
