/*
 * Lays out report lines as text on a printer's pages and turns printing failures into numbered
 * error texts. printReportLines() fixes the margins before painting starts, then measures
 * everything in the printer's own units and keeps one running height, y, that a page break resets.
 * A failed page break aborts the run, while a failure to start or finish the document is just
 * reported.
 */
#include "ReportPrinter.h"

#include "extras/ReportLines.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

QFont reportFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    return font;
}

std::unique_ptr<QPrinter> defaultReportPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

namespace {

// The pattern adds the full stop, so descriptions come without one: PageNotStarted gives "Error 3:
// The printer could not start a new page."
PrintResult failure(PrintErrorCode code, const QString& description) {
    return {false, QCoreApplication::translate("ReportPrinter", "Error %1: %2.")
                       .arg(int(code))
                       .arg(description)};
}

PrintResult abortPrint(QPrinter& printer, QPainter& painter, const PrintResult& failure) {
    // Whatever was laid out before the failure is dropped, not printed half.
    printer.abort();
    // Comes after abort(): ending the painter first would finish the document in the normal way
    // and send its pages.
    painter.end();
    return failure;
}

QString printerLabel(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

} // namespace

PrintResult printReportLines(const QStringList& lines, QPrinter& printer) {
    printer.setDocName(ReportTitle);
    // Margins only grow: a printer with 5 mm on the left gets 15, one with 20 keeps 20. They are
    // set before begin() so that the first page has them too.
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(
        QMarginsF(qMax(margins.left(), ReportMarginMm), qMax(margins.top(), ReportMarginMm),
                  qMax(margins.right(), ReportMarginMm), qMax(margins.bottom(), ReportMarginMm)),
        QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return failure(PrintErrorCode::DocumentNotStarted,
                       QCoreApplication::translate(
                           "ReportPrinter", "The printer \"%1\" could not start the document")
                           .arg(printerLabel(printer)));

    const QFont font = reportFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Width and height are those of the area inside the margins, in device pixels, so they are
    // read after the margins are set.
    const qreal pageWidth = printer.width();
    const qreal pageHeight = printer.height();
    // Measured against the printer, since its resolution differs from the screen's.
    const qreal emptyLineHeight = QFontMetricsF(font, &printer).height();
    QTextOption option;
    // A word wider than the page is broken inside instead of running over the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    qreal y = 0;
    auto placeLine = [&](qreal height) -> bool {
        // On a page of 1000, a line of 40 still fits at y 960 but starts a new page at 980. With y
        // at 0 no page is started, so a line taller than the page does not leave an empty one
        // before it.
        if (y > 0 && y + height > pageHeight) {
            if (!printer.newPage())
                return false;
            y = 0;
        }
        return true;
    };
    const PrintResult pageFailure = failure(
        PrintErrorCode::PageNotStarted,
        QCoreApplication::translate("ReportPrinter", "The printer could not start a new page"));

    for (const QString& text : lines) {
        if (text.isEmpty()) {
            if (!placeLine(emptyLineHeight))
                return abortPrint(printer, painter, pageFailure);
            y += emptyLineHeight;
            continue;
        }
        QTextLayout layout(text, font, &printer);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal top = 0;
        // The whole text is broken into lines first, stacked from 0 within its own layout; page
        // breaks are decided line by line when drawing.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(pageWidth);
            line.setPosition(QPointF(0, top));
            top += line.height();
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (!placeLine(line.height()))
                return abortPrint(printer, painter, pageFailure);
            // draw() adds the line's own position to the point given, so that is taken off first:
            // a line at 40 in its layout, due at y 500, is drawn from 460. This lets a wrapped
            // text go on at the top of a new page.
            line.draw(&painter, QPointF(0, y - line.y()));
            y += line.height();
        }
    }
    // The state is read after end(), so that an error from closing the document counts as well.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return failure(PrintErrorCode::DocumentNotFinished,
                       QCoreApplication::translate(
                           "ReportPrinter", "The printer \"%1\" could not finish the document")
                           .arg(printerLabel(printer)));
    return PrintResult::success();
}
