#pragma once

#include "settings/RichDocument.h"

class QTextDocument;

// Between the notepad's plain document model and the editor's QTextDocument. Only
// what the file keeps crosses: bold, italic, underline, font family and size, colour.
void showRichDocument(QTextDocument& target, const RichDocument& document);
RichDocument toRichDocument(const QTextDocument& source);
