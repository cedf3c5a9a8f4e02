#pragma once

#include <QString>
#include <QStringList>

// The few program-wide values that live beside the one Project.
struct ProgramState {
    QStringList DayNames{QStringLiteral("Monday"),    QStringLiteral("Tuesday"),
                         QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                         QStringLiteral("Friday"),    QStringLiteral("Saturday"),
                         QStringLiteral("Sunday")};
    int TodayIndex = 0;          // fixed at start-up
    bool ProjectLoading = false; // set while a project is put into the tabs
    QString DataDirectory;       // ends with a path separator

    QString ProjectsFolder() const { return DataDirectory + QStringLiteral("projects/"); }
    QString dataFile(const QString& name) const { return DataDirectory + name; }
};
