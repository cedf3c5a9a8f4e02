#pragma once

#include "common/SafeFile.h"
#include "settings/RichDocument.h"

#include <QString>

// "notepad.txt" in the data folder: the notepad as one RTF document.
inline const QString NotepadFileName = QStringLiteral("notepad.txt");

// A missing or unreadable file gives an empty document; a file that is not RTF
// gives its text as plain paragraphs (UTF-8 when it is valid UTF-8, else Windows-1252).
RichDocument loadNotepad(const QString& path);

// Replaces the file whole; on failure the previous file stays as it was.
SafeWriteResult saveNotepad(const QString& path, const RichDocument& document);
