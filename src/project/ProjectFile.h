#pragma once

#include "common/Result.h"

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

// The status text after a load that found the file shorter than its fields.
inline QString IncompleteFileText(const QString& copyName) {
    return QStringLiteral("The project file was incomplete: what it lacked is empty. A copy was "
                          "kept as %1")
        .arg(copyName);
}

// Why a name cannot be a project's file name, empty when it can: the name must
// not be blank, "." or "..", hold no path separator or NUL, and be short enough
// that a numbered NAME.twp.damaged copy still fits the file system's 255 bytes.
QString projectNameProblem(const QString& name);
bool isValidProjectName(const QString& name);

// The file of the project named name in projectsFolder; empty when the name is
// no valid project name.
QString projectFilePath(const QString& projectsFolder, const QString& name);

using SaveResult = Result<>; // error: why the save failed, for the user

// Writes every field but the name to the file of project.Name (owner-only, since
// it holds the password). The new file replaces the old one only when complete:
// after a failure the previous file is left whole. progress names each step.
SaveResult SaveProject(const Project& project, const QString& projectsFolder,
                       const ProgressFn& progress);

// The outcome of a load, and what it found beyond success or failure.
struct LoadResult {
    bool ok = false;
    QString error;           // why the load failed, for the user
    bool endedEarly = false; // the file ended before all of its fields
    QString damagedCopy;     // the copy kept of a damaged or incomplete file
};

// Reads the file of project.Name into project; a missing file is created empty
// (owner-only). progress names each step. A failure leaves the partial-load state: fields read keep
// their new values, the text being read is empty, fields not reached keep their old values, and
// every list and day holds exactly as many texts as its count. A damaged file, and one that ends
// before its last field (which still loads as a success), is copied to the first free
// NAME.twp.damaged, NAME.twp.damaged.1, ...
LoadResult LoadProject(Project& project, const QString& projectsFolder, const ProgressFn& progress);

// Appends one text in the file's form: its length as a long, then its bytes.
void writeString(QByteArray& out, const QString& text);

// True when the length of the file at path can be obtained.
bool FileExists(const QString& path);
