#pragma once

#include "settings/ui/SecondaryWindow.h"

class QAction;
class QHBoxLayout;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;

// Form11, "Note Pad": the notes of the data folder's "notepad.txt", kept as RTF.
// "Exit" saves on every use; when the file cannot be written the window says why
// and stays open, so nothing typed is lost.
class NotepadWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // dataDirectory ends with a path separator, as ProgramState::DataDirectory does.
    explicit NotepadWindow(const QString& dataDirectory, QWidget* parent = nullptr);

private:
    QHBoxLayout* makeTools(); // bold, italic, underline and the font size
    void connectFormatting();
    QAction* formatAction(const QString& name, const QString& text, const QKeySequence& keys);
    void applyFormat(const QTextCharFormat& format);
    void showFormat(const QTextCharFormat& format);
    void exit();

    QString m_path;
    QTextEdit* m_editor;
    QAction* m_bold;
    QAction* m_italic;
    QAction* m_underline;
    QSpinBox* m_size;
};
