/*
 * Tests the project's name and resets its contents.
 */
#include "Project.h"

bool isProjectNamed(const Project& project) {
    return !project.Name.isEmpty() && project.Name != NoProjectName;
}

void EmptyProject(Project& project) {
    project = Project{};
}

void ResetDays(Project& project) {
    // Each fresh DaySlot starts with its one empty message.
    project.Days = {};
}
