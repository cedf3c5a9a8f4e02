#pragma once

#include <QString>

class QWidget;

// What the project commands need of the main window.
class ProjectView {
public:
    virtual ~ProjectView() = default;

    virtual void FillDayTabs() = 0;
    virtual void SelectDay(int day) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void ShowLoadProgress(const QString& text) = 0;
    virtual void ShowProjectName() = 0;
    virtual QWidget* dialogParent() = 0;
};
