#pragma once

#include <QString>

#include <optional>

// What the user may do after the save at exit failed.
enum class FailedExitSaveChoice {
    TryAgain,
    SaveUnderAnotherName,
    QuitWithoutSaving,
    KeepWorking, // the window stays open
};

// What the project's life needs of the main window: showing the project and
// the progress, and asking the user. A question returns nothing when it was
// cancelled or closed because the program is being terminated.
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
    virtual void setBusy(bool busy) = 0;

    // The project name dialog under caption: the typed name, lower-cased.
    virtual std::optional<QString> AskProjectName(const QString& caption) = 0;
    // The load project dialog: the name picked.
    virtual std::optional<QString> chooseProject() = 0;
    virtual FailedExitSaveChoice askAfterFailedExitSave(const QString& reason) = 0;
    virtual void showSaveError(const QString& reason) = 0;

    // Termination: closes every open dialog and message box, so that their event
    // loops end and the shutdown can run from the program's own loop.
    virtual void closeDialogs() = 0;
};
