/*
 * Shows why a server's certificate was refused and lets the user trust it for that server or
 * leave. Trusting first stores the fingerprint through trustCertificate, and the dialog is
 * accepted only if that succeeded. showCertificateProblem runs the caller's continuation on
 * acceptance alone, so it can count on the stored fingerprint. The heading, the title and one
 * extra row depend on whether another certificate was trusted before.
 */
#include "CertificateDialog.h"

#include "common/ui/Ask.h"
#include "common/ui/WindowFrame.h"
#include "nntp/ServerSettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text can be selected, so that a fingerprint or name can be copied and compared elsewhere.
QLabel* valueLabel(const QString& text, QWidget* parent, bool wrap = true) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(wrap);
    return label;
}

// The C locale and UTC give the same text whatever the user's language and time zone, which helps
// when comparing dates with a provider's.
QString dateText(const QDateTime& date) {
    return date.isValid() ? QLocale::c().toString(date.toUTC(), "yyyy-MM-dd HH:mm 'UTC'")
                          : CertificateDialog::tr("(not given)");
}

} // namespace

// CustomizeWindowHint with only the title hint leaves out the title bar's usual buttons, so the
// choice is made with the dialog's own buttons or Escape.
CertificateDialog::CertificateDialog(const CertificateProblem& problem, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_problem(problem) {
    setObjectName(QStringLiteral("CertificateDialog"));
    setWindowTitle(problem.certificateChanged() ? tr("Certificate changed")
                                                : tr("Certificate not trusted"));

    auto* layout = new QVBoxLayout(this);
    // Both texts hold one %1, filled with the host name below; a changed wording has to keep it.
    const QString heading =
        problem.certificateChanged()
            ? tr("The server %1 presented a different certificate from the one "
                 "you trusted for it. Someone may be in the way of the "
                 "connection; trust the new one only if the server's owner says "
                 "the certificate was replaced.")
            : tr("The certificate of the server %1 could not be verified, so the "
                 "connection was refused. Trust it only if you know it is your "
                 "server's certificate, for example because its fingerprint "
                 "matches the one your provider gave you.");
    auto* intro = new QLabel(heading.arg(problem.hostName), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    form->addRow(tr("Subject:"), valueLabel(problem.subject, this));
    form->addRow(tr("Issuer:"), valueLabel(problem.issuer, this));
    form->addRow(
        tr("Valid:"),
        valueLabel(tr("%1 to %2").arg(dateText(problem.validFrom), dateText(problem.validUntil)),
                   this));
    // A fingerprint is compared at a glance only when it stays on one line.
    auto* fingerprint = valueLabel(problem.fingerprint, this, false);
    fingerprint->setObjectName(QStringLiteral("fingerprint"));
    form->addRow(tr("SHA-256 fingerprint:"), fingerprint);
    // The old fingerprint is shown in the same unwrapped form as the new one, so the two can be
    // compared.
    if (problem.certificateChanged())
        form->addRow(tr("Trusted before:"), valueLabel(problem.trustedFingerprint, this, false));
    auto* reason = valueLabel(problem.reason, this);
    reason->setObjectName(QStringLiteral("reason"));
    form->addRow(tr("Reason:"), reason);
    layout->addLayout(form);

    auto* trust = namedButton(tr("Trust this certificate for this server"),
                              QStringLiteral("trustButton"), this);
    auto* close = namedButton(tr("Do not trust it"), QStringLiteral("closeButton"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(trust);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The refusing button starts with the focus, so a space bar pressed without reading does not
    // trust the certificate.
    close->setFocus();

    connect(trust, &QPushButton::clicked, this, [this] {
        // Uses m_problem and not the constructor's parameter, a reference that may no longer be
        // valid when the button is clicked.
        const Result<> trusted = trustCertificate(m_problem.hostName, m_problem.fingerprint);
        if (!trusted) { // a retry would meet the same certificate refused
            // The failure is told over the parent window, and the dialog then closes as rejected,
            // so the continuation does not run as if the trust had been stored.
            tell(parentWidget(), QMessageBox::Warning, windowTitle(),
                 tr("The certificate is not trusted: %1").arg(trusted.error));
            return reject();
        }
        accept();
    });
    // Refusing writes nothing to the settings, so a fingerprint trusted earlier stays as it was.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    fitOnFirstShow(*this);
    leaveOnEscape(*this, close);
}

void showCertificateProblem(QWidget* window, const CertificateProblem& problem,
                            std::function<void()> trusted) {
    auto* dialog = new CertificateDialog(problem, window);
    centreOnScreen(*dialog);
    // The continuation is moved into the handler, so it outlives this call. It may be empty, and
    // calling an empty std::function would throw, hence the test before it.
    openDialog(dialog, [trusted = std::move(trusted)](int result) {
        if (result == QDialog::Accepted && trusted)
            trusted();
    });
}
