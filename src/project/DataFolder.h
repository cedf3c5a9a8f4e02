#pragma once

#include "common/Result.h"

#include <QString>

// The data folder: the per-user setting (organization and application "TWL", group
// "data", key "path"), else the user's data location for the program. It always
// ends with a path separator.
QString readDataDirectory();

using FolderResult = Result<>;

// Creates the data folder when it is missing and the folder "projects" in it,
// spelled exactly so, both open to the user alone (a folder that exists keeps its
// mode); fails with the reason when either cannot be used.
FolderResult ensureDataFolders(const QString& dataDirectory);
