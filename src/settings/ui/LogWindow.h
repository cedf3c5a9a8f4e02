#pragma once

#include "settings/ui/SecondaryWindow.h"

class QLineEdit;
class QListWidget;

// Form7, "Log": the action log of the data folder as a list the user may add to,
// delete from (never its first entry) or reset. "Exit" writes the list back, and
// only then is anything added or deleted stored.
class LogWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // dataDirectory ends with a path separator, as ProgramState::DataDirectory does.
    explicit LogWindow(const QString& dataDirectory, QWidget* parent = nullptr);

private:
    void load();
    void add();
    void removeSelected();
    void reset();
    void exit();

    QString m_path;
    QListWidget* m_entries;
    QLineEdit* m_entry;
};
