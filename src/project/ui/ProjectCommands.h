#pragma once

#include <QString>

struct Project;
struct ProgramState;
class ProjectView;

// The File menu's project commands over the one project, and the save at exit.
class ProjectCommands {
public:
    ProjectCommands(Project& project, ProgramState& state, ProjectView& view);

    void NewProject();
    void OpenProject();
    void SaveProjectCommand(); // "Save Project"
    void SaveProjectAs();

    // Shutdown's saving: a named project is saved without a question, an unnamed
    // one after asking under "Save project before exiting?". Returns true when
    // the project was written to its file.
    bool SaveOnExit();

private:
    bool saveUnderCurrentName();

    Project& m_project;
    ProgramState& m_state;
    ProjectView& m_view;
};
