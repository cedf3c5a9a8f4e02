// One character typed at the end of a subject whose message has an entry in a
// batch of 32,767 entries (the last one, so the whole batch is walked), with a
// 10 MB body in that message, against one frame at 60 Hz.
#include "editor/ui/DayTab.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

// Fills day 0 of a project in memory, shows it in a tab and sends 41 x keystrokes to the subject
// box of the last message. Each timing covers press, release and one pass of the event loop. The
// median is set against the frame only after the batch entry and the message both prove to hold
// the typed text.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    constexpr int messages = MaxLastIndex; // 32,767 messages and entries
    constexpr double frame = 0.016;
    const QString groups = QStringLiteral("alt.test,misc.test");
    const QString body = QString(1024, QLatin1Char('b'));

    Project project;
    ProgramState state;
    DaySlot& day = project.Days[0];
    day.Messages.clear();
    day.Messages.reserve(messages);
    for (int i = 0; i < messages; ++i) {
        day.Messages.append({groups, QStringLiteral("Subject %1").arg(i + 1), body});
        // Both %1 marks take the same number, so i = 0 gives 1<Subject 1>alt.test,misc.test.
        day.Batch.append(QStringLiteral("%1<Subject %1>%2").arg(i + 1).arg(groups));
    }
    const int last = messages - 1;
    QString large;
    // The last append can pass 10 MB by less than one line, which the 80 spare characters cover,
    // so the string need not reallocate.
    large.reserve(10 * 1024 * 1024 + 80);
    while (large.size() < 10 * 1024 * 1024)
        large += QStringLiteral("A pasted line of a large body, seventy-odd characters long.\r\n");
    day.Messages[last].Body = large;

    DayTab tab(project, state, 0);
    tab.fill();
    tab.show();
    tab.scrollBar()->setValue(last);
    QLineEdit* subject = tab.subjectBox();
    subject->setFocus();
    // With no selection the typed characters are appended, as the expected text below needs.
    subject->end(false);
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (int i = 0; i < 41; ++i) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(subject, &press);
        QApplication::sendEvent(subject, &release);
        QCoreApplication::processEvents(); // the list repaints the changed row
        times.push_back(clock.nsecsElapsed() / 1e9);
    }
    // The 41 must equal the rounds of the loop above: 32767<Subject 32767, then 41 x's, then > and
    // the groups.
    const QString expected = QStringLiteral("%1<Subject %1%2>%3")
                                 .arg(messages)
                                 .arg(QString(41, QLatin1Char('x')))
                                 .arg(groups);
    if (day.Batch.at(last) != expected || day.Messages[last].Subject != subject->text()) {
        std::fprintf(stderr, "bench keystroke-32k: the entry was not refreshed\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    // With 41 sorted samples, index 20 has twenty on either side, so this is the exact median.
    const double ours = times[times.size() / 2];
    std::fprintf(stderr, "keystroke: median %.3f ms, worst %.3f ms\n", ours * 1e3,
                 times.back() * 1e3);
    std::printf("bench keystroke-32k: ratio %.3f (target 1) -- ours %.6f s, peer %.3f s\n",
                ours / frame, ours, frame);
    return 0;
}
