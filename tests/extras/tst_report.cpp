/*
 * Compares the report's text lines with complete expected lists, without a dialog or printer. The
 * batch and message tests each take a table of projects whose content lies on day index 1,
 * Tuesday, and run it through the same helper; the last test covers the whole week. A fixed time
 * is passed in, so the heading is the same on every run. Since whole lists are compared, an empty
 * line and a line holding one space count as different.
 */
#include "extras/ReportLines.h"
#include "project/ProgramState.h"

#include <QTest>

namespace {

// 7 March at 9:05:03. Day and month differ, so the heading's 03-07-2025 proves that the month
// comes first, and the single digits show the padding with zeros.
const QDateTime now(QDate(2025, 3, 7), QTime(9, 5, 3));
const QString Heading = QStringLiteral("Tarnwell Data Print 09:05:03 03-07-2025");

Message Make(const QString& newsgroups, const QString& subject, const QString& body = {}) {
    return Message{newsgroups, subject, body};
}

// An empty day asks for all seven days. The day names come from a fresh ProgramState, so they are
// its defaults.
QStringList report(const Project& project, std::optional<int> day, ReportKind kind) {
    return buildReportLines(project, ProgramState().DayNames, day, kind, now);
}

// What precedes the sections: an empty line, the heading and another empty line. An empty list
// gives just these three.
QStringList withHeading(const QStringList& sections) {
    return QStringList{QString(), Heading, QString()} + sections;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void batchReport_data();
    void batchReport();
    void messageReport_data();
    void messageReport();
    void everyDayRunsMondayToSundayUnderOneHeading();
};

// The expected lines leave out the heading, which batchReport() puts in front.
void TestReport::batchReport_data() {
    QTest::addColumn<Project>("project");
    QTest::addColumn<QStringList>("lines");

    // A day without entries ends in two lines of one space and has no total, whereas a filled one
    // ends in its total and an empty line.
    QTest::newRow("empty batch") << Project{}
                                 << QStringList{
                                        QStringLiteral("Batch information for Tuesday:"),
                                        QStringLiteral("No batch data available for Tuesday!"),
                                        QStringLiteral(" "), QStringLiteral(" ")};

    // The fields come from the message table, not from the entry's own copy.
    Project ordered;
    ordered.Days[1].Messages = {Make(QStringLiteral("alt.one"), QStringLiteral("First")),
                                Make(QStringLiteral("alt.two"), QStringLiteral("Second")),
                                Make(QStringLiteral("alt.test"), QStringLiteral("Weekly news"))};
    // The leading number is a position in Messages counted from 1, so 3 picks "Weekly news" and 1
    // picks "First". The entries keep their batch order and aren't sorted, and the outdated text
    // after the 3 must not appear.
    ordered.Days[1].Batch = {QStringLiteral("3<stale subject>stale.group"),
                             QStringLiteral("1<First>alt.one")};
    QTest::newRow("entries 3 then 1")
        << ordered
        << QStringList{QStringLiteral("Batch information for Tuesday:"),
                       QStringLiteral("3 Weekly news  <alt.test>"),
                       QStringLiteral("1 First  <alt.one>"), QStringLiteral("Total messages=2"),
                       QString()};

    // Only a hand-made file holds these; each still gets its line and its count.
    Project strays;
    strays.Days[1].Messages = {Make(QStringLiteral("alt.one"), QStringLiteral("First"))};
    // Day 1 has a single message, so entry 2 keeps its number but gets an empty subject and group.
    // An entry without a number prints as 0, and "01" is read as 1, which does find the message.
    // All three count towards the total.
    strays.Days[1].Batch = {QStringLiteral("2<Gone>alt.gone"), QStringLiteral("<No number>x"),
                            QStringLiteral("01<Leading zero>alt.one")};
    QTest::newRow("entries naming no message")
        << strays
        << QStringList{QStringLiteral("Batch information for Tuesday:"),
                       QStringLiteral("2   <>"),
                       QStringLiteral("0   <>"),
                       QStringLiteral("1 First  <alt.one>"),
                       QStringLiteral("Total messages=3"),
                       QString()};
}

void TestReport::batchReport() {
    QFETCH(Project, project);
    QFETCH(QStringList, lines);
    // The argument 1 is Tuesday, the day the rows above fill in and name.
    QCOMPARE(report(project, 1, ReportKind::Batch), withHeading(lines));
}

void TestReport::messageReport_data() {
    QTest::addColumn<Project>("project");
    QTest::addColumn<QStringList>("lines");

    // A new project already has one blank message per day, so the total is 1 and not 0. Its empty
    // body still yields one empty line, ahead of the line with a single space that closes each
    // message.
    QTest::newRow("fresh project") << Project{}
                                   << QStringList{QStringLiteral("Messages made for Tuesday:"),
                                                  QStringLiteral("Message #1"),
                                                  QStringLiteral("Newsgroup(s): "),
                                                  QStringLiteral("Subject: "),
                                                  QString(),
                                                  QStringLiteral(" "),
                                                  QString(),
                                                  QStringLiteral("Total messages=1"),
                                                  QString()};

    // The body's own line breaks become lines; a body that ends with one leaves an
    // empty line behind it.
    Project two;
    // The first body splits into three lines: "line one", "line two" and an empty one. Messages
    // are numbered from 1, and the total comes once, after the last of them.
    two.Days[1].Messages = {
        Make(QStringLiteral("alt.a"), QStringLiteral("A"),
             QStringLiteral("line one\r\nline two\r\n")),
        Make(QStringLiteral("alt.b,alt.c"), QStringLiteral("B"), QStringLiteral("only"))};
    QTest::newRow("two messages") << two
                                  << QStringList{QStringLiteral("Messages made for Tuesday:"),
                                                 QStringLiteral("Message #1"),
                                                 QStringLiteral("Newsgroup(s): alt.a"),
                                                 QStringLiteral("Subject: A"),
                                                 QStringLiteral("line one"),
                                                 QStringLiteral("line two"),
                                                 QString(),
                                                 QStringLiteral(" "),
                                                 QString(),
                                                 QStringLiteral("Message #2"),
                                                 QStringLiteral("Newsgroup(s): alt.b,alt.c"),
                                                 QStringLiteral("Subject: B"),
                                                 QStringLiteral("only"),
                                                 QStringLiteral(" "),
                                                 QString(),
                                                 QStringLiteral("Total messages=2"),
                                                 QString()};

    // The letter changes exactly at the limit: 2000 times a, then 500 times b. A single b in the
    // output would mean the cut came too late, and a missing a that it came too early.
    Project longBody;
    longBody.Days[1].Messages = {Make(QStringLiteral("alt.a"), QStringLiteral("Long"),
                                      QString(2000, QLatin1Char('a')) + QString(500, 'b'))};
    QTest::newRow("2500 characters cut to 2000")
        << longBody
        << QStringList{QStringLiteral("Messages made for Tuesday:"),
                       QStringLiteral("Message #1"),
                       QStringLiteral("Newsgroup(s): alt.a"),
                       QStringLiteral("Subject: Long"),
                       QString(2000, QLatin1Char('a')),
                       QStringLiteral(" "),
                       QString(),
                       QStringLiteral("Total messages=1"),
                       QString()};

    // The cut counts the CR LF characters and may fall between them.
    Project splitBreak;
    // 1999 letters and the CR make 2000 characters, so the LF is dropped. The CR left over still
    // ends its line: an empty line follows the letters, and no CR appears in the text.
    splitBreak.Days[1].Messages = {
        Make(QStringLiteral("alt.a"), QStringLiteral("Cut"),
             QString(1999, QLatin1Char('a')) + QStringLiteral("\r\nnever printed"))};
    QTest::newRow("cut inside a line break")
        << splitBreak
        << QStringList{QStringLiteral("Messages made for Tuesday:"),
                       QStringLiteral("Message #1"),
                       QStringLiteral("Newsgroup(s): alt.a"),
                       QStringLiteral("Subject: Cut"),
                       QString(1999, QLatin1Char('a')),
                       QString(),
                       QStringLiteral(" "),
                       QString(),
                       QStringLiteral("Total messages=1"),
                       QString()};
}

void TestReport::messageReport() {
    QFETCH(Project, project);
    QFETCH(QStringList, lines);
    // The heading is added here, so the rows list only the lines of the day's section.
    QCOMPARE(report(project, 1, ReportKind::Messages), withHeading(lines));
}

void TestReport::everyDayRunsMondayToSundayUnderOneHeading() {
    Project project;
    // Only Sunday, index 6, is filled in; the other six days keep what a new project holds and
    // show the default output.
    project.Days[6].Messages = {Make(QStringLiteral("alt.sun"), QStringLiteral("Sunday post"))};
    project.Days[6].Batch = {QStringLiteral("1<Sunday post>alt.sun")};
    const QStringList dayNames = ProgramState().DayNames;

    const QStringList batch = report(project, std::nullopt, ReportKind::Batch);
    // Counts whole lines equal to the heading, so a heading repeated for each day would be caught.
    QCOMPARE(batch.count(Heading), 1);
    QCOMPARE(batch.mid(0, 3), withHeading({}));
    // Builds the full list: 3 heading lines, 4 for each of the six empty days and 4 for Sunday, 31
    // in all.
    QStringList expected = withHeading({});
    for (int d = 0; d < 6; ++d)
        expected << QStringLiteral("Batch information for ") + dayNames[d] + QLatin1Char(':')
                 << QStringLiteral("No batch data available for ") + dayNames[d] + QLatin1Char('!')
                 << QStringLiteral(" ") << QStringLiteral(" ");
    expected << QStringLiteral("Batch information for Sunday:")
             << QStringLiteral("1 Sunday post  <alt.sun>") << QStringLiteral("Total messages=1")
             << QString();
    QCOMPARE(batch, expected);

    const QStringList messages = report(project, std::nullopt, ReportKind::Messages);
    QCOMPARE(messages.count(Heading), 1);
    // The filter keeps the order of the report, so comparing by index below also proves that the
    // days run from Monday to Sunday.
    QStringList sections = messages.filter(QStringLiteral("Messages made for "));
    QCOMPARE(sections.size(), 7);
    for (int d = 0; d < 7; ++d)
        QCOMPARE(sections[d],
                 QStringLiteral("Messages made for ") + dayNames[d] + QLatin1Char(':'));
    // Each day holds one message, blank except on Sunday, so the same total line must occur seven
    // times.
    QCOMPARE(messages.count(QStringLiteral("Total messages=1")), 7);
    QVERIFY(messages.contains(QStringLiteral("Subject: Sunday post")));
}

// Starts without a GUI application, so the report code and these tests must not come to need
// widgets or fonts.
QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
