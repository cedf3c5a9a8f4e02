#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class SortedTextModel;

// Form9, "Search Newsgroups": finds master list items by a piece of their text and
// shows them in the results window, from which they go to the work groups.
class SearchWindow : public QDialog {
    Q_OBJECT
public:
    SearchWindow(const SortedTextModel& master, SortedTextModel& workGroups,
                 QWidget* parent = nullptr);

    void SearchMasterList();
    const QStringList& SearchResults() const { return m_results; }

public slots:
    void reject() override; // Escape does not leave the window

private:
    const SortedTextModel& m_master;
    SortedTextModel& m_workGroups;
    QStringList m_results;
    QLineEdit* m_text1 = nullptr;
};
