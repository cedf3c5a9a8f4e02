#pragma once

#include "posting/PostingSettings.h"

#include <QGroupBox>

class QCheckBox;
class QSpinBox;

// A project's choices for periodic posting (Supersedes, Expires, the arrival check,
// the size of Post File's parts),
// shown in the configuration window and kept in the per-user settings.
class PeriodicPostingBox : public QGroupBox {
    Q_OBJECT
public:
    PeriodicPostingBox(const QString& projectName, QWidget* parent = nullptr);

    PostingSettings settings() const;

public slots:
    void store();

private:
    QString m_projectName;
    QCheckBox* m_supersede;
    QSpinBox* m_expires;
    QCheckBox* m_checkArrival;
    QSpinBox* m_partKiB;
};
