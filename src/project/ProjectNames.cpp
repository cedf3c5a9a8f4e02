/*
 * Stateless helpers for project names: typed text is lower-cased before it is judged, and files
 * found in a folder must pass the name check too.
 */
#include "ProjectNames.h"

#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QDir>

namespace {
constexpr int kShortestName = 3;
}

bool isNameLongEnough(const QString& typed) {
    return typed.size() >= kShortestName;
}

bool isSwallowedInName(const QString& keyText) {
    return keyText == QLatin1String(".");
}

QString projectNameFromTyped(const QString& typed) {
    return typed.toLower();
}

QString refusedNameReason(const QString& typed) {
    const QString name = projectNameFromTyped(typed);
    // Let through before projectNameProblem can judge it. The comparison uses the lower-cased
    // text, so "<No Name>" is accepted as well.
    if (name == NoProjectName)
        return {};
    return projectNameProblem(name);
}

QStringList listProjectNames(const QString& projectsFolder) {
    // Case-sensitive, so that every name listed is a file that loading finds.
    const QDir folder(projectsFolder, QStringLiteral("*") + ProjectFileExtension, QDir::Unsorted,
                      QDir::Files | QDir::CaseSensitive);
    QStringList names;
    for (const QString& file : folder.entryList()) {
        const QString name = file.chopped(ProjectFileExtension.size());
        // Skips files put there by other means under unusable names.
        if (isValidProjectName(name))
            names.append(name);
    }
    return names;
}
