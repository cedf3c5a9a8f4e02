#include "PeriodicPostingBox.h"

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
          QStringLiteral("After posting, chec&k that each accepted article arrived"), this))
    , m_partKiB(new QSpinBox(this)) {
    setObjectName(QStringLiteral("periodicPosting"));
    m_supersede->setObjectName(QStringLiteral("supersedeCheck"));
    m_expires->setObjectName(QStringLiteral("expiresDays"));
    m_checkArrival->setObjectName(QStringLiteral("arrivalCheck"));
    m_partKiB->setObjectName(QStringLiteral("partSizeKiB"));
    m_partKiB->setRange(MinPartKiB, MaxPartKiB);
    m_partKiB->setSuffix(QStringLiteral(" KiB"));
    m_expires->setRange(0, MaxExpiresDays);
    m_expires->setSpecialValueText(QStringLiteral("never"));
    m_expires->setSuffix(QStringLiteral(" days"));

    const PostingSettings s = loadPostingSettings(projectName);
    m_supersede->setChecked(s.supersede);
    m_expires->setValue(s.expiresDays);
    m_checkArrival->setChecked(s.checkArrival);
    m_partKiB->setValue(s.partKiB);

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
    auto* partLabel = new QLabel(QStringLiteral("Post File parts o&f:"), this);
    partLabel->setBuddy(m_partKiB);
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(m_checkArrival);
    secondRow->addStretch();
    secondRow->addWidget(partLabel);
    secondRow->addWidget(m_partKiB);
    layout->addLayout(secondRow);
}

PostingSettings PeriodicPostingBox::settings() const {
    return PostingSettings{m_supersede->isChecked(), m_expires->value(),
                           m_checkArrival->isChecked(), m_partKiB->value()};
}

void PeriodicPostingBox::store() {
    savePostingSettings(m_projectName, settings());
}
