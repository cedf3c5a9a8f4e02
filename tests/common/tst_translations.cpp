// The programs' texts in the user's language: the language follows the system's
// locale in both programs, every text that goes through tr() has its German, and no
// text that the user reads is left out of tr() in the sources.

#include "common/Translations.h"
#include "support/ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

const QString GuiProgram = QStringLiteral(TARNWELL_BINARY_DIR "/src/app/tarnwell");

// The folders whose files hold what the user reads: the windows, both programs' main
// and the command-line poster.
bool holdsUserTexts(const QString& relativePath) {
    static const QRegularExpression folders(
        QStringLiteral("^src/([a-z]+/ui|app|cli)/[^/]+\\.(cpp|h)$"));
    return folders.match(relativePath).hasMatch();
}

// Texts of those files that stay as they are on purpose, each with its reason.
struct FixedText {
    const char* file; // path from src/
    const char* text; // as written in the source, escapes and all
};
const FixedText FixedTexts[] = {
    // The program's own name and its desktop id.
    {"app/main.cpp", "io.github.tarnwell.Tarnwell"},
    {"app/ui/MainWindow.cpp", "Tarnwell[*]"},
    {"app/ui/MainWindow.cpp", "%1[*] \\u2014 Tarnwell"},
    // Widths of the status bar's panels, measured on what they show.
    {"app/ui/MainWindow.cpp", " CAPS "},
    {"app/ui/MainWindow.cpp", " 00:00 AM "},
    // Status texts, which the log and the tests read as the program writes them.
    {"app/ui/MainWindow.cpp", " Project="},
    {"newsgroups/ui/NewsgroupWindow.cpp", "Copying all newsgroups to work groups...please wait"},
    {"newsgroups/ui/NewsgroupWindow.cpp", "Done!"},
    {"posting/ui/PostingWindow.h",
     "Nothing was posted: there is no sender address. Enter one in Config under \\\"Email "
     "Address\\\", or turn on the random email lists there."},
    // tarnwell-post's output, which scripts read: the dry run's article headings, the
    // answers of --resume and --schedule-status and the status lines.
    {"cli/PostCommand.cpp", "Article %1 of %2"},
    {"cli/PostCommand.cpp", "Cancel"},
    {"cli/PostCommand.cpp", " (not sent) ---\\n"},
    {"cli/PostCommand.cpp", "Nothing to resume."},
    {"cli/PostCommand.cpp", "Error during post! "},
    {"cli/PostCommand.cpp", "No schedule for project \\\""},
    // The program's name before each of tarnwell-post's messages.
    {"cli/PostCommand.cpp", "tarnwell-post: "},
    {"cli/main.cpp", "tarnwell-post: "},
    // The value names of the options, as the manual page spells them.
    {"cli/PostCommand.cpp", "MESSAGE-ID"},
    // The licence's SPDX name, date and time formats, and an example address.
    {"extras/ui/HelpAbout.h", "GPL-3.0-or-later"},
    {"nntp/ui/CertificateDialog.cpp", "yyyy-MM-dd HH:mm 'UTC'"},
    {"posting/ui/ScheduleWindow.cpp", "HH:mm"},
    {"posting/ui/ScheduleWindow.cpp", "yyyy-MM-dd HH:mm"},
    {"settings/ui/UserListWindow.h", "alias@example.com"},
};

bool isFixed(const QString& file, const QString& text) {
    for (const FixedText& fixed : FixedTexts) {
        if (file == QLatin1String(fixed.file) && text == QString::fromUtf8(fixed.text))
            return true;
    }
    return false;
}

// Whether a literal reads as words: not a name, key, path, format or option.
bool readsAsWords(const QString& text) {
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2}"));
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(%1)?$"));
    static const QRegularExpression keyOrPath(QStringLiteral("^[a-z0-9_./*:@-]+$"));
    return letters.match(text).hasMatch() && !identifier.match(text).hasMatch() &&
           !keyOrPath.match(text).hasMatch();
}

// Whether the statement around a position writes to Qt's message log (qCInfo,
// qWarning...), which is for the developer, not the user.
bool isDeveloperMessage(const QString& source, qsizetype position) {
    static const QRegularExpression statementStart(QStringLiteral("[;{}]"));
    const qsizetype start = source.lastIndexOf(statementStart, position);
    static const QRegularExpression log(
        QStringLiteral("^\\s*q(C?(Debug|Info|Warning|Critical))\\b"));
    return log.match(source.mid(start + 1, position - start - 1)).hasMatch();
}

