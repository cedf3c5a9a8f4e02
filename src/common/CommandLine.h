#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// The manners both programs keep on the command line: --help and --version print to
// standard output and end with status 0; a usage error is one line on standard error and
// ends with status 2. The program's own options are added before parsing.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Request { Run, Help, Version, UsageError };
    static constexpr int UsageErrorStatus = 2;

    // options: the program's own, in the order of the synopsis and --help, which add
    // --help and --version after them; summary: the paragraph under the synopsis;
    // epilogue: the text after the option list.
    CommandLine(const QString& program, const QList<QCommandLineOption>& options,
                const QString& summary, const QString& epilogue);

    // The arguments after the program's name.
    Request parse(const QStringList& arguments);

    bool isSet(const QString& name) const;
    QStringList values(const QString& name) const;

    QString helpText() const;
    QString versionText() const;
    // The last parse's usage error: what is wrong, and the line that says it,
    // "PROGRAM: what is wrong (see --help)".
    QString error() const;
    QString errorLine() const;

    // Prints the help, the version or the usage error that request asks for and gives
    // the exit status; nothing and 0 for Run.
    int answer(Request request, QTextStream& out, QTextStream& err) const;

private:
    QString synopsis() const;
    QString usageError(const QStringList& arguments) const;

    QCommandLineParser m_parser;
    QString m_program;
    QList<QCommandLineOption> m_options;
    QString m_summary;
    QString m_epilogue;
    QString m_error;
};
