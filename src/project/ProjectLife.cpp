/*
 * Runs the project's commands one after another without blocking. A command is queued as a
 * Request, and a zero-delay timer calls runNext, which hands one to its "Now" method. Control then
 * passes through callbacks given to the view, runSave or runLoad, and the chain has to end in
 * finish() or end(), since m_running holds everything else back until then. m_saved is the
 * baseline for hasChanges, renewed after a successful save, a load or a reset. Termination sets
 * m_terminating, which makes pending answers give way so that runNext can start terminateNow ahead
 * of the queue.
 */
#include "ProjectLife.h"

#include "common/ActionLog.h"
#include "common/MemoryArena.h"
#include "project/DayIndex.h"
#include "project/ProjectView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>
#include <utility>

// Off unless QT_LOGGING_RULES="tarnwell.life.info=true": lets a test that drives
// the program from outside see where its life stands.
Q_LOGGING_CATEGORY(lifeLog, "tarnwell.life", QtWarningMsg)

namespace {

const QString StartedNewText = QStringLiteral("Started a new project...");
const QString ProjectLoadedText = QStringLiteral("Project loaded...");
const QString WelcomeText = QStringLiteral("Welcome...");
const QString ReadyText = QStringLiteral("Ready");
const QString OkText = QStringLiteral("Ok...");

} // namespace

// Keeps references only, so the project, the state and the view must outlive this object.
ProjectLife::ProjectLife(Project& project, ProgramState& state, ProjectView& view, QObject* parent)
    : QObject(parent)
    , m_project(project)
    , m_state(state)
    , m_view(view) {}

// The members' ends join a load or save that runs and the freeing of a project.
ProjectLife::~ProjectLife() = default;

bool ProjectLife::hasChanges() const {
    Project current = m_project; // shares every text: cheap, and compares by identity first
    // Levels the names before comparing, so a new name alone does not count as a change; only the
    // contents do.
    current.Name = m_saved.Name;
    return !(current == m_saved);
}

// For the moments when the project in memory becomes the baseline as it stands: after a reset or a
// load. A save sets m_saved from the copy it wrote instead.
void ProjectLife::markUnchanged() {
    m_saved = m_project;
}

// ---------------------------------------------------------------- requests

void ProjectLife::newProject() {
    request(Request::New);
}

void ProjectLife::openProject() {
    request(Request::Open);
}

void ProjectLife::saveProjectCommand() {
    request(Request::Save);
}

void ProjectLife::saveProjectAs() {
    request(Request::SaveAs);
}

void ProjectLife::close() {
    request(Request::Close);
}

void ProjectLife::terminate() {
    if (m_phase == Phase::Ended || m_terminating)
        return;
    // Set before the dialogs close: their answers test this flag to tell termination from a user's
    // cancel.
    m_terminating = true;
    qCInfo(lifeLog) << "termination requested" << (isBusy() ? "while busy" : "")
                    << (m_running ? "while a request runs" : "");
    // runNext does nothing before startUp, so a scheduled shutdown would never run in this phase;
    // the life ends here directly.
    if (m_phase == Phase::NotStarted) {
        end(); // nothing was loaded, so there is nothing to keep
        return;
    }
    // Every window keeps what it holds; every open question closes unanswered, and
    // the request that asked it ends. The shutdown runs once nothing else does.
    m_view.closeDialogs();
    // If a request still runs, runNext returns at once, and the finish() of that request schedules
    // the shutdown again.
    scheduleNext();
}

void ProjectLife::request(Request request) {
    if (m_phase == Phase::Ended || m_terminating)
        return;
    // A request made before startUp stays in the queue, and the finish() of the start-up load gets
    // it going.
    m_queue.append(request);
    scheduleNext();
}

// Leaves at most one timer pending, however often it is called, and runNext starts from the event
// loop rather than inside the caller's stack.
void ProjectLife::scheduleNext() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a step inside runNext can schedule the next pass.
        m_scheduled = false;
        runNext();
    });
}

