/*
 * Builds a small start-up window of fixed size from three stacked labels. The lowest, framed one
 * is the only part that changes: the caller replaces its text through setProgress and can read it
 * back through progress.
 */
#include "SplashWindow.h"

#include "common/ui/WindowFrame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QFont arial(qreal points, bool italic) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

} // namespace

// CustomizeWindowHint with only the title hint switches off the default title bar buttons, so the
// user gets no close button.
SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("title"));
    setWindowTitle(tr("Welcome!"));

    auto* product = new QLabel(QStringLiteral("Tarnwell"), this);
    product->setObjectName(QStringLiteral("Label2"));
    product->setFont(arial(21.75, true));
    product->setAlignment(Qt::AlignCenter);
    auto* wait = new QLabel(tr("Loading please wait..."), this);
    wait->setObjectName(QStringLiteral("Label3"));
    wait->setFont(arial(8.25, false));
    wait->setAlignment(Qt::AlignCenter);
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("Label1"));
    m_progress->setFrameShape(QFrame::Box);
    // Holds the frame one text line plus 6 pixels high, even while the label has no text.
    m_progress->setMinimumHeight(m_progress->fontMetrics().height() + 6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 10);
    layout->addWidget(product);
    layout->addWidget(wait);
    layout->addStretch(1);
    layout->addWidget(m_progress);

    // The size comes first, because a centred position depends on it.
    setFixedSize(380, 170);
    centreOnScreen(*this);
}

void SplashWindow::setProgress(const QString& text) {
    m_progress->setText(text);
}

QString SplashWindow::progress() const {
    return m_progress->text();
}
