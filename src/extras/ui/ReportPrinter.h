#pragma once

#include "common/Result.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

// Numbers of the printing failures that the "Print Error!" box shows.
enum class PrintErrorCode {
    DocumentNotStarted = 2,
    PageNotStarted = 3,
    DocumentNotFinished = 4,
};

// The outcome of a print run; error is the text the "Print Error!" box shows,
// "Error N: description.".
using PrintResult = Result<>;

// The report's font: Arial 9 points (font matching picks its metric twin where
// Arial itself is missing).
QFont reportFont();

// Hands out the printer for one report; nullptr when the system has none.
using ReportPrinterSource = std::function<std::unique_ptr<QPrinter>()>;

// The system's default printer, or nullptr when no default printer is set up.
std::unique_ptr<QPrinter> defaultReportPrinter();

// The least margin on every side of a report page, in millimetres.
inline constexpr double ReportMarginMm = 15;

// Lays the lines out in the report's font onto the printer, one after another,
// inside margins of at least ReportMarginMm: lines wider than the page wrap, and
// a new page starts whenever one is full.
// On a failure the print run is aborted and the failure returned.
PrintResult printReportLines(const QStringList& lines, QPrinter& printer);
