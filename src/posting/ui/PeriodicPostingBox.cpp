#include "PeriodicPostingBox.h"

#include "common/ui/Ask.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

PeriodicPostingBox::PeriodicPostingBox(const QString& projectName, QWidget* parent)
    : QGroupBox(QStringLiteral("Periodic posting (this project, this user)"), parent)
    , m_projectName(projectName)
    , m_supersede(
          new QCheckBox(QStringLiteral("Replace the last accepted &copy (Supersedes)"), this))
    , m_expires(new QSpinBox(this))
    , m_checkArrival(new QCheckBox(
          QStringLiteral("After posting, chec&k that each accepted article arrived"), this)) {
    setObjectName(QStringLiteral("periodicPosting"));
    m_supersede->setObjectName(QStringLiteral("supersedeCheck"));
    m_expires->setObjectName(QStringLiteral("expiresDays"));
    m_checkArrival->setObjectName(QStringLiteral("arrivalCheck"));
    m_expires->setRange(0, MaxExpiresDays);
    m_expires->setSpecialValueText(QStringLiteral("never"));
    m_expires->setSuffix(QStringLiteral(" days"));

    const PostingSettings s = loadPostingSettings(projectName);
    m_supersede->setChecked(s.supersede);
    m_expires->setValue(s.expiresDays);
    m_checkArrival->setChecked(s.checkArrival);

    // Two rows, not three: the configuration window must fit a small screen at scale 2.
    auto* expiresLabel = new QLabel(QStringLiteral("E&xpire after:"), this);
    expiresLabel->setBuddy(m_expires);
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(m_supersede);
    firstRow->addStretch();
    firstRow->addWidget(expiresLabel);
    firstRow->addWidget(m_expires);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(firstRow);
    layout->addWidget(m_checkArrival);
}

PostingSettings PeriodicPostingBox::settings() const {
    return PostingSettings{m_supersede->isChecked(), m_expires->value(),
                           m_checkArrival->isChecked()};
}

void PeriodicPostingBox::store() {
    const Result<> saved = savePostingSettings(m_projectName, settings());
    if (!saved)
        tell(window()->parentWidget(), QMessageBox::Warning, window()->windowTitle(),
             QStringLiteral("The periodic posting choices were not kept: %1").arg(saved.error));
}
