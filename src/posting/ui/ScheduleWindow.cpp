/*
 * Shows on which weekdays a project's batch is posted and at what time, and installs or removes
 * that schedule. The constructor builds one row per day, then showInstalled() fills the rows from
 * what the system has. apply() writes the units and enables them through m_calls; remove()
 * disables the timer, deletes the files and reloads. Changes made this way finish in endChange(),
 * which on success reads the installed schedule again, so the rows show what is really there.
 * Without a systemd user manager, apply() offers crontab lines to copy instead.
 */
#include "ScheduleWindow.h"

#include "common/ui/DayNameText.h"

#include "common/ui/WindowFrame.h"
#include "posting/PostRecord.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The day names with a mnemonic each: no two share a letter.
const char* const DayCaptions[DayCount] = {QT_TRANSLATE_NOOP("ScheduleWindow", "&Monday"),
                                           QT_TRANSLATE_NOOP("ScheduleWindow", "&Tuesday"),
                                           QT_TRANSLATE_NOOP("ScheduleWindow", "&Wednesday"),
                                           QT_TRANSLATE_NOOP("ScheduleWindow", "T&hursday"),
                                           QT_TRANSLATE_NOOP("ScheduleWindow", "&Friday"),
                                           QT_TRANSLATE_NOOP("ScheduleWindow", "&Saturday"),
                                           QT_TRANSLATE_NOOP("ScheduleWindow", "S&unday")};
// The time a row starts with; showInstalled() replaces it for the days that are installed.
const QTime DefaultTime(9, 0);

} // namespace