// The source with its comments and character literals blanked out, string literals
// kept.
QString withoutComments(QString source) {
    enum class In { Code, String, Character, LineComment, BlockComment } in = In::Code;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (in) {
        case In::Code:
            if (c == u'"')
                in = In::String;
            else if (c == u'\'')
                in = In::Character;
            else if (c == u'/' && next == u'/')
                in = In::LineComment;
            else if (c == u'/' && next == u'*')
                in = In::BlockComment;
            break;
        case In::String:
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                in = In::Code;
            break;
        case In::Character: // blanked too: u'"' would start a string
            if (c == u'\'') {
                in = In::Code;
                break;
            }
            if (c == u'\\' && i + 1 < source.size())
                source[++i] = u' ';
            source[i] = u' ';
            continue;
        case In::LineComment:
            if (c == u'\n')
                in = In::Code;
            break;
        case In::BlockComment:
            if (c == u'*' && next == u'/') {
                source[i] = source[i + 1] = u' ';
                in = In::Code;
                continue;
            }
            break;
        }
        if ((in == In::LineComment || in == In::BlockComment) && c != u'\n')
            source[i] = u' ';
    }
    return source;
}

// The literals of a source that do not go through tr() (or its kin that mark a text
// for translation: translate, QT_TRANSLATE_NOOP), nor write to Qt's message log,
// nor name a header. Adjacent pieces count as one literal. Each as "file:line: text".
QStringList untranslatedLiterals(const QString& file, const QString& original) {
    static const QRegularExpression literal(
        QStringLiteral("((?:\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*)+)"));
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression marked(QStringLiteral(
        "(?:\\btr|QT_TRANSLATE_NOOP|QT_TR_NOOP|translate)\\(\\s*(?:\"[^\"]*\"\\s*,\\s*)?$"));
    static const QRegularExpression header(QStringLiteral("#\\s*include\\s*$"));
    const QString source = withoutComments(original);
    QStringList found;
    for (const QRegularExpressionMatch& match : literal.globalMatch(source)) {
        QString text;
        for (const QRegularExpressionMatch& part : piece.globalMatch(match.captured(1)))
            text += part.captured(1);
        const qsizetype start = match.capturedStart();
        const QString before =
            source.mid(qMax<qsizetype>(0, start - 120), qMin<qsizetype>(start, 120));
        if (!readsAsWords(text) || isFixed(file, text) || marked.match(before).hasMatch() ||
            header.match(before).hasMatch() || isDeveloperMessage(source, start))
            continue;
        const qsizetype line = source.left(start).count(u'\n') + 1;
        found << QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text);
    }
    return found;
}

struct SourceMessage {
    QString context;
    QString source;
    QString comment;
};

// The messages of a .ts file as lupdate wrote it.
QList<SourceMessage> messagesOf(const QString& tsPath) {
    QList<SourceMessage> messages;
    QFile file(tsPath);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    SourceMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("message"))
            messages << message;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            message = {context, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            message.source = xml.readElementText();
        else if (xml.name() == QLatin1String("comment"))
            message.comment = xml.readElementText();
    }
    return messages;
}

