#pragma once

#include "project/Project.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

// Form3: the recent subjects, newest first; "Paste" replaces the subject box of
// the active day tab.
class SubjectPicker : public QDialog {
    Q_OBJECT
public:
    SubjectPicker(const RecentSubjects& recent, QLineEdit* subjectBox, QWidget* parent = nullptr);

private slots:
    void pasteSubject();

private:
    QLineEdit* m_target;
    QListWidget* m_list;
};
