/*
 * Drives the print dialog by clicks, lets it print into PDF files and reads those back with the
 * command line tools pdfinfo, pdftotext and pdffonts, which must be installed. The dialog gets its
 * printer from a function passed to it, so a test decides whether that printer works, fails or is
 * absent. Where a modal window is expected, its answer is set up before the click. The margin test
 * goes round the dialog and prints report lines directly.
 */
#include "extras/ui/PrintDialog.h"
#include "project/ProgramState.h"
#include "support/DialogHelper.h"

#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns a function, not a printer: each call makes a new printer for the same file. The path is
// captured by value, so the function can outlive the caller's string.
ReportPrinterSource pdfInto(const QString& path) {
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    };
}

// Gives the program's standard output, or a null string if it can't start, takes over 60 seconds
// or exits with a code other than 0. A missing tool therefore shows up as failed text checks.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the count from the "Pages:" line, so "Pages:   3" gives 3. Without a match the result is
// 0, which fails a check for a minimum number of pages.
int pdfPages(const QString& path) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch match = pages.match(run(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The final "-" sends the text to standard output, where run() picks it up; -layout keeps the
// lines as they lie on the page.
QString pdfText(const QString& path) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QPushButton* button(QWidget* window, const char* name) {
    return DialogHelper::find<QPushButton>(window, QString::fromLatin1(name));
}

// Options 1 and 2 choose batch or messages, 3 to 9 the days Monday to Sunday, and 10 every day.
QRadioButton* option(QWidget* window, int number) {
    return DialogHelper::find<QRadioButton>(window, QStringLiteral("Option%1").arg(number));
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the function of the same name without _data and runs that once per
    // row, so the two must be renamed together.
    void opensWithTodayAndBatchChosen_data();
    void opensWithTodayAndBatchChosen();
    void printsEveryDaysMessagesIntoPdf();
    void withoutPrinterTheUserPicksOne();
    void marginsAreAtLeastFifteenMillimetres();
    void showsPrintErrorWhenThePrinterFails();
    void previewShowsThePages();
};

// Days count from Monday as 0; the rows take both ends of the week and one day between.
void TestPrint::opensWithTodayAndBatchChosen_data() {
    QTest::addColumn<int>("today");
    QTest::newRow("Monday") << 0;
    QTest::newRow("Thursday") << 3;
    QTest::newRow("Sunday") << 6;
}

void TestPrint::opensWithTodayAndBatchChosen() {
    QFETCH(int, today);
    Project project;
    PrintDialog window(project, ProgramState().DayNames, today);
    window.show();
    QCOMPARE(window.objectName(), QStringLiteral("Form14"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Print Data"));
    // The title bar must offer no close button; Command2 is the way out that the tests use.
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    // For Thursday, 3 + 3 makes Option6 the one checked. The highest day gives 9, so Option10 must
    // be off in every row.
    for (int number = 3; number <= 10; ++number)
        QCOMPARE(option(&window, number)->isChecked(), number == 3 + today);
    QVERIFY(option(&window, 1)->isChecked());
    QVERIFY(!option(&window, 2)->isChecked());
    QCOMPARE(window.chosenDay(), std::optional<int>(today));
    QCOMPARE(window.chosenKind(), ReportKind::Batch);
}

// Every day's messages, one with a body long enough to need several pages and one
// unbroken line wider than the page: all of it must reach the PDF.
void TestPrint::printsEveryDaysMessagesIntoPdf() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    Project project;
    QStringList bodyLines;
    for (int i = 1; i <= 100; ++i)
        bodyLines << QStringLiteral("Body line %1").arg(i);
    // Index 0 is assigned without growing the list, which relies on a new project already holding
    // one message per day.
    project.Days[2].Messages[0] = {QStringLiteral("alt.test"), QStringLiteral("Many lines"),
                                   bodyLines.join(QStringLiteral("\r\n"))};
    // 404 characters without a space, so there is no word boundary to wrap at; END shows whether
    // the tail survived.
    const QString wide =
        QStringLiteral("W%1").arg(QString(400, QLatin1Char('x'))) + QStringLiteral("END");
    project.Days[5].Messages[0] = {QStringLiteral("alt.wide"), QStringLiteral("Wide"), wide};

    PrintDialog window(project, ProgramState().DayNames, 0, nullptr, pdfInto(pdf));
    window.show();
    option(&window, 10)->click();
    option(&window, 2)->click();
    // Created before the click so that a modal window raised while printing is noticed.
    DialogHelper::ModalWatch watch;
    QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
    QCOMPARE(watch.seen(), QStringList()); // printing ends before the click returns
    QVERIFY(window.isVisible());

    QVERIFY(pdfPages(pdf) >= 2);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QRegularExpression(
        QStringLiteral("Tarnwell Data Print \\d\\d:\\d\\d:\\d\\d \\d\\d-\\d\\d-\\d{4}"))));
    // Each search starts where the previous heading was found, so the headings must come in day
    // order and not merely be present.
    qsizetype at = 0;
    for (const QString& day : ProgramState().DayNames) {
        at = text.indexOf(QStringLiteral("Messages made for ") + day + QLatin1Char(':'), at);
        QVERIFY2(at >= 0, qPrintable(day));
    }
    QVERIFY(text.contains(QStringLiteral("Body line 1\n")));
    QVERIFY(text.contains(QStringLiteral("Body line 100\n")));
    // Wrapping puts breaks into the wide line; with all whitespace gone its pieces join up again
    // and can be compared with the original, which has none.
    QString joined = text;
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(joined.contains(wide), "the wide line was cut instead of wrapped");
    QVERIFY(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("LiberationSans")));

    QTest::mouseClick(button(&window, "Command2"), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

// No default printer: the standard print dialog comes, where a PDF file is a
// choice; cancelling it prints nothing and says nothing.
void TestPrint::withoutPrinterTheUserPicksOne() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chosen.pdf"));
    Project project;
    // A source that returns null stands for a system with no default printer.
    PrintDialog window(project, ProgramState().DayNames, 0, nullptr, [] { return nullptr; });
    window.show();
    // Cancelling comes first: both rounds use the same path, and a file left by the accepted round
    // would hide whether cancelling wrote one.
    for (const bool print : {false, true}) {
        QString seen;
        DialogHelper::answerNextModal(QStringLiteral("printerChoice"), [&](QWidget* modal) {
            seen = modal->objectName();
            auto* file = modal->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(file);
            // Filled in for both rounds, so cancelling is tried with a file name already entered.
            file->setText(pdf);
            if (print)
                qobject_cast<QDialog*>(modal)->accept();
            else
                qobject_cast<QDialog*>(modal)->reject();
        });
        QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
        QTRY_COMPARE(seen, QStringLiteral("printerChoice"));
        QCOMPARE(QFile::exists(pdf), print);
        QVERIFY(window.isVisible());
        // No wait cursor may remain, whether the user printed or cancelled.
        QVERIFY(!QApplication::overrideCursor());
    }
    // No option was clicked, so the opening choice was printed: the batch of day 0.
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Batch information for Monday:")));
}

// The text keeps at least 15 mm from every edge (72 points to 25.4 mm).
void TestPrint::marginsAreAtLeastFifteenMillimetres() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("margins.pdf"));
    Project project;
    // One unbroken run of letters, which has to wrap and so presses against the right margin.
    project.Days[0].Messages[0] = {QStringLiteral("alt.test"), QStringLiteral("Margins"),
                                   QString(3000, QLatin1Char('m'))};
    auto printer = pdfInto(pdf)();
    // Deliberately far below 15 mm, so the wider margin measured later must come from the printing
    // code and not from the printer.
    printer->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    const PrintResult result =
        printReportLines(buildReportLines(project, ProgramState().DayNames, 0, ReportKind::Messages,
                                          QDateTime::currentDateTime()),
                         *printer);
    QVERIFY2(result.ok, qPrintable(result.error));
    // With -bbox the tool reports the page size and the box of each word in points.
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" "
                                                        "height=\"([\\d.]+)\""));
    static const QRegularExpression word(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                                        "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
    const QRegularExpressionMatch size = page.match(boxes);
    QVERIFY2(size.hasMatch(), qPrintable(boxes.left(400)));
    const double width = size.captured(1).toDouble();
    const double height = size.captured(2).toDouble();
    // 15 mm is about 42.52 points; half a point of leeway makes the limit 42.02. On a page 595
    // points wide, words must end by about 552.98.
    const double least = 15 / 25.4 * 72 - 0.5;
    int words = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
        ++words;
        QVERIFY2(m.captured(1).toDouble() >= least && m.captured(2).toDouble() >= least &&
                     m.captured(3).toDouble() <= width - least &&
                     m.captured(4).toDouble() <= height - least,
                 qPrintable(m.captured(0)));
    }
    // Without this, output holding no words would pass, as the loop would have nothing to check.
    QVERIFY(words > 10);
}

