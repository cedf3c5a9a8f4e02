#include "DataFolder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString ReadDataDirectory()
{
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    QString path = settings.value(QStringLiteral("data/path")).toString();
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/tarnwel/");
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

FolderResult EnsureDataFolders(const QString& dataDirectory)
{
    QDir data(dataDirectory);
    if (!data.exists() && !QDir().mkpath(dataDirectory))
        return {false, QStringLiteral("Cannot create the data folder %1").arg(dataDirectory)};
    const QStringList entries = data.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.toUpper() == QStringLiteral("PROJECTS"))
            return {true, {}};
    }
    if (!data.mkdir(QStringLiteral("projects")))
        return {false, QStringLiteral("Cannot create the folder %1projects").arg(dataDirectory)};
    return {true, {}};
}