// The system parameter has been moved from once m_system is set, so m_calls takes systemctl from
// the member, which must therefore be declared before m_calls. An empty data directory leaves
// m_recordPath empty, and the last runs are then not looked up.
ScheduleWindow::ScheduleWindow(const Project& project, const ProgramState& state,
                               ScheduleSystem system, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_recordPath(state.DataDirectory.isEmpty() ? QString()
                                                 : PostRecord::pathIn(state.DataDirectory))
    , m_system(std::move(system))
    , m_calls(new SystemctlCalls(m_system.systemctl, this)) {
    setObjectName(QStringLiteral("scheduleWindow"));
    setWindowTitle(tr("Schedule"));
    makeSecondaryWindow(this);

    auto* intro = new QLabel(tr("The days of project %1 that have a batch. The system "
                                "posts each chosen day's batch at its time, even "
                                "while Tarnwell is closed; a run missed while the "
                                "computer was off follows at its next start.")
                                 .arg(project.Name),
                             this);
    intro->setWordWrap(true);

    auto* days = new QGridLayout;
    for (int day = 0; day < DayCount; ++day) {
        const bool hasBatch = !project.Days[day].Batch.isEmpty();
        m_dayChecks[day] = new QCheckBox(tr(DayCaptions[day]), this);
        m_dayChecks[day]->setObjectName(QStringLiteral("scheduleDay%1").arg(day));
        // A day without a batch has nothing to post, so the user cannot tick it.
        m_dayChecks[day]->setEnabled(hasBatch);
        m_times[day] = new QTimeEdit(DefaultTime, this);
        m_times[day]->setObjectName(QStringLiteral("scheduleTime%1").arg(day));
        m_times[day]->setDisplayFormat(QStringLiteral("HH:mm"));
        m_times[day]->setAccessibleName(tr("Time on %1").arg(DayNameText(day)));
        m_times[day]->setEnabled(false);
        m_lastRuns[day] = new QLabel(hasBatch ? QString() : tr("(no batch)"), this);
        m_lastRuns[day]->setObjectName(QStringLiteral("lastRun%1").arg(day));
        // The time follows its tick, including ticks set by code in showInstalled() and
        // endChange(). Both start off, so they agree before the first toggle.
        connect(m_dayChecks[day], &QCheckBox::toggled, m_times[day], &QWidget::setEnabled);
        days->addWidget(m_dayChecks[day], day, 0);
        days->addWidget(m_times[day], day, 1);
        days->addWidget(m_lastRuns[day], day, 2);
    }
    days->setColumnStretch(2, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("scheduleStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_crontab = new QPlainTextEdit(this);
    m_crontab->setObjectName(QStringLiteral("crontabText"));
    m_crontab->setReadOnly(true);
    m_crontab->setLineWrapMode(QPlainTextEdit::NoWrap);
    // At most five lines high; a longer text scrolls instead of stretching the window.
    m_crontab->setMaximumHeight(m_crontab->fontMetrics().lineSpacing() * 5);
    m_crontabLabel = new QLabel(tr("No systemd user manager runs here. To post on "
                                   "schedule, add these &lines with crontab -e:"),
                                this);
    m_crontabLabel->setWordWrap(true);
    m_crontabLabel->setBuddy(m_crontab);
    m_crontab->setAccessibleName(tr("Lines for crontab -e"));

    m_applyButton = namedButton(tr("&Apply"), QStringLiteral("applyButton"), this);
    m_removeButton = namedButton(tr("&Remove"), QStringLiteral("removeButton"), this);
    m_closeButton = namedButton(tr("&Close"), QStringLiteral("closeButton"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(days);
    layout->addWidget(m_status);
    layout->addWidget(m_crontabLabel);
    layout->addWidget(m_crontab);
    layout->addLayout(buttons);

    connect(m_applyButton, &QPushButton::clicked, this, &ScheduleWindow::apply);
    connect(m_removeButton, &QPushButton::clicked, this, &ScheduleWindow::remove);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    leaveOnEscape(*this, m_closeButton);
    fitOnFirstShow(*this);

    // Comes last because it sets the ticks, the Remove button and the crontab view, which must all
    // exist by now.
    showInstalled();
}

// A box can be ticked and yet disabled: showInstalled() ticks an installed day even if its batch
// has since been emptied. Such a day is left out here, so the next Apply drops it from the
// schedule.
Schedule ScheduleWindow::chosenSchedule() const {
    Schedule schedule{m_project.Name, {}};
    for (int day = 0; day < DayCount; ++day) {
        if (m_dayChecks[day]->isEnabled() && m_dayChecks[day]->isChecked())
            schedule.days.append({day, m_times[day]->time()});
    }
    return schedule;
}

// Sets ticks but clears none, so the boxes must be unticked beforehand: they are new in the
// constructor, and endChange() clears them.
void ScheduleWindow::showInstalled() {
    const Schedule installed = readInstalledSchedule(m_system, m_project.Name);
    for (const ScheduledDay& scheduled : installed.days) {
        m_dayChecks[scheduled.day]->setChecked(true);
        m_times[scheduled.day]->setTime(scheduled.time);
    }
    m_removeButton->setEnabled(!installed.days.isEmpty());
    showLastRuns(installed);
    const bool cron = !m_system.hasUserManager();
    m_crontabLabel->setVisible(cron);
    m_crontab->setVisible(cron);
    if (cron)
        showCrontab(installed.days.isEmpty() ? chosenSchedule() : installed);
}

// The window's words for a run's outcome; --schedule-status prints the English.
QString ScheduleWindow::shownOutcome(LastRunOutcome outcome) {
    switch (outcome) {
    case LastRunOutcome::Accepted:
        return tr("accepted");
    case LastRunOutcome::Refused:
        return tr("refused");
    case LastRunOutcome::Unknown:
        return tr("unknown");
    // Leaves the switch for the return at the end. With no default case, the compiler can warn
    // when an outcome is added and not handled here.
    case LastRunOutcome::Never:
        break;
    }
    return tr("never run");
}

// Fills in the rows of the installed days; the other rows keep their text. With no record file, or
// one that does not open, every label stays as it is.
void ScheduleWindow::showLastRuns(const Schedule& installed) {
    if (m_recordPath.isEmpty() || !QFileInfo::exists(m_recordPath))
        return;
    PostRecord record(m_recordPath);
    if (!record.opened())
        return;
    for (const DayRunStatus& day : scheduleStatus(installed, record)) {
        QString text = day.lastRun
                           ? tr("Last run %1: %2")
                                 .arg(day.lastRun->toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                      shownOutcome(day.outcome))
                           : tr("Never run");
        // Added to either text, so a day that has not run yet can read "Never run — overdue since"
        // and the time it was due.
        if (day.overdue)
            text += tr(" — overdue since %1")
                        .arg(day.lastDue.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        m_lastRuns[day.scheduled.day]->setText(text);
        // Keeps the flag readable on the label itself, apart from the translated text.
        m_lastRuns[day.scheduled.day]->setProperty("overdue", day.overdue);
    }
}

void ScheduleWindow::showCrontab(const Schedule& schedule) {
    m_crontab->setPlainText(scheduleCrontabLines(schedule, m_system.postProgram).join(u'\n'));
}

// With no day chosen, applying means removing. Without a user manager nothing is installed: the
// lines are shown for copying, and changeEnded(true) says just that. Otherwise the unit files are
// written first, and a failure there ends the change before systemctl is called.
void ScheduleWindow::apply() {
    const Schedule schedule = chosenSchedule();
    if (schedule.days.isEmpty())
        return remove();
    if (!m_system.hasUserManager()) {
        showCrontab(schedule);
        m_status->setText(tr("Copy the lines below into your crontab."));
        emit changeEnded(true);
        return;
    }
    const Result<void> written = writeScheduleUnits(m_system, schedule);
    if (!written)
        return endChange(written, {});
    // The calls answer later, so the buttons stay locked until endChange() and no second change
    // can be started from them meanwhile.
    setBusy(true);
    m_calls->run(enableScheduleCalls(schedule.project), [this](const Result<void>& result) {
        endChange(result, tr("The schedule is set."));
    });
}

void ScheduleWindow::remove() {
    const QString project = m_project.Name;
    // Runs at once or after the disabling call has answered, when remove() has long returned;
    // hence the copy of the project's name.
    const auto removeFiles = [this, project] {
        const Result<void> removed = removeScheduleUnits(m_system, project);
        // Ends here if the files could not be removed, or if there is no manager to tell.
        // Otherwise systemd has to reload, or it would go on knowing the deleted units.
        if (!removed || !m_system.hasUserManager())
            return endChange(removed, tr("The schedule is removed."));
        m_calls->run({reloadScheduleCall()}, [this](const Result<void>& result) {
            endChange(result, tr("The schedule is removed."));
        });
    };
    if (!m_system.hasUserManager())
        return removeFiles();
    setBusy(true);
    // The timer stops before its files go; one that was never enabled is no failure.
    m_calls->run({disableScheduleCall(project)},
                 [removeFiles](const Result<void>&) { removeFiles(); });
}

// On failure the user's ticks stay, so the same choice can be tried again. The text for success is
// ignored then, which is why apply() can pass an empty one.
void ScheduleWindow::endChange(const Result<void>& result, const QString& doneText) {
    setBusy(false);
    m_status->setText(result ? doneText : result.error);
    if (result) {
        // After a removal nothing is ticked again; after setting Monday and Wednesday, those two
        // come back from the installed schedule. Unticking also disables the times.
        for (QCheckBox* check : m_dayChecks)
            check->setChecked(false);
        // Has to follow setBusy(false), which enables all three buttons: this turns Remove off
        // again when nothing is installed.
        showInstalled();
    }
    // Sent last, so a listener finds the buttons, status and rows already up to date.
    emit changeEnded(result.ok);
}

// Close is locked too, since the callbacks of the calls under way still use this window.
void ScheduleWindow::setBusy(bool busy) {
    for (QPushButton* button : {m_applyButton, m_removeButton, m_closeButton})
        button->setEnabled(!busy);
}
