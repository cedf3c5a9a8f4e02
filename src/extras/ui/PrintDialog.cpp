/*
 * Lets the user pick a day and a kind of report, then prints or previews it. The radio buttons are
 * the only record of the choice: reportLines() reads them afresh at each call and builds the text
 * from the project, and printReportLines() lays that text out on a printer. The printer comes from
 * m_printers; when that gives none, printing asks the user for one and a preview uses a plain
 * QPrinter. Dialogs opened here outlast the function that opens them, so their callbacks share
 * ownership of the printer.
 */
#include "PrintDialog.h"

#include "common/ui/Ask.h"
#include "common/ui/DayNameText.h"

#include "common/ui/WindowFrame.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The accessible name is what a screen reader says: the caption without its
// mnemonic marker, or a longer name where the caption is an abbreviation.
QRadioButton* makeOption(const QString& objectName, const QString& caption, QWidget* parent,
                         const QString& spokenName = {}) {
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(objectName);
    // remove() edits in place, so it works on a copy and the shown caption keeps its marker:
    // "Print &batch data only" is spoken as "Print batch data only".
    option->setAccessibleName(spokenName.isEmpty() ? QString(caption).remove(u'&') : spokenName);
    return option;
}

} // namespace

// The project is kept by reference and must outlive the dialog; the day names are copied.
PrintDialog::PrintDialog(const Project& project, const QStringList& dayNames, int todayIndex,
                         QWidget* parent, ReportPrinterSource printers)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_project(project)
    , m_dayNames(dayNames)
    , m_printers(std::move(printers)) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(tr("Print Data"));
    setModal(true);

    auto* dayFrame = new QGroupBox(tr("What day of the week would you like to print?"), this);
    dayFrame->setObjectName(QStringLiteral("Frame2"));
    auto* dayGrid = new QGridLayout(dayFrame);
    // The captions are only marked for translation here and looked up by tr() in the loop. The
    // marked letters differ from each other and from those of the other options and buttons; with
    // a shared letter, the key would move the focus between the two instead of choosing one.
    static const char* const shortNames[DayCount] = {
        QT_TRANSLATE_NOOP("PrintDialog", "&Mon"), QT_TRANSLATE_NOOP("PrintDialog", "&Tue"),
        QT_TRANSLATE_NOOP("PrintDialog", "&Wed"), QT_TRANSLATE_NOOP("PrintDialog", "T&hu"),
        QT_TRANSLATE_NOOP("PrintDialog", "&Fri"), QT_TRANSLATE_NOOP("PrintDialog", "&Sat"),
        QT_TRANSLATE_NOOP("PrintDialog", "S&un")};
    for (int d = 0; d < DayCount; ++d) {
        // Day 0 becomes Option3, day 1 Option4 and so on. DayNameText gives the screen reader the
        // name to say in place of the short caption.
        m_dayOptions[d] = makeOption(QStringLiteral("Option%1").arg(3 + d), tr(shortNames[d]),
                                     dayFrame, DayNameText(d));
        dayGrid->addWidget(m_dayOptions[d], 0, d);
    }
    // Radio buttons with the same parent exclude each other, so this one must sit in dayFrame with
    // the days: checking it unchecks the day, which is what chosenDay() relies on. The report
    // kinds have a frame of their own and form a separate choice.
    m_everyDay = makeOption(QStringLiteral("Option10"), tr("Print data for &every day of the week"),
                            dayFrame);
    dayGrid->addWidget(m_everyDay, 1, 0, 1, DayCount);

    auto* kindFrame = new QGroupBox(tr("What would you like to print?"), this);
    kindFrame->setObjectName(QStringLiteral("Frame1"));
    auto* kindColumn = new QVBoxLayout(kindFrame);
    m_batchOption = makeOption(QStringLiteral("Option1"), tr("Print &batch data only"), kindFrame);
    m_messageOption =
        makeOption(QStringLiteral("Option2"), tr("Print message data &only"), kindFrame);
    kindColumn->addWidget(m_batchOption);
    kindColumn->addWidget(m_messageOption);

    auto* printButton = new QPushButton(tr("&Print"), this);
    printButton->setObjectName(QStringLiteral("Command1"));
    printButton->setDefault(true);
    auto* previewButton = new QPushButton(tr("Pre&view"), this);
    previewButton->setObjectName(QStringLiteral("previewButton"));
    auto* cancelButton = new QPushButton(tr("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    connect(printButton, &QPushButton::clicked, this, &PrintDialog::printReport);
    connect(previewButton, &QPushButton::clicked, this, &PrintDialog::previewReport);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(previewButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dayFrame);
    layout->addWidget(kindFrame);
    layout->addLayout(buttons);
    fitOnFirstShow(*this);
    leaveOnEscape(*this, cancelButton);

    // The index is clamped, so -1 checks day 0. One day has to be checked from the start, since no
    // checked day means the whole week to chosenDay().
    m_dayOptions[qBound(0, todayIndex, DayCount - 1)]->setChecked(true);
    m_batchOption->setChecked(true);
}

// The days alone are asked, not m_everyDay: when none of them is checked, the answer is every day.
std::optional<int> PrintDialog::chosenDay() const {
    for (int d = 0; d < DayCount; ++d) {
        if (m_dayOptions[d]->isChecked())
            return d;
    }
    return std::nullopt;
}

ReportKind PrintDialog::chosenKind() const {
    return m_messageOption->isChecked() ? ReportKind::Messages : ReportKind::Batch;
}

// The time is taken at each call, so printing twice from the same open dialog gives each report
// its own time.
QStringList PrintDialog::reportLines() const {
    return buildReportLines(m_project, m_dayNames, chosenDay(), chosenKind(),
                            QDateTime::currentDateTime());
}

void PrintDialog::printReport() {
    // An empty std::function throws when called, hence the test before the call.
    std::shared_ptr<QPrinter> printer = m_printers ? m_printers() : nullptr;
    if (printer)
        return printOn(*printer);
    // No default printer: the standard print dialog, where a PDF file is one choice.
    printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* choice = new QPrintDialog(printer.get(), this);
    choice->setObjectName(QStringLiteral("printerChoice"));
    // The callback holds a share of the printer: the print dialog has just a plain pointer to it
    // and writes the user's choices into it, and printOn() needs it after the dialog is accepted.
    openDialog(choice, [this, printer](int result) {
        if (result == QDialog::Accepted)
            printOn(*printer);
    });
}

void PrintDialog::printOn(QPrinter& printer) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PrintResult result = printReportLines(reportLines(), printer);
    // Restored before the error box opens, or the user would face the box with a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!result.ok)
        tell(this, QMessageBox::Warning, tr("Print Error!"), result.error);
}

void PrintDialog::previewReport() {
    // Without a printer the pages are still shown, laid out for the default page.
    std::shared_ptr<QPrinter> printer = m_printers ? m_printers() : nullptr;
    if (!printer)
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* preview = new QPrintPreviewDialog(printer.get(), this);
    preview->setObjectName(QStringLiteral("previewWindow"));
    // The lines are built once, here, and kept in the callback. The preview asks for painting
    // again whenever its page setup changes, and each pass then shows the same text with the same
    // time.
    connect(preview, &QPrintPreviewDialog::paintRequested, preview,
            [lines = reportLines()](QPrinter* target) { printReportLines(lines, *target); });
    openDialog(preview, [printer](int) {}); // the printer lives as long as the window
}

void showPrintWindow(const Project& project, const ProgramState& state, QWidget* parent) {
    openDialog(new PrintDialog(project, state.DayNames, state.TodayIndex, parent));
}
