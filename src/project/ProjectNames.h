#pragma once

#include <QString>
#include <QStringList>

// The rules of the two project dialogs: what the name dialog accepts and what
// the load dialog lists.

// "Ok" of the name dialog is enabled once the typed text is longer than two
// characters.
bool IsNameLongEnough(const QString& typed);

// A typed character the name box swallows: "." (a name makes one file, and its
// extension is the program's).
bool IsSwallowedInName(const QString& keyText);

// The project name for the typed text: lower-cased.
QString ProjectNameFromTyped(const QString& typed);

// Why the typed text cannot be saved as a project, empty when it can. "<no name>"
// is accepted: confirming it saves nothing.
QString RefusedNameReason(const QString& typed);

// The projects of the folder: every "*.twp" file (exactly that extension) less
// its extension, in the folder's own order, without names no save could make.
QStringList ListProjectNames(const QString& projectsFolder);
