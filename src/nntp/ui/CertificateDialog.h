#pragma once

#include "nntp/CertificateProblem.h"

#include <QDialog>

#include <functional>

// A server certificate that failed verification: who it names, who signed it, how
// long it is valid, its SHA-256 fingerprint and why it was refused, with the choice
// to trust exactly this certificate for this server from the next connection on.
class CertificateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CertificateDialog(const CertificateProblem& problem, QWidget* parent = nullptr);

    const CertificateProblem& problem() const { return m_problem; }

private:
    CertificateProblem m_problem;
};

// Opens the dialog over the window without waiting for it (nothing runs a nested
// event loop); the dialog stores the trust itself and goes away when closed.
// trusted, when given, follows a choice to trust, so that the window can try again.
void showCertificateProblem(QWidget* window, const CertificateProblem& problem,
                            std::function<void()> trusted = {});
