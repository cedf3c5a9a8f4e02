/*
 * Wraps Qt's command line parser so that a program's arguments end in one of four requests.
 * parse() sorts the arguments and keeps the text of a usage error in m_error, which errorLine()
 * and answer() read afterwards, so parse() has to come first. answer() turns the request into
 * output and an exit status. The synopsis is built here from the program's own options, while the
 * option list below it is cut out of the parser's help text.
 */
#include "CommandLine.h"

namespace {

const QString HelpName = QStringLiteral("help");
const QString VersionName = QStringLiteral("version");
constexpr qsizetype LineWidth = 80;

QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The last name stands for the option: names "s" and "server" with the value name "HOST" give
// "[--server HOST]".
QString synopsisItem(const QCommandLineOption& option) {
    const QString name = dashed(option.names().constLast());
    if (option.valueName().isEmpty())
        return u'[' + name + u']';
    return QStringLiteral("[%1 %2]").arg(name, option.valueName());
}

} // namespace

// m_options keeps only the program's own options; help and version go to the parser alone, so
// synopsis() and usageError() don't meet them in their loops.
CommandLine::CommandLine(const QString& program, const QList<QCommandLineOption>& options,
                         const QString& summary, const QString& epilogue)
    : m_program(program)
    , m_options(options)
    , m_summary(summary)
    , m_epilogue(epilogue) {
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.addOptions(options);
    m_parser.addOption({{QStringLiteral("h"), HelpName}, tr("Show this help.")});
    m_parser.addOption({{QStringLiteral("v"), VersionName}, tr("Show the program's version.")});
}

CommandLine::Request CommandLine::parse(const QStringList& arguments) {
    m_error.clear();
    // The parser takes the first element for the program's name and skips it, so the name is put
    // back in front.
    if (!m_parser.parse(QStringList{m_program} + arguments)) {
        m_error = usageError(arguments);
        return Request::UsageError;
    }
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error = tr("unexpected argument \"%1\"").arg(m_parser.positionalArguments().constFirst());
        return Request::UsageError;
    }
    // Errors were ruled out above, so --help beside an unknown option is still a usage error;
    // --help wins over --version.
    if (m_parser.isSet(HelpName))
        return Request::Help;
    if (m_parser.isSet(VersionName))
        return Request::Version;
    return Request::Run;
}

// The parser's own wording is a sentence for a dialog; ours is the tail of one line.
QString CommandLine::usageError(const QStringList& arguments) const {
    if (!m_parser.unknownOptionNames().isEmpty())
        return tr("unknown option %1").arg(dashed(m_parser.unknownOptionNames().constFirst()));
    // Left: a missing value (only the last argument can lack one) or a value after a switch.
    for (const QCommandLineOption& option : m_options) {
        if (option.valueName().isEmpty())
            continue;
        // Each spelling is compared, so a final "-s" is reported as "-s" and not by its longer
        // name. Clustered short options match none and fall through to the parser's text.
        for (const QString& name : option.names())
            if (!arguments.isEmpty() && arguments.constLast() == dashed(name))
                return tr("%1 needs a value").arg(dashed(name));
    }
    QString text = m_parser.errorText().trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    // An empty text has no first character to change.
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

bool CommandLine::isSet(const QString& name) const {
    return m_parser.isSet(name);
}

QStringList CommandLine::values(const QString& name) const {
    return m_parser.values(name);
}

QString CommandLine::synopsis() const {
    const QString lead = tr("Usage: %1").arg(m_program);
    QString text = lead;
    qsizetype lineStart = 0;
    for (const QCommandLineOption& option : m_options) {
        const QString item = synopsisItem(option);
        // The 1 is the blank before the item: on a line of 70 characters an item of 9 still fits
        // (80), one of 10 wraps. The new line is padded to the width of the lead, which aligns its
        // items with those above.
        if (text.size() - lineStart + 1 + item.size() > LineWidth) {
            text += u'\n';
            lineStart = text.size();
            text += QString(lead.size(), u' ');
        }
        text += u' ' + item;
    }
    if (m_options.isEmpty())
        text += QStringLiteral(" [--help | --version]");
    return text + u'\n';
}

QString CommandLine::helpText() const {
    // The parser words the option list; its own first line would name the program by the
    // path it was started with. The list's heading, in the language of Qt's translations,
    // follows that line's blank one (the parser has no description to show between).
    const QString parserText = m_parser.helpText();
    const qsizetype list = parserText.indexOf(QStringLiteral("\n\n"));
    QString text = synopsis() + u'\n' + m_summary + u'\n';
    if (list >= 0)
        text += u'\n' + parserText.mid(list + 2);
    if (!m_epilogue.isEmpty())
        text += u'\n' + m_epilogue + u'\n';
    return text;
}

QString CommandLine::versionText() const {
    // TARNWELL_VERSION must be a string literal, since QStringLiteral works at compile time.
    return QStringLiteral("%1 %2\n").arg(m_program, QStringLiteral(TARNWELL_VERSION));
}

QString CommandLine::error() const {
    return m_error;
}

QString CommandLine::errorLine() const {
    return tr("%1: %2 (see --help)").arg(m_program, m_error);
}

int CommandLine::answer(Request request, QTextStream& out, QTextStream& err) const {
    switch (request) {
    case Request::Help:
        out << helpText() << Qt::flush;
        return 0;
    case Request::Version:
        out << versionText() << Qt::flush;
        return 0;
    case Request::UsageError:
        err << errorLine() << Qt::endl;
        return UsageErrorStatus;
    case Request::Run:
        break;
    }
    return 0;
}
