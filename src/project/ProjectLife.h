#pragma once

#include "common/BackgroundWork.h"
#include "project/ProgramState.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/ProjectView.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Where the project's life stands, for whoever watches the program from outside.
Q_DECLARE_LOGGING_CATEGORY(lifeLog)

// The life of the one project: the start-up load, the File menu's commands, and
// the shutdown, whether a user closes the window or a signal ends the program.
//
// A state machine driven by the event loop: each request runs as a chain of steps,
// every question the view asks and every load or save continuing it from the loop
// when its answer or result comes; nothing here waits. Loads and saves run on a
// worker thread over their own copy of the project; the result is swapped in on
// this thread in one step. One request runs at a time: a command, close or
// termination that arrives while another runs waits, then runs in full. Once
// termination has begun nothing asks the user anything.
class ProjectLife : public QObject {
    Q_OBJECT
public:
    ProjectLife(Project& project, ProgramState& state, ProjectView& view,
                QObject* parent = nullptr);
    ~ProjectLife() override;

    // Loads "default" into the project (the data folder is ready); startUpFinished
    // follows. Call it from the event loop that the program runs in.
    void startUp();

    void newProject();
    void openProject();
    void saveProjectCommand(); // "Save Project"
    void saveProjectAs();
    // Exit, the close box, a logout that lets the user answer: save, asking for a
    // name when there is none, then end.
    void close();
    // A termination signal or a logout without a user: every window keeps what it
    // holds and closes, then the project is saved without asking (an unnamed
    // project, or one whose own file cannot be written, as "unsaved-..."), then the
    // life ends. A second request changes nothing.
    void terminate();

    bool isBusy() const { return m_busy; } // a load or save runs
    // No request runs or waits.
    bool isIdle() const { return !m_running && m_queue.isEmpty() && !m_terminating; }
    bool isTerminating() const { return m_terminating; }
    bool hasEnded() const { return m_phase == Phase::Ended; }
    // What the program exits with once the life has ended: 1 when termination could
    // not save the project where it belongs.
    int exitCode() const { return m_exitCode; }
    // Whether the project differs from what was last loaded or saved.
    bool hasChanges() const;

signals:
    void startUpFinished();
    void ended(); // the shutdown has run: the program may end

private:
    enum class Phase { NotStarted, Running, Ended };
    enum class Request { New, Open, Save, SaveAs, Close };
    using Then = std::function<void(bool)>;

    void request(Request request);
    void scheduleNext();
    void runNext();
    void run(Request request);
    void finish();
    void end();

    void startUpLoaded(const LoadResult& result);
    void newProjectNow();
    void openProjectNow();
    void saveCommandNow();
    void saveAsNow();
    void closeNow();
    void afterFailedExitSave(const QString& reason);
    void terminateNow();
    void endWithoutSave(const QString& reason);

    // Saves under the current name when there are changes; a project without a name
    // asks question first (Save asks for the name). then(false) stops the command.
    void saveFirst(const QString& question, const Then& then);
    // Asks for a name under caption and saves under it, then(ok); when none is given,
    // noName, or then(false) without it.
    void askNameAndSave(const QString& caption, const Then& then,
                        const std::function<void()>& noName = {});
    // Saves under name; on failure the former name comes back and, when told
    // to, the user sees why. then(ok) follows.
    void saveUnder(const QString& name, bool showFailure, const Then& then);
    void runSave(const std::function<void(const SaveResult&)>& then);
    void runLoad(const QString& name, const std::function<void(const LoadResult&)>& then);
    void startJob(ProjectWork kind);
    void endJob();
    void showLoaded(const LoadResult& result, bool selectToday, const QString& successText);
    void markUnchanged();
    QString unattendedProjectName() const;

    Project& m_project;
    ProgramState& m_state;
    ProjectView& m_view;
    Project m_saved; // what was last loaded or saved (shares its texts)
    Phase m_phase = Phase::NotStarted;
    QList<Request> m_queue;
    bool m_busy = false; // a load or save runs
    QString m_lastSaveError;
    int m_exitCode = 0;
    bool m_running = false; // a request is between its start and its end
    bool m_terminating = false;
    bool m_scheduled = false;
    // Last, so that they end first: their ends wait for what they run, which
    // reports to this object. Loads and saves, one at a time:
    BackgroundWork m_jobs{this};
    BackgroundWork m_disposal{this}; // frees a replaced project
};
