/*
 * Carries out new, open, save and save-at-exit on one shared project. A command first settles the
 * project's name or content, then touches the file where needed, and the menu commands end by
 * refreshing the view's name and status text. NoProjectName marks a project without a name, and
 * the saving paths test for it before they write.
 */
#include "ProjectCommands.h"

#include "project/DayIndex.h"
#include "project/ui/LoadProjectDialog.h"
#include "project/ProgramState.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ui/ProjectNameDialog.h"
#include "project/ProjectView.h"

#include <QCoreApplication>

ProjectCommands::ProjectCommands(Project& project, ProgramState& state, ProjectView& view)
    : m_project(project)
    , m_state(state)
    , m_view(view) {}

bool ProjectCommands::saveUnderCurrentName() {
    return SaveProject(m_project, m_state.ProjectsFolder(),
                       [this](const QString& text) { m_view.SetStatusText(text); });
}

void ProjectCommands::NewProject() {
    // The flag is up while the days are reset and pending events are processed, so handlers run by
    // processEvents() can tell that the project is being replaced. It is lowered before the view
    // is filled.
    m_state.ProjectLoading = true;
    m_project.Name = NoProjectName;
    ResetDays(m_project);
    QCoreApplication::processEvents();
    m_state.ProjectLoading = false;
    m_view.FillDayTabs();
    m_view.SelectDay(ComputeTodayIndex());
    m_view.ShowProjectName();
    m_view.SetStatusText(QStringLiteral("Started a new project..."));
}

void ProjectCommands::OpenProject() {
    // A cancelled choice returns before the file is read or the view is touched.
    if (!ChooseProject(m_view.dialogParent(), m_project, m_state.ProjectsFolder()))
        return;
    LoadProject(m_project, m_state.ProjectsFolder(),
                [this](const QString& text) { m_view.ShowLoadProgress(text); });
    m_view.FillDayTabs();
    m_view.SelectDay(ComputeTodayIndex());
    m_view.ShowProjectName();
    m_view.SetStatusText(QStringLiteral("Project loaded..."));
}

void ProjectCommands::SaveProjectCommand() {
    if (IsProjectNamed(m_project)) {
        saveUnderCurrentName();
    } else {
        // The name is set to NoProjectName before asking, so the comparison after the dialog shows
        // whether a new name was given.
        m_project.Name = NoProjectName;
        AskProjectName(m_view.dialogParent(), m_project, QStringLiteral("Save project"));
        if (m_project.Name != NoProjectName)
            saveUnderCurrentName();
    }
    m_view.SetStatusText(QStringLiteral("Ready"));
    m_view.ShowProjectName();
    m_view.SetStatusText(QStringLiteral("Ok..."));
}

void ProjectCommands::SaveProjectAs() {
    // The old name is kept while asking, so the dialog's result must be tested too: after a
    // cancel, a project already named would pass the name test by itself.
    if (AskProjectName(m_view.dialogParent(), m_project, QStringLiteral("Save project as")) &&
        m_project.Name != NoProjectName)
        saveUnderCurrentName();
    m_view.ShowProjectName();
    m_view.SetStatusText(QStringLiteral("Ok..."));
}

bool ProjectCommands::SaveOnExit() {
    if (IsProjectNamed(m_project))
        return saveUnderCurrentName();
    m_project.Name = NoProjectName;
    if (AskProjectName(m_view.dialogParent(), m_project,
                       QStringLiteral("Save project before exiting?")) &&
        m_project.Name != NoProjectName)
        return saveUnderCurrentName();
    // Reached when the question gave no usable name; nothing has been written.
    return false;
}