void ProjectLife::runNext() {
    if (m_phase != Phase::Running || m_running)
        return;
    // Termination goes ahead of commands still queued; end() drops them.
    if (m_terminating) {
        terminateNow();
        return;
    }
    if (!m_queue.isEmpty())
        run(m_queue.takeFirst());
}

void ProjectLife::run(Request request) {
    m_running = true;
    // Must come before the dispatch: hasChanges and the copy that runSave takes see only what is
    // already in the project.
    m_view.storeEdits();
    switch (request) {
    case Request::New:
        return newProjectNow();
    case Request::Open:
        return openProjectNow();
    case Request::Save:
        return saveCommandNow();
    case Request::SaveAs:
        return saveAsNow();
    case Request::Close:
        return closeNow();
    }
}

// Each chain that does not reach end() must come here. Otherwise m_running stays true, and neither
// a queued command nor the termination could start.
void ProjectLife::finish() {
    m_running = false;
    if (m_phase != Phase::Ended && (m_terminating || !m_queue.isEmpty()))
        scheduleNext();
}

void ProjectLife::end() {
    m_phase = Phase::Ended;
    m_running = false;
    m_queue.clear();
    qCInfo(lifeLog) << "ended";
    // Emitted last, when phase, queue and exit code are settled for whoever reacts to it.
    emit ended();
}

// ---------------------------------------------------------------- start-up

void ProjectLife::startUp() {
    m_phase = Phase::Running;
    // The start-up load bypasses the queue, so it marks itself as running to make early commands
    // wait for it.
    m_running = true;
    EmptyProject(m_project);
    m_state.ProjectLoading = true;
    runLoad(m_project.Name, [this](const LoadResult& result) { startUpLoaded(result); });
}

// Runs after a failed load as well, so startUpFinished follows either way. Requests made by its
// directly connected slots are queued, as m_running is still set, and the finish() below picks
// them up.
void ProjectLife::startUpLoaded(const LoadResult& result) {
    m_state.TodayIndex = ComputeTodayIndex();
    showLoaded(result, false, WelcomeText);
    emit startUpFinished();
    finish();
}

// ---------------------------------------------------------------- commands

void ProjectLife::newProjectNow() {
    saveFirst(tr("Save project before New Project?"), [this](bool go) {
        if (go) {
            // ProjectLoading spans the reset and the refilling of the tabs, and is cleared before
            // a day is selected.
            m_state.ProjectLoading = true;
            m_project.Name = NoProjectName;
            ResetDays(m_project);
            m_view.FillDayTabs();
            m_state.ProjectLoading = false;
            m_view.selectDay(ComputeTodayIndex());
            m_view.ShowProjectName();
            m_view.SetStatusText(StartedNewText);
            // Comes after the reset, so the fresh project counts as unchanged and the next command
            // does not ask to save it.
            markUnchanged();
        }
        finish();
    });
}

void ProjectLife::openProjectNow() {
    // The choice comes before the save, so leaving the chooser neither saves nor asks anything.
    m_view.chooseProject([this](std::optional<QString> name) {
        if (!name || m_terminating)
            return finish();
        saveFirst(tr("Save project before Open Project?"), [this, chosen = *name](bool go) {
            if (!go)
                return finish();
            // Stays set while the worker loads; showLoaded clears it. The load's callback has no
            // termination check: the result is shown, and finish() then lets the shutdown run.
            m_state.ProjectLoading = true;
            runLoad(chosen, [this](const LoadResult& result) {
                showLoaded(result, true, ProjectLoadedText);
                finish();
            });
        });
    });
}

// Expects runLoad to have swapped the project in already. It serves failed loads too, showing
// whatever fields were read.
void ProjectLife::showLoaded(const LoadResult& result, bool selectToday,
                             const QString& successText) {
    m_view.FillDayTabs();
    m_state.ProjectLoading = false;
    if (selectToday)
        m_view.selectDay(ComputeTodayIndex());
    m_view.ShowProjectName();
    // A load that lost something says so rather than reporting success.
    if (!result.ok)
        m_view.SetStatusText(LoadErrorText);
    else if (result.endedEarly)
        m_view.SetStatusText(IncompleteFileText(QFileInfo(result.damagedCopy).fileName()));
    else
        m_view.SetStatusText(successText);
    // Needed after every load, since runLoad leaves m_saved as an empty Project. A partly loaded
    // project thus becomes the baseline too.
    markUnchanged();
}

