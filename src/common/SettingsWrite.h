#pragma once

#include "common/Result.h"

class QSettings;

// Writes what settings hold to their file now: a choice the user made must not be
// lost without a word when the file cannot be written (a full disk, a folder or a
// read-only file in its place). The reason names the file.
Result<> writeSettingsNow(QSettings& settings);
