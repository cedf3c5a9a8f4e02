#pragma once

#include <QString>
#include <QStringList>

// The rules of the two project dialogs: what the name dialog accepts and what
// the load dialog lists.

// "Ok" of the name dialog is enabled once the typed text is longer than two
// characters.
bool isNameLongEnough(const QString& typed);

// A typed character the name box swallows: "." (a name makes one file, and its
// extension is the program's).
bool isSwallowedInName(const QString& keyText);

// The project name for the typed text: lower-cased.
QString projectNameFromTyped(const QString& typed);

// Why the typed text cannot be saved as a project, empty when it can. "<no name>"
// is accepted: confirming it saves nothing.
QString refusedNameReason(const QString& typed);

// The projects of the folder: every "*.twp" file (exactly that extension) less
// its extension, in the folder's own order, without names no save could make.
QStringList listProjectNames(const QString& projectsFolder);
