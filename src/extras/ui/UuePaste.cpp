#include "UuePaste.h"

#include "common/ui/SingleByteText.h"
#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTextCursor>

#include <climits>

QString UueFilterPairs() {
    return QStringLiteral(
        "All Files (*.*)|*.*|Executable Files (*.exe)|*.exe|Batch Files (*.bat)|*.bat|Text Files "
        "(*.txt, *.doc)|*.txt; *.doc|Picture Files (*.bmp,*.jpg,*.gif,*.tif,*.mic)|*.jpg; *.gif; "
        "*.bmp; *.tif; *.mic|Audio Files (*.wav,*.mid,*.rmi)|*.wav; *.mid; *.rmi|Movie Files "
        "(*.avi,*.mov)|*.avi; *.mov|HTML Files (*.htm,*.html)|*.htm; *.html");
}

QStringList UueNameFilters(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

QString ChooseUueFile(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("uueFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, so that the descriptions show exactly as written.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    const QStringList filters = UueNameFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.constFirst());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

namespace {

// Whether the chosen file's length can be measured. The project-file helper
// FileExists answers the same question; this stays local so the paste builds on
// its own.
// The progress bar holds an int; longer files are counted in coarser steps.
struct ProgressScale {
    qint64 divisor = 1;
    explicit ProgressScale(qint64 total) {
        while (total / divisor > INT_MAX)
            divisor *= 2;
    }
    int operator()(qint64 value) const { return int(value / divisor); }
};

} // namespace

UuencodeProgress ProgressOnBar(QProgressBar* progressBar) {
    return [bar = QPointer<QProgressBar>(progressBar)](qint64 done, qint64 total) {
        if (bar) {
            const ProgressScale scale(total);
            bar->setMaximum(qMax(1, scale(total)));
            bar->setValue(scale(done));
        }
        // The body must not change under the paste, so user input waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void PasteUue(QWidget* parent, QPlainTextEdit* body, QProgressBar* progressBar,
              const UueFileChooser& choose) {
    const QString path = choose ? choose(parent) : QString();
    if (path.isEmpty() || !FileExists(path)) {
        if (path.size() > 2) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Hmm..."),
                            QStringLiteral("File not found!"), QMessageBox::Ok, parent);
            box.exec();
        }
        return;
    }

    // The name travels in the body, which the project file keeps one byte a
    // character: a name it cannot hold is refused before any work is done.
    if (!AcceptSingleByteText(parent, QStringLiteral("Paste UUE"), UuencodeName(path)))
        return;

    QPointer<QPlainTextEdit> target(body);
    QPointer<QProgressBar> bar(progressBar);
    if (bar) {
        bar->setValue(0);
        bar->show();
        bar->raise();
    }
    const UuencodeResult result = UuencodeFile(path, ProgressOnBar(bar));
    if (bar)
        bar->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    if (!result.ok) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tarnwell"), result.error,
                        QMessageBox::Ok, parent);
        box.exec();
        return;
    }
    if (!target)
        return;
    QTextCursor cursor(target->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(result.block);
}
