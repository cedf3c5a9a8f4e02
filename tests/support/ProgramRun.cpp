/*
 * Runs command-line programs for tests and turns their output into values a test can compare. Both
 * run functions start a QProcess and hand it to finishProgram(), which alone decides between a
 * normal end, a crash and a hang. canlockOpens() is built on the same path.
 */
#include "support/ProgramRun.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

ProgramOutcome runProgram(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return finishProgram(process);
}

ProgramOutcome runProgramWithInput(const QString& program, const QStringList& arguments,
                                   const QByteArray& input,
                                   const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    // The channel closes once the pending input is written; a program that reads to the end of its
    // input would otherwise not finish.
    process.closeWriteChannel();
    return finishProgram(process);
}

ProgramOutcome finishProgram(QProcess& process) {
    ProgramOutcome o;
    // waitForFinished() returns false for a process that has already ended, so the state is
    // checked first; else an early finisher among several would count as hung.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        QTest::qFail(
            qPrintable(QStringLiteral("%1 did not end within two minutes").arg(process.program())),
            __FILE__, __LINE__);
        return o;
    }
    // After a crash the exit code has no meaning, so -1 stands in for it and sets off the warning
    // below.
    o.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.err = QString::fromUtf8(process.readAllStandardError());
    // A crash says why on stderr; show it, since the exit code alone does not.
    if (o.exitCode == -1)
        qWarning("%s crashed:\n%s", qPrintable(process.program()), qPrintable(o.err));
    return o;
}

QStringList unstampedLines(const QString& out, Stamps stamps) {
    static const QRegularExpression stampAtEnd(
        QStringLiteral(" \\d\\d:\\d\\d:\\d\\d \\d\\d-\\d\\d-\\d{4}$"));
    QStringList lines;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = stampAtEnd.match(line);
        // The match begins at the space before the time: "3 sent 09:15:00 03-02-2024" becomes "3
        // sent".
        if (m.hasMatch())
            lines << line.left(m.capturedStart());
        else
            lines << (stamps == Stamps::Required ? QStringLiteral("NO STAMP: ") + line : line);
    }
    return lines;
}

bool canlockOpens(const QByteArray& key, const QByteArray& lock) {
    const ProgramOutcome o =
        runProgram(QStandardPaths::findExecutable(QStringLiteral("canlock")),
                   {QStringLiteral("-c"), QString::fromLatin1(key + ',' + lock)});
    return o.exitCode == 0 && o.out.trimmed() == QLatin1String("Good");
}
