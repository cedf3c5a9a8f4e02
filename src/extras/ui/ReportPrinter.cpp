#include "ReportPrinter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>

QFont ReportFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    return font;
}

std::unique_ptr<QPrinter> DefaultReportPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

QString PrintFailureText(const PrintFailure& failure) {
    return QStringLiteral("Error %1: %2.").arg(int(failure.code)).arg(failure.description);
}

namespace {

std::optional<PrintFailure> Abort(QPrinter& printer, QPainter& painter, PrintFailure failure) {
    // Whatever was laid out before the failure is dropped, not printed half.
    printer.abort();
    painter.end();
    return failure;
}

QString PrinterLabel(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

} // namespace

std::optional<PrintFailure> PrintReportLines(const QStringList& lines, QPrinter& printer) {
    printer.setDocName(QStringLiteral("Pellbrook Data Print"));
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(
        QMarginsF(qMax(margins.left(), ReportMarginMm), qMax(margins.top(), ReportMarginMm),
                  qMax(margins.right(), ReportMarginMm), qMax(margins.bottom(), ReportMarginMm)),
        QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintFailure{PrintErrorCode::DocumentNotStarted,
                            QStringLiteral("The printer \"%1\" could not start the document")
                                .arg(PrinterLabel(printer))};

    const QFont font = ReportFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const qreal pageWidth = printer.width();
    const qreal pageHeight = printer.height();
    const qreal emptyLineHeight = QFontMetricsF(font, &printer).height();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    qreal y = 0;
    auto placeLine = [&](qreal height) -> bool {
        if (y > 0 && y + height > pageHeight) {
            if (!printer.newPage())
                return false;
            y = 0;
        }
        return true;
    };
    const PrintFailure pageFailure{PrintErrorCode::PageNotStarted,
                                   QStringLiteral("The printer could not start a new page")};

    for (const QString& text : lines) {
        if (text.isEmpty()) {
            if (!placeLine(emptyLineHeight))
                return Abort(printer, painter, pageFailure);
            y += emptyLineHeight;
            continue;
        }
        QTextLayout layout(text, font, &printer);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal top = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(pageWidth);
            line.setPosition(QPointF(0, top));
            top += line.height();
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (!placeLine(line.height()))
                return Abort(printer, painter, pageFailure);
            line.draw(&painter, QPointF(0, y - line.y()));
            y += line.height();
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return PrintFailure{PrintErrorCode::DocumentNotFinished,
                            QStringLiteral("The printer \"%1\" could not finish the document")
                                .arg(PrinterLabel(printer))};
    return std::nullopt;
}
