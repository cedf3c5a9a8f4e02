#pragma once

#include "posting/PostingSettings.h"

#include "common/Result.h"
#include "nntp/ArticleSigner.h"

#include <QFutureWatcher>
#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QSpinBox;

// A project's choices for periodic posting (Supersedes, Expires, the arrival check, the
// key that signs its articles, the size of Post File's parts), shown in the
// configuration window and kept in the per-user settings. The keyring's secret keys
// are read in the background (gpg may take a while): until they are there, the choice
// shows the key already chosen.
class PeriodicPostingBox : public QGroupBox {
    Q_OBJECT
public:
    PeriodicPostingBox(const QString& projectName, QWidget* parent = nullptr);
    ~PeriodicPostingBox() override;

    PostingSettings settings() const;

public slots:
    void store();

signals:
    // The keyring's keys are in the choice (or the reason they could not be read).
    void keysListed();

private:
    void showKeys(const Result<QList<SigningKey>>& keys);

    QString m_projectName;
    QString m_signingKey; // as the settings had it
    QFutureWatcher<Result<QList<SigningKey>>> m_keys;
    QCheckBox* m_supersede;
    QSpinBox* m_expires;
    QCheckBox* m_checkArrival;
    QComboBox* m_signWith;
    QSpinBox* m_partKiB;
    QSpinBox* m_connections;
};
