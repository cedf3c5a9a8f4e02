#pragma once

#include <QDialog>
#include <QStringList>

class QListView;
class SortedTextModel;

// Form15, "Search Results": the items a search found; the selected ones go to the
// work groups of the newsgroup window beneath.
class SearchResultsWindow : public QDialog {
    Q_OBJECT
public:
    SearchResultsWindow(const QStringList& results, SortedTextModel& workGroups,
                        QWidget* parent = nullptr);

    void CopyResultsToWorkGroups();

public slots:
    void reject() override; // Escape does not leave the window

private:
    SortedTextModel& m_workGroups;
    SortedTextModel* m_results = nullptr;
    QListView* m_list1 = nullptr;
};