void ProjectLife::saveCommandNow() {
    const auto done = [this](bool ok) {
        if (ok) {
            m_view.SetStatusText(ReadyText);
            m_view.ShowProjectName();
            m_view.SetStatusText(OkText);
        }
        finish();
    };
    // Unlike saveFirst, the explicit command writes a named project even when nothing has changed.
    if (isProjectNamed(m_project))
        return saveUnder(m_project.Name, true, done);
    m_project.Name = NoProjectName;
    // No name given: nothing to save, and nothing failed.
    askNameAndSave(tr("Save project"), done, [done] { done(true); });
}

// Saving "alpha" as "beta" leaves the project named "beta", so later saves go there, while the
// file of "alpha" stays as last saved. If the save fails, saveUnder restores "alpha".
void ProjectLife::saveAsNow() {
    const auto done = [this](bool ok) {
        if (ok) {
            m_view.ShowProjectName();
            m_view.SetStatusText(OkText);
        }
        finish();
    };
    askNameAndSave(tr("Save project as"), done, [done] { done(true); });
}

void ProjectLife::askNameAndSave(const QString& caption, const Then& then,
                                 const std::function<void()>& noName) {
    m_view.AskProjectName(caption, [this, then, noName](std::optional<QString> name) {
        // Checked before the name, because a dialog closed by termination also answers with
        // nothing and would pass for a user who gave no name.
        if (m_terminating)
            return finish();
        if (!name || *name == NoProjectName)
            return noName ? noName() : then(false);
        saveUnder(*name, true, then);
    });
}

void ProjectLife::saveFirst(const QString& question, const Then& then) {
    if (!hasChanges())
        return then(true);
    // A named project is saved without a question. If that fails, then(false) stops the command,
    // so unsaved work is not replaced.
    if (isProjectNamed(m_project))
        return saveUnder(m_project.Name, true, then);
    m_project.Name = NoProjectName;
    m_view.askSaveFirst(question, [this, then](SaveFirstChoice choice) {
        if (m_terminating)
            return finish();
        switch (choice) {
        case SaveFirstChoice::Save:
            // Without a noName callback, leaving the name dialog gives then(false), and the
            // command stops with the project untouched.
            return askNameAndSave(tr("Save project"), then);
        case SaveFirstChoice::Discard:
            return then(true);
        case SaveFirstChoice::Cancel:
            return then(false);
        }
    });
}

void ProjectLife::saveUnder(const QString& name, bool showFailure, const Then& then) {
    const QString former = m_project.Name;
    // Set before runSave, which copies the project at once; the copy's name decides the file
    // written.
    m_project.Name = name;
    runSave([=, this](const SaveResult& result) {
        if (!result.ok) {
            // The project keeps the name it had, under which a later save can work.
            m_project.Name = former;
            m_view.ShowProjectName();
            // Once the program is ending there is nobody to tell: the shutdown
            // keeps the work its own way.
            if (showFailure && !m_terminating)
                m_view.showSaveError(result.error);
            m_view.SetStatusText(SaveErrorText);
        }
        // Skips the continuation, which might replace the project or ask a question. The request
        // ends here, and terminateNow saves once more.
        if (m_terminating)
            return finish();
        then(result.ok);
    });
}

// ---------------------------------------------------------------- shutdown