void TestPrint::showsPrintErrorWhenThePrinterFails() {
    Project project;
    // The folder doesn't exist, so the printer can't create its file.
    PrintDialog window(project, ProgramState().DayNames, 0, nullptr,
                       pdfInto(QStringLiteral("/nonexistent-folder/report.pdf")));
    window.show();
    QString text, title;
    DialogHelper::answerNextMessageBox(QMessageBox::Ok, &text, &title);
    QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
    // Only the title, the start and the closing full stop are fixed; the wording between them is
    // left open.
    QTRY_COMPARE(title, QStringLiteral("Print Error!"));
    QVERIFY2(text.startsWith(QStringLiteral("Error 2: ")) && text.endsWith(QLatin1Char('.')),
             qPrintable(text));
    QVERIFY(window.isVisible());
}

void TestPrint::previewShowsThePages() {
    QTemporaryDir dir;
    Project project;
    PrintDialog window(project, ProgramState().DayNames, 0, nullptr,
                       pdfInto(dir.filePath(QStringLiteral("unused.pdf"))));
    window.show();
    // Starts at 0, a value the later comparison can't accept, so the handler must have run. The
    // default report on an empty project is a few lines and fits one page.
    int pages = 0;
    DialogHelper::answerNextModal(QStringLiteral("previewWindow"), [&](QWidget* modal) {
        auto* preview = modal->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        pages = preview->pageCount();
        modal->close();
    });
    QTest::mouseClick(button(&window, "previewButton"), Qt::LeftButton);
    QTRY_COMPARE(pages, 1);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
