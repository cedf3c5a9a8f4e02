#pragma once

#include "project/Project.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The binary project file: NAME.twp in the projects folder. Layout: texts are a
// 32-bit little-endian length and that many Windows-1252 bytes; words and longs
// are 16- and 32-bit little-endian two's complement.

using ProgressFn = std::function<void(const QString&)>;

inline const QString ProjectFileExtension = QStringLiteral(".twp");
// A file that failed to load is copied beside itself under this suffix, so the
// next save over it does not lose what could not be read.
inline const QString DamagedFileSuffix = QStringLiteral(".damaged");

// The texts that saving and loading report.
inline const QString SaveErrorText =
    QStringLiteral("Error during config save! Closing all files...");
inline const QString LoadErrorText = QStringLiteral("Error during config load!! Closing files...");

// A name that makes one file inside the projects folder: not empty, not "." or
// "..", no path separator or NUL, and short enough that NAME.twp.damaged still
// fits the file system's 255-byte limit.
bool IsValidProjectName(const QString& name);

// The file of the project named name in projectsFolder; empty when the name is
// no valid project name.
QString ProjectFilePath(const QString& projectsFolder, const QString& name);

// Writes every field but the name to the file of project.Name (owner-only, since
// it holds the password). The new file replaces the old one only when complete.
// Reports progress and failure texts through status; returns false after a
// failure, when the previous file is left whole.
bool SaveProject(const Project& project, const QString& projectsFolder, const ProgressFn& status);

// Reads the file of project.Name into project; a missing file is created empty
// (owner-only). Reports progress and failure texts through progress; returns false
// after a failure, leaving the partial-load state: fields read keep their new
// values, the text being read is empty, fields not reached keep their old values,
// and every list and day holds exactly as many texts as its count. The damaged
// file is copied to NAME.twp.damaged at that moment.
bool LoadProject(Project& project, const QString& projectsFolder, const ProgressFn& progress);

// Appends one text in the file's form: its length as a long, then its bytes.
void WriteString(QByteArray& out, const QString& text);

// True when the length of the file at path can be obtained.
bool FileExists(const QString& path);
