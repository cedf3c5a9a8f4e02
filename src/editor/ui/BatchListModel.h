#pragma once

#include "project/Project.h"

#include <QAbstractListModel>

// The day's batch as the list shows it, read straight from the project so a batch
// of 32,767 entries is neither copied nor rebuilt when one entry changes.
class BatchListModel : public QAbstractListModel {
    Q_OBJECT
public:
    BatchListModel(Project& project, int day, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Each wraps one change of the batch so the views hear of it.
    bool addToBatch(int p, const QString& subject, const QString& newsgroups);
    void removeEntry(int row);
    void refreshEntries(int p, const QString& subject, const QString& newsgroups);
    void deleteMessage(int p); // the message and its entries, later entries renumbered
    void reload();

private:
    DaySlot& slot() const { return m_project.Days[m_day]; }

    Project& m_project;
    int m_day;
};
