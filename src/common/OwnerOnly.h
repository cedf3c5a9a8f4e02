#pragma once

#include "common/Result.h"

#include <QString>

// Files and folders that name the user's groups, subjects, server and password are
// the user's alone when the program makes them. One the user already has keeps the
// mode the user gave it.

// Makes an empty file at path, readable and writable by its owner only, unless
// something is there already. Fails with the system's reason.
Result<void> createOwnerOnlyFile(const QString& path);

// Makes the folder, open to its owner only, and any missing folder above it as the
// system makes folders; nothing when it exists. Fails with the system's reason.
Result<void> createOwnerOnlyFolder(const QString& path);

// The system's text for errno (or the error given).
QString systemErrorText(int error);
QString systemErrorText();
