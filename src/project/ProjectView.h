#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the user may do after the save at exit failed.
enum class FailedExitSaveChoice {
    TryAgain,
    SaveUnderAnotherName,
    QuitWithoutSaving,
    KeepWorking, // the window stays open
};

// What the project's life is doing with the project's file.
enum class ProjectWork { None, Loading, Saving };

// The answer to "Save project before ...?" of a project that has no name yet.
enum class SaveFirstChoice { Save, Discard, Cancel };

// What the project's life needs of the main window: showing the project and the
// progress, and asking the user. A question opens and returns at once; its answer
// comes later from the event loop, exactly once: nothing (or Cancel) when it was
// cancelled, or closed because the program is being terminated.
class ProjectView {
public:
    virtual ~ProjectView() = default;

    virtual void FillDayTabs() = 0;
    virtual void selectDay(int day) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void ShowLoadProgress(const QString& text) = 0;
    virtual void ShowProjectName() = 0;
    // Writes into the project any edit that a window still holds back (a large
    // body stores its typing once the typing pauses). Called before the project
    // is compared, saved or replaced.
    virtual void storeEdits() {}
    // While a load or save runs, the windows take no input.
    virtual void setProjectWork(ProjectWork work) = 0;

    using NameAnswer = std::function<void(std::optional<QString>)>;
    // The project name dialog under caption: the typed name, lower-cased.
    virtual void AskProjectName(const QString& caption, NameAnswer answer) = 0;
    // The load project dialog: the name picked.
    virtual void chooseProject(NameAnswer answer) = 0;
    // "Save project before ...?" with Save, Discard and Cancel.
    virtual void askSaveFirst(const QString& question,
                              std::function<void(SaveFirstChoice)> answer) = 0;
    virtual void askAfterFailedExitSave(const QString& reason,
                                        std::function<void(FailedExitSaveChoice)> answer) = 0;
    // Shows why a save failed; asks nothing.
    virtual void showSaveError(const QString& reason) = 0;

    // Termination: every open window keeps what it holds as its own leaving button
    // would and closes; every question closes unanswered.
    virtual void closeDialogs() = 0;
};
