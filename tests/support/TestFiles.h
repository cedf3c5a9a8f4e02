#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// Writes bytes to the file name in dir and returns its path; a file that cannot be
// written ends the test program, since no test can go on without its input.
QString writeTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// What SQLite's integrity check says of the database file at path: "ok" when it is
// whole, otherwise its first finding (or why the file could not be checked).
QString sqliteIntegrity(const QString& path);

// size bytes drawn from a generator seeded with seed: the same bytes on every run.
QByteArray randomBytes(qsizetype size, quint32 seed);
