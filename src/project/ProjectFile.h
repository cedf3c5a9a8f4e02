#pragma once

#include "project/Project.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The binary project file: NAME.twp in the projects folder. Layout: texts are a
// 32-bit little-endian length and that many Windows-1252 bytes; words and longs
// are 16- and 32-bit little-endian two's complement.

using ProgressFn = std::function<void(const QString&)>;

QString ProjectFilePath(const QString& projectsFolder, const QString& name);

// Writes every field but the name to the file of project.Name. Reports progress
// and failure texts through status; returns false after a failure, when the
// previous file is left whole.
bool SaveProject(const Project& project, const QString& projectsFolder, const ProgressFn& status);

// Reads the file of project.Name into project (a missing file is created empty).
// Reports progress and failure texts through progress; returns false after a
// failure, leaving the partial-load state.
bool LoadProject(Project& project, const QString& projectsFolder, const ProgressFn& progress);

void WriteString(QByteArray& out, const QString& text);

// True when the length of the file at path can be obtained.
bool FileExists(const QString& path);
