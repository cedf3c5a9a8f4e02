#pragma once

#include "common/ui/KeepsEdits.h"

#include "project/Project.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Form2: picks work groups for the newsgroups box of the active day tab and adds
// new ones; the work groups go back into the project on "Exit".
class NewsgroupPicker : public QDialog, public KeepsEdits {
    Q_OBJECT
public:
    NewsgroupPicker(Project& project, QLineEdit* newsgroupsBox, QWidget* parent = nullptr);

    // Escape leaves as "Exit" does, so nothing added here is lost.
    void reject() override;
    void keepEditsAndClose() override { exitWindow(); }

private slots:
    void pasteGroup();
    void addWorkGroup();
    void exitWindow();

private:
    void showCount();

    Project& m_project;
    QLineEdit* m_target;
    QListWidget* m_list;
    QLabel* m_count;
    QLineEdit* m_name;
    QStringList m_groups; // the list's entries, in its order
};