void ProjectLife::closeNow() {
    const auto done = [this](bool ok) {
        if (ok)
            return end();
        // runSave left the reason in the last failure; ask what to do now.
        afterFailedExitSave(m_lastSaveError);
    };
    // The failure is not shown by saveUnder, because afterFailedExitSave puts the reason in its
    // own question.
    if (isProjectNamed(m_project))
        return saveUnder(m_project.Name, false, done);
    m_project.Name = NoProjectName;
    if (!hasChanges())
        return end();
    m_view.askSaveFirst(tr("Save project before exiting?"), [this, done](SaveFirstChoice choice) {
        if (m_terminating)
            return finish();
        switch (choice) {
        case SaveFirstChoice::Save:
            // saved is false both when no name is given and when the save fails; saveUnder has
            // already shown the failure.
            return askNameAndSave(tr("Save project"), [this, done](bool saved) {
                if (saved)
                    return done(true);
                finish(); // the name was not given: the program stays open
            });
        case SaveFirstChoice::Discard:
            return end();
        case SaveFirstChoice::Cancel:
            return finish();
        }
    });
}

// Repeats until a save succeeds or the user quits or keeps working. If "alpha" fails and "beta" is
// tried and fails too, the name returns to "alpha" and the question reappears with the reason for
// "beta". All of it stays within the one running request.
void ProjectLife::afterFailedExitSave(const QString& reason) {
    m_view.askAfterFailedExitSave(reason, [this, reason](FailedExitSaveChoice choice) {
        if (m_terminating)
            return finish();
        const auto done = [this](bool ok) {
            if (ok)
                return end();
            afterFailedExitSave(m_lastSaveError);
        };
        switch (choice) {
        case FailedExitSaveChoice::TryAgain:
            return closeNow();
        case FailedExitSaveChoice::SaveUnderAnotherName:
            return m_view.AskProjectName(tr("Save project as"),
                                         [this, reason, done](std::optional<QString> name) {
                                             if (m_terminating)
                                                 return finish();
                                             // No new save was tried, so the earlier reason is
                                             // asked about again.
                                             if (!name || *name == NoProjectName)
                                                 return afterFailedExitSave(reason);
                                             saveUnder(*name, false, done);
                                         });
        case FailedExitSaveChoice::QuitWithoutSaving:
            return end();
        case FailedExitSaveChoice::KeepWorking:
            m_view.SetStatusText(SaveErrorText);
            return finish();
        }
    });
}

// Tries the project's own file first, then a dated name, then gives up with exit code 1. It saves
// whether or not there are changes, and asks nothing.
void ProjectLife::terminateNow() {
    m_running = true;
    // Termination does not pass through run(), so the edits held back are stored here.
    m_view.storeEdits();
    const bool unnamed = !isProjectNamed(m_project);
    if (unnamed) {
        m_project.Name = unattendedProjectName();
        m_view.ShowProjectName();
    }
    runSave([this, unnamed](const SaveResult& result) {
        if (result.ok) {
            if (unnamed)
                AppendLog(m_state.dataFile(LogFileName),
                          QStringLiteral("Unnamed project saved as ") + m_project.Name +
                              QStringLiteral(" at shutdown."));
            return end();
        }
        // An unnamed project was already saved under a dated name, so there is no second name to
        // try.
        if (unnamed)
            return endWithoutSave(result.error);
        // Its own file cannot be written: the work goes beside it under a dated name.
        const QString own = m_project.Name;
        m_project.Name = unattendedProjectName();
        // Carries the first error along: it is the one reported, even when the second save fails
        // too.
        runSave([this, own, reason = result.error](const SaveResult& kept) {
            if (!kept.ok)
                return endWithoutSave(reason);
            qWarning("Tarnwell: the project %s could not be saved at termination (%s); it was "
                     "saved as %s.",
                     qPrintable(own), qPrintable(reason), qPrintable(m_project.Name));
            AppendLog(m_state.dataFile(LogFileName),
                      QStringLiteral("Project ") + own + QStringLiteral(" saved as ") +
                          m_project.Name + QStringLiteral(" at shutdown: ") + reason);
            // The work is kept, but not in its own file, so the exit code still reports it. An
            // unnamed project saved under a dated name exits with 0.
            m_exitCode = 1;
            end();
        });
    });
}

