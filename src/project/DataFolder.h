#pragma once

#include <QString>

// The data folder: the per-user setting (organization and application "TWL", group
// "data", key "path"), else the user's data location for the program. It always
// ends with a path separator.
QString ReadDataDirectory();

struct FolderResult {
    bool ok = false;
    QString error;
};

// Creates the data folder when it is missing, and "projects" in it unless an
// entry of that name (in any case) is already there.
FolderResult EnsureDataFolders(const QString& dataDirectory);
