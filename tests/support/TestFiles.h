#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// Writes bytes to the file name in dir and returns its path; a file that cannot be
// written ends the test program, since no test can go on without its input.
QString writeTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);
