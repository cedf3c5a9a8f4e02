#pragma once

#include "settings/ui/SecondaryWindow.h"

#include <QStringList>

class QLineEdit;
class QListWidget;

// Form7, "Log": the action log of the data folder as a list the user may add to,
// delete from (never its first entry) or reset. "Exit" writes the list back, and
// only then is anything added or deleted stored: applied to the file as it is
// then, so lines another program appended meanwhile stay.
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
    void showHeadingAlone(const QString& heading, bool written);

    QString m_path;
    QStringList m_base; // the file's lines as the window last read or wrote them
    QListWidget* m_entries;
    QLineEdit* m_entry;
};
