#pragma once

#include "extras/ReportLines.h"
#include "extras/ui/ReportPrinter.h"
#include "project/ProgramState.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <optional>

class QRadioButton;
class QPushButton;

// Form14 "Print Data": the choice of a day (or every day) and of the report kind,
// "Print", "Preview" and "Cancel". It stays open after printing.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(const Project& project, const QStringList& dayNames, int todayIndex,
                QWidget* parent = nullptr, ReportPrinterSource printers = defaultReportPrinter);

    std::optional<int> chosenDay() const; // nullopt: every day
    ReportKind chosenKind() const;
    QStringList reportLines() const;

    // Prints the chosen report on the default printer, or, when there is none, on
    // the one the user picks in the print dialog; a failure shows the "Print Error!" box.
    void printReport();
    // Shows the pages of the chosen report before they are printed.
    void previewReport();

private:
    void printOn(QPrinter& printer);

    const Project& m_project;
    QStringList m_dayNames;
    ReportPrinterSource m_printers;
    std::array<QRadioButton*, DayCount> m_dayOptions{};
    QRadioButton* m_everyDay = nullptr;
    QRadioButton* m_batchOption = nullptr;
    QRadioButton* m_messageOption = nullptr;
};

// "Print" on the main window: Form14, modal, over the open project; returns at once.
void showPrintWindow(const Project& project, const ProgramState& state, QWidget* parent);