void ProjectLife::endWithoutSave(const QString& reason) {
    qWarning("Tarnwell: the project could not be saved at termination: %s", qPrintable(reason));
    m_exitCode = 1;
    end();
}

QString ProjectLife::unattendedProjectName() const {
    // Nobody can name the project now; a dated name that clashes with no file
    // keeps the work, and the user finds it under Open Project.
    const QString base = QStringLiteral("unsaved-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    // Candidates are the base itself, then the base with "-2", "-3" and so on, until no such file
    // exists.
    for (int n = 2; QFileInfo::exists(projectFilePath(m_state.ProjectsFolder(), name)); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// ---------------------------------------------------------------- the worker

void ProjectLife::runSave(const std::function<void(const SaveResult&)>& then) {
    // The worker reads this copy while m_project stays with this thread. The same copy becomes
    // m_saved, so the baseline is exactly what was written, even if m_project has changed since.
    auto copy = std::make_shared<const Project>(m_project);
    const QString folder = m_state.ProjectsFolder();
    qCInfo(lifeLog) << "save started" << copy->Name;
    startJob(ProjectWork::Saving);
    m_jobs.run(
        [this, copy, folder] {
            return SaveProject(*copy, folder, [this](const QString& text) {
                // SaveProject reports from the worker thread; the queued call moves the view's
                // update to this object's thread.
                QMetaObject::invokeMethod(
                    this, [this, text] { m_view.SetStatusText(text); }, Qt::QueuedConnection);
            });
        },
        [this, copy, then](const SaveResult& result) {
            // Comes before then(), which may start another job, as terminateNow does; ending this
            // one afterwards would clear the busy state of the new one.
            endJob();
            qCInfo(lifeLog) << "save finished" << (result.ok ? "ok" : "failed");
            if (result.ok)
                m_saved = *copy;
            else
                m_lastSaveError = result.error;
            then(result);
        });
}

void ProjectLife::runLoad(const QString& name, const std::function<void(const LoadResult&)>& then) {
    // Fields the load does not reach keep the values they had.
    auto loaded = std::make_shared<Project>(m_project);
    // Only the copy gets the new name; m_project keeps its own until the swap.
    loaded->Name = name;
    const QString folder = m_state.ProjectsFolder();
    qCInfo(lifeLog) << "load started" << name;
    startJob(ProjectWork::Loading);
    m_jobs.run(
        [this, loaded, folder](const std::atomic<bool>& cancelled) {
            // The texts take about the file's size, and the lists a little more.
            const qint64 fileBytes = QFileInfo(projectFilePath(folder, loaded->Name)).size();
            // Asks for an eighth more than the file's size: 8000 bytes give 9000. The object is a
            // named local so that it lives until LoadProject has returned.
            const PreparedHeap prepared(fileBytes + fileBytes / 8, cancelled);
            return LoadProject(*loaded, folder, [this](const QString& text) {
                QMetaObject::invokeMethod(
                    this, [this, text] { m_view.ShowLoadProgress(text); }, Qt::QueuedConnection);
            });
        },
        [this, loaded, then](const LoadResult& result) {
            endJob();
            qCInfo(lifeLog) << "load finished" << (result.ok ? "ok" : "failed");
            // One step: the windows see the old project or the new one, never a mix.
            // Freeing a large project takes a while: a worker does it.
            m_disposal.run(
                [old = std::pair(std::exchange(m_project, std::move(*loaded)),
                                 std::exchange(m_saved, Project{}))]() mutable { old = {}; });
            // Called after the swap, which happens on failure too, so the callback finds the
            // loaded project in m_project.
            then(result);
        });
}

// Pairs with endJob around each worker run. m_busy covers just the load or save, while m_running
// also spans the questions of a request.
void ProjectLife::startJob(ProjectWork kind) {
    m_busy = true;
    m_view.setProjectWork(kind);
}

void ProjectLife::endJob() {
    m_busy = false;
    m_view.setProjectWork(ProjectWork::None);
}