QProcessEnvironment environmentWith(const QString& name, const QString& value) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(name, value);
    return environment;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // The real programs, started as a user would, under each way a system names its
    // language: the help comes in that language, Qt's own part (the option list's
    // heading) included.
    void programsFollowTheSystemLocale_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("german");
        for (const QString& program : {PostProgram, GuiProgram}) {
            const QString name = QFileInfo(program).fileName();
            QTest::addRow("%s LANGUAGE", qPrintable(name)) << program << "LANGUAGE"
                                                           << "de_DE:en" << true;
            QTest::addRow("%s LC_ALL", qPrintable(name)) << program << "LC_ALL"
                                                         << "de_DE.UTF-8" << true;
            QTest::addRow("%s LANG", qPrintable(name)) << program << "LANG"
                                                       << "de_AT.UTF-8" << true;
            QTest::addRow("%s C", qPrintable(name)) << program << "LANG"
                                                    << "C.UTF-8" << false;
        }
    }
    void programsFollowTheSystemLocale() {
        QFETCH(QString, program);
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, german);
        const ProgramOutcome help =
            runProgram(program, {QStringLiteral("--help")}, environmentWith(variable, value));
        QCOMPARE(help.exitCode, 0);
        const QString name = QFileInfo(program).fileName();
        if (german) {
            QVERIFY2(help.out.startsWith(QStringLiteral("Aufruf: ") + name), qPrintable(help.out));
            QVERIFY2(help.out.contains(QStringLiteral("\nOptionen:\n")), qPrintable(help.out));
            QVERIFY2(help.out.contains(QStringLiteral("Diese Hilfe anzeigen.")),
                     qPrintable(help.out));
        } else {
            QVERIFY2(help.out.startsWith(QStringLiteral("Usage: ") + name), qPrintable(help.out));
            QVERIFY2(help.out.contains(QStringLiteral("\nOptions:\n")), qPrintable(help.out));
            QVERIFY2(help.out.contains(QStringLiteral("Show this help.")), qPrintable(help.out));
        }
        // A usage error is told in the same language, on one line (after whatever Qt
        // itself says about the environment).
        const ProgramOutcome wrong =
            runProgram(program, {QStringLiteral("--bogus")}, environmentWith(variable, value));
        QCOMPARE(wrong.exitCode, 2);
        const QString line =
            german ? name + QStringLiteral(": unbekannte Option --bogus (siehe --help)\n")
                   : name + QStringLiteral(": unknown option --bogus (see --help)\n");
        QVERIFY2(wrong.err == line || wrong.err.endsWith(u'\n' + line), qPrintable(wrong.err));
    }

    // What tarnwell-post prints for scripts and the log stays as it is in German.
    void postStatusLinesStayFixed() {
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("projects")));
        const ProgramOutcome run = runProgram(
            PostProgram,
            {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--schedule-status")},
            environmentWith(QStringLiteral("LANGUAGE"), QStringLiteral("de")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("No schedule for project \"default\".\n"));
    }

    // Every text that goes through tr() in the sources as they are now has its German:
    // lupdate finds them afresh, and the German built into the program answers each.
    void everyTranslatableTextHasItsGerman() {
        QTemporaryDir dir;
        const QString ts = dir.filePath(QStringLiteral("now_de.ts"));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(LUPDATE_PROGRAM),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"),
                       QStringLiteral("none"), QStringLiteral(TARNWELL_SOURCE_DIR "/src"),
                       QStringLiteral("-ts"), ts});
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
        const QList<SourceMessage> messages = messagesOf(ts);
        QVERIFY(messages.size() > 300); // the windows' and both programs' texts

        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/tarnwell_de.qm")));
        QStringList missing;
        for (const SourceMessage& m : messages) {
            const QString translated =
                german.translate(qPrintable(m.context), qPrintable(m.source),
                                 m.comment.isEmpty() ? nullptr : qPrintable(m.comment));
            if (translated.isEmpty())
                missing << m.context + QStringLiteral(": ") + m.source;
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("no German (run the update_translations target and "
                                           "translate translations/tarnwell_de.ts):\n") +
                            missing.join(u'\n')));
    }

    // Texts the user reads are made with tr(); a literal that reads as words and is
    // made into a string directly, or printed, is one that was forgotten, unless it is
    // one of the fixed texts above.
    void noTextEscapesTranslation() {
        const QDir root(QStringLiteral(TARNWELL_SOURCE_DIR));
        QStringList found;
        qsizetype scanned = 0;
        QDirIterator it(root.filePath(QStringLiteral("src")), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = root.relativeFilePath(it.next());
            if (!holdsUserTexts(path))
                continue;
            QFile file(it.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++scanned;
            found << untranslatedLiterals(path.mid(4), QString::fromUtf8(file.readAll()));
        }
        QVERIFY(scanned > 50);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // The scan itself: it finds a caption, a message and a printed text made without
    // tr(), and passes names, keys and translated texts.
    void scanFindsForgottenTexts_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");
        QTest::newRow("caption") << "auto* b = namedButton(QStringLiteral(\"&Send now\"), x);" << 1;
        QTest::newRow("joined") << "tell(this, QStringLiteral(\"Could not \"\n  \"save.\"));" << 1;
        QTest::newRow("printed") << "err << \"tarnwell-post: cannot read \" << path;" << 1;
        QTest::newRow("latin1") << "label->setText(QLatin1String(\"Ready to go\"));" << 1;
        QTest::newRow("translated") << "b->setText(tr(\"&Send now\"));" << 0;
        QTest::newRow("object name") << "b->setObjectName(QStringLiteral(\"Command1\"));" << 0;
        QTest::newRow("key") << "s.value(QStringLiteral(\"web/homepage\"));" << 0;
        QTest::newRow("developer's log") << "qCInfo(lifeLog) << \"asking after a save\";" << 0;
        QTest::newRow("table") << "{Security::Tls, \"TLS from the start\"}," << 1;
        QTest::newRow("marked") << "{QT_TRANSLATE_NOOP(\"Config\", \"TLS from the start\")}," << 0;
        QTest::newRow("context on its own line")
            << "QCoreApplication::translate(\"Bulk\",\n    \"Index over 45 days: %1\")" << 0;
        QTest::newRow("comment") << "// \"Post Batch\" says so\nint x;" << 0;
        QTest::newRow("fixed") << "SetGroupStatus(QStringLiteral(\"Done!\"));" << 0;
    }
    void scanFindsForgottenTexts() {
        QFETCH(QString, source);
        QFETCH(int, found);
        QCOMPARE(untranslatedLiterals(QStringLiteral("newsgroups/ui/NewsgroupWindow.cpp"), source)
                     .size(),
                 found);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
