/*
 * Lets the user edit one project's posting settings, loaded when the box is built and written back
 * only by store(). The signing keys come later: the constructor starts the listing on another
 * thread, and showKeys() rebuilds the choice when it ends. Until then the stored key stands in the
 * list as it was saved, so settings() gives a usable result at any time. The list's item data, not
 * its text, is the setting, with an empty string for unsigned posts.
 */
#include "PeriodicPostingBox.h"

#include "common/ui/Ask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

PeriodicPostingBox::PeriodicPostingBox(const QString& projectName, QWidget* parent)
    : QGroupBox(tr("Periodic posting (this project, this user)"), parent)
    , m_projectName(projectName)
    , m_supersede(new QCheckBox(tr("Replace the last accepted &copy (Supersedes)"), this))
    , m_expires(new QSpinBox(this))
    , m_checkArrival(
          new QCheckBox(tr("After posting, chec&k that each accepted article arrived"), this))
    , m_signWith(new QComboBox(this))
    , m_partKiB(new QSpinBox(this))
    , m_connections(new QSpinBox(this)) {
    setObjectName(QStringLiteral("periodicPosting"));
    m_supersede->setObjectName(QStringLiteral("supersedeCheck"));
    m_expires->setObjectName(QStringLiteral("expiresDays"));
    m_checkArrival->setObjectName(QStringLiteral("arrivalCheck"));
    m_partKiB->setObjectName(QStringLiteral("partSizeKiB"));
    m_partKiB->setRange(MinPartKiB, MaxPartKiB);
    m_partKiB->setSuffix(tr(" KiB"));
    m_connections->setObjectName(QStringLiteral("connections"));
    m_connections->setRange(MinConnections, MaxConnections);
    // The ranges are set before the stored values go in, since a spin box cuts a value to its
    // range, which is 0 to 99 by default. The lowest value shows the special text: 0 days reads
    // "never".
    m_expires->setRange(0, MaxExpiresDays);
    m_expires->setSpecialValueText(tr("never"));
    m_expires->setSuffix(tr(" days"));

    const PostingSettings s = loadPostingSettings(projectName);
    m_supersede->setChecked(s.supersede);
    m_expires->setValue(s.expiresDays);
    m_checkArrival->setChecked(s.checkArrival);
    m_partKiB->setValue(s.partKiB);
    m_connections->setValue(s.connections);
    m_signingKey = s.signingKey;
    m_signWith->setObjectName(QStringLiteral("signingKey"));
    // Sized by a fixed number of characters instead of the longest item, so that a long user id
    // listed later does not widen the window.
    m_signWith->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_signWith->setMinimumContentsLength(12); // the box fits a small screen at scale 2
    m_signWith->addItem(tr("nothing: post unsigned"), QString());
    // Offered before the listing ends, so that storing early keeps the key instead of falling back
    // to unsigned.
    if (!m_signingKey.isEmpty()) {
        m_signWith->addItem(m_signingKey, m_signingKey);
        m_signWith->setCurrentIndex(1);
    }
    // Connected before the future is set, so that even a listing that ends at once is not missed.
    connect(&m_keys, &QFutureWatcher<Result<QList<SigningKey>>>::finished, this,
            [this] { showKeys(m_keys.result()); });
    m_keys.setFuture(QtConcurrent::run([] { return ArticleSigner::secretKeys(); }));

    // Two rows, not three: the configuration window must fit a small screen at scale 2.
    auto* expiresLabel = new QLabel(tr("E&xpire after:"), this);
    expiresLabel->setBuddy(m_expires);
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(m_supersede);
    firstRow->addStretch();
    firstRow->addWidget(expiresLabel);
    firstRow->addWidget(m_expires);
    auto* signLabel = new QLabel(tr("S&ign with:"), this);
    signLabel->setBuddy(m_signWith);
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(m_checkArrival);
    secondRow->addStretch();
    secondRow->addWidget(signLabel);
    secondRow->addWidget(m_signWith);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(firstRow);
    layout->addLayout(secondRow);
    auto* partLabel = new QLabel(tr("Post File parts o&f:"), this);
    partLabel->setBuddy(m_partKiB);
    auto* thirdRow = new QHBoxLayout;
    thirdRow->addWidget(partLabel);
    thirdRow->addWidget(m_partKiB);
    thirdRow->addStretch();
    auto* connectionsLabel = new QLabel(tr("Connections per &batch:"), this);
    connectionsLabel->setBuddy(m_connections);
    thirdRow->addWidget(connectionsLabel);
    thirdRow->addWidget(m_connections);
    layout->addLayout(thirdRow);
}

PeriodicPostingBox::~PeriodicPostingBox() {
    // The listing cannot be stopped halfway; the box waits for gpg's answer.
    m_keys.disconnect(this);
    // Comes after the disconnect, so that the end of the listing can no longer call showKeys() on
    // a box being destroyed.
    m_keys.waitForFinished();
}

void PeriodicPostingBox::showKeys(const Result<QList<SigningKey>>& keys) {
    // Taken from the list and not from m_signingKey, as the user may have chosen otherwise while
    // the listing ran.
    const QString chosen = m_signWith->currentData().toString();
    // Item 0, "post unsigned", stays; removing at 1 each time moves the next item into that place.
    while (m_signWith->count() > 1)
        m_signWith->removeItem(1);
    // No key chosen counts as found: item 0 stands for it, and no entry has to be added below.
    bool found = chosen.isEmpty();
    if (keys) {
        for (const SigningKey& key : keys.value) {
            m_signWith->addItem(key.userId + QStringLiteral(" (") + key.keyId + u')',
                                key.fingerprint);
            // The stored key may be a fingerprint or a key id. The item carries the fingerprint,
            // so a setting saved as a key id becomes a fingerprint the next time it is stored.
            if (!chosen.isEmpty() && (key.fingerprint == chosen || key.keyId == chosen)) {
                m_signWith->setCurrentIndex(m_signWith->count() - 1);
                found = true;
            }
        }
    } else {
        // A failed listing goes on to the step below with nothing found, so a chosen key stays
        // chosen.
        m_signWith->setToolTip(tr("The keyring's keys cannot be listed: %1").arg(keys.error));
    }
    if (!found) {
        // Kept as chosen: a key gone from the keyring makes the run say so.
        m_signWith->addItem(tr("%1 (not in the keyring)").arg(chosen), chosen);
        m_signWith->setCurrentIndex(m_signWith->count() - 1);
    }
    // Sent after a failed listing too, so whoever waits for it is not left waiting.
    emit keysListed();
}

// The values are matched by position, so their order must follow that of PostingSettings; two
// numbers exchanged would still compile.
PostingSettings PeriodicPostingBox::settings() const {
    return PostingSettings{m_supersede->isChecked(),
                           m_expires->value(),
                           m_checkArrival->isChecked(),
                           m_partKiB->value(),
                           m_signWith->currentData().toString(),
                           m_connections->value()};
}

// The warning is given the parent of this box's window as its own parent, so it does not go away
// together with that window.
void PeriodicPostingBox::store() {
    const Result<> saved = savePostingSettings(m_projectName, settings());
    if (!saved)
        tell(window()->parentWidget(), QMessageBox::Warning, window()->windowTitle(),
             tr("The periodic posting choices were not kept: %1").arg(saved.error));
}
