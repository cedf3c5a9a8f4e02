#include "support/ProgramRun.h"

#include <QProcess>

ProgramOutcome runProgram(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramOutcome o;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return o;
    }
    o.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.err = QString::fromUtf8(process.readAllStandardError());
    // A crash says why on stderr; show it, since the exit code alone does not.
    if (o.exitCode == -1)
        qWarning("%s crashed:\n%s", qPrintable(program), qPrintable(o.err));
    return o;
}
