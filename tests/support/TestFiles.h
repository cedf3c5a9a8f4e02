#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// Writes bytes to the file name in dir and returns its path; a file that cannot be
// written ends the test program, since no test can go on without its input.
QString writeTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// size bytes drawn from a generator seeded with seed: the same bytes on every run.
QByteArray randomBytes(qsizetype size, quint32 seed);
