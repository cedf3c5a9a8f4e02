/*
 * Works out where the data folder is and prepares it on disk. The path from readDataDirectory()
 * ends in "/", and ensureDataFolders() relies on that when it appends "projects" directly.
 * Preparation stops at the first failure and returns a reason that names the path.
 */
#include "DataFolder.h"

#include "common/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString readDataDirectory() {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    QString path = settings.value(QStringLiteral("data/path")).toString();
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/tarnwel/");
    // A stored "/srv/twl" becomes "/srv/twl/"; a path that already ends in a slash stays as it is.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

FolderResult ensureDataFolders(const QString& dataDirectory) {
    if (const Result<void> made = createOwnerOnlyFolder(dataDirectory); !made)
        return {
            false,
            QStringLiteral("Cannot create the data folder %1: %2").arg(dataDirectory, made.error)};
    // Exactly "projects": on a file system that tells case apart, a "Projects"
    // beside it is another folder, and the project files are looked for here.
    const QString projects = dataDirectory + QStringLiteral("projects");
    const QFileInfo info(projects);
    // A missing folder passes this test and is made below.
    if (info.exists() && !info.isDir())
        return {false, QStringLiteral("%1 is a file, not a folder").arg(projects)};
    if (const Result<void> made = createOwnerOnlyFolder(projects); !made)
        return {false, QStringLiteral("Cannot create the folder %1: %2").arg(projects, made.error)};
    // A folder that already existed keeps its mode, so it can still be closed to writing here.
    if (!QFileInfo(projects).isWritable())
        return {false, QStringLiteral("The folder %1 cannot be written").arg(projects)};
    return {true, {}};
}
