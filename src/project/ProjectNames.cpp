#include "ProjectNames.h"

#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QDir>

namespace {
constexpr int kShortestName = 3;
}

bool IsNameLongEnough(const QString& typed) {
    return typed.size() >= kShortestName;
}

bool IsSwallowedInName(const QString& keyText) {
    return keyText == QLatin1String(".");
}

QString ProjectNameFromTyped(const QString& typed) {
    return typed.toLower();
}

QString RefusedNameReason(const QString& typed) {
    const QString name = ProjectNameFromTyped(typed);
    if (name == NoProjectName)
        return {};
    return ProjectNameProblem(name);
}

QStringList ListProjectNames(const QString& projectsFolder) {
    // Case-sensitive, so that every name listed is a file that loading finds.
    const QDir folder(projectsFolder, QStringLiteral("*") + ProjectFileExtension, QDir::Unsorted,
                      QDir::Files | QDir::CaseSensitive);
    QStringList names;
    for (const QString& file : folder.entryList()) {
        const QString name = file.chopped(ProjectFileExtension.size());
        if (IsValidProjectName(name))
            names.append(name);
    }
    return names;
}
