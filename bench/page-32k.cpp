// One step of the scroll bar on a day of 32,767 messages with 1 KB bodies (the
// subject left is remembered, the three boxes and the label filled), against one
// frame at 60 Hz.
#include "editor/ui/DayTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    constexpr int messages = MaxLastIndex;
    constexpr double frame = 0.016;
    const QString groups = QStringLiteral("alt.test,misc.test");
    QString body;
    while (body.size() < 1024)
        body += QStringLiteral("The quick brown fox jumps over the lazy dog.\r\n");

    Project project;
    ProgramState state;
    DaySlot& day = project.Days[0];
    day.Messages.clear();
    day.Messages.reserve(messages);
    for (int i = 0; i < messages; ++i) {
        day.Messages.append({groups, QStringLiteral("Subject %1").arg(i + 1), body});
        day.Batch.append(QStringLiteral("%1<Subject %1>%2").arg(i + 1).arg(groups));
    }
    // The recent subjects full, so every step compares against all 50 slots.
    for (int i = 0; i < RecentSubjectSlots; ++i)
        project.RecentSubjects[i] = QStringLiteral("Recent %1").arg(i);

    DayTab tab(project, state, 0);
    tab.fill();
    tab.show();
    tab.updateButtons();
    tab.scrollBar()->setValue(messages / 2);
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (int i = 0; i < 101; ++i) {
        QElapsedTimer clock;
        clock.start();
        tab.scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents(); // the boxes and label repaint
        times.push_back(clock.nsecsElapsed() / 1e9);
    }
    if (tab.position() != messages / 2 + 101 ||
        tab.subjectBox()->text() != QStringLiteral("Subject %1").arg(messages / 2 + 102)) {
        std::fprintf(stderr, "bench page-32k: the step did not show the next message\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double ours = times[times.size() / 2];
    std::fprintf(stderr, "page: median %.3f ms, worst %.3f ms\n", ours * 1e3, times.back() * 1e3);
    std::printf("bench page-32k: ratio %.3f (target 1) -- ours %.6f s, peer %.3f s\n", ours / frame,
                ours, frame);
    return 0;
}
