#include "PeriodicPostingBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

PeriodicPostingBox::PeriodicPostingBox(const QString& projectName, QWidget* parent)
    : QGroupBox(QStringLiteral("Periodic posting (this project, this user)"), parent)
    , m_projectName(projectName)
    , m_supersede(new QCheckBox(QStringLiteral("Replace the last accepted copy of each message "
                                               "(Supersedes)"),
                                this))
    , m_expires(new QSpinBox(this))
    , m_checkArrival(new QCheckBox(
          QStringLiteral("After posting, check that every accepted article arrived"), this)) {
    setObjectName(QStringLiteral("periodicPosting"));
    m_supersede->setObjectName(QStringLiteral("supersedeCheck"));
    m_expires->setObjectName(QStringLiteral("expiresDays"));
    m_checkArrival->setObjectName(QStringLiteral("arrivalCheck"));
    m_expires->setRange(0, MaxExpiresDays);
    m_expires->setSpecialValueText(QStringLiteral("never"));
    m_expires->setSuffix(QStringLiteral(" days"));

    const PostingSettings s = LoadPostingSettings(projectName);
    m_supersede->setChecked(s.supersede);
    m_expires->setValue(s.expiresDays);
    m_checkArrival->setChecked(s.checkArrival);

    auto* expiresLabel = new QLabel(QStringLiteral("Articles e&xpire after:"), this);
    expiresLabel->setBuddy(m_expires);
    auto* expiresRow = new QHBoxLayout;
    expiresRow->addWidget(expiresLabel);
    expiresRow->addWidget(m_expires);
    expiresRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_supersede);
    layout->addLayout(expiresRow);
    layout->addWidget(m_checkArrival);
}

PostingSettings PeriodicPostingBox::settings() const {
    return PostingSettings{m_supersede->isChecked(), m_expires->value(),
                           m_checkArrival->isChecked()};
}

void PeriodicPostingBox::store() {
    SavePostingSettings(m_projectName, settings());
}
