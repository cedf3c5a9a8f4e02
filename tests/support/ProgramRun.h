#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program the tests start as a user would, and what it left behind.
struct ProgramOutcome {
    int exitCode = -1; // -1: did not start, crashed or hung
    QString out;
    QString err;
};

// Runs program to its end (killed after two minutes) and collects its output.
ProgramOutcome
runProgram(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// The same, with input written to the program's standard input, which then closes.
ProgramOutcome runProgramWithInput(
    const QString& program, const QStringList& arguments, const QByteArray& input,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// Waits for a program started elsewhere (several at once) the same way.
ProgramOutcome finishProgram(QProcess& process);

// tarnwell-post as built beside the tests.
inline const QString PostProgram = QStringLiteral(TARNWELL_BINARY_DIR "/src/cli/tarnwell-post");

// The lines of a program's output with the time stamp that ends each status line
// (" hh:mm:ss dd-MM-yyyy") taken off. A line without one is kept as it is, or, where
// every line must carry one, marked "NO STAMP: ".
enum class Stamps { Optional, Required };
QStringList unstampedLines(const QString& out, Stamps stamps);

// Whether Debian's canlock command, a tool that is not ours, finds that the Cancel-Key
// element opens the Cancel-Lock element ("sha256:...").
bool canlockOpens(const QByteArray& key, const QByteArray& lock);
