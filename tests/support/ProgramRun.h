#pragma once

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
