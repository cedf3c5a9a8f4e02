#pragma once

#include "posting/Schedule.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

// "Schedule...": the days of the current project that have a batch, each with a time
// at which the system posts it by itself, and each scheduled day's last run from the
// post record. "Apply" writes the timer and its service and enables them; "Remove"
// takes them away. Where no systemd user manager runs, the window shows the crontab
// lines to copy instead.
class ScheduleWindow : public QDialog {
    Q_OBJECT
public:
    ScheduleWindow(const Project& project, const ProgramState& state, ScheduleSystem system,
                   QWidget* parent = nullptr);

    // The schedule the boxes describe.
    Schedule chosenSchedule() const;

signals:
    // Apply or Remove has ended; the status line says how.
    void changeEnded(bool ok);

private:
    static QString shownOutcome(LastRunOutcome outcome);
    void apply();
    void remove();
    void showInstalled();
    void showLastRuns(const Schedule& installed);
    void showCrontab(const Schedule& schedule);
    void endChange(const Result<void>& result, const QString& doneText);
    void setBusy(bool busy);

    const Project& m_project;
    QString m_recordPath;
    ScheduleSystem m_system;
    SystemctlCalls* m_calls;
    std::array<QCheckBox*, DayCount> m_dayChecks{};
    std::array<QTimeEdit*, DayCount> m_times{};
    std::array<QLabel*, DayCount> m_lastRuns{};
    QLabel* m_status;
    QLabel* m_crontabLabel;
    QPlainTextEdit* m_crontab;
    QPushButton* m_applyButton;
    QPushButton* m_removeButton;
    QPushButton* m_closeButton;
};
