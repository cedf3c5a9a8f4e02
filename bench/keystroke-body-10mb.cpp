// One character typed at the end of a message body of 10 MB, against one frame at
// 60 Hz. The keystroke, the body's change handling and the repaint are timed;
// afterwards the project must hold every character typed once the tab stores its
// pending edit, as saving and posting have it do.
#include "editor/ui/DayTab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    constexpr double frame = 0.016;
    constexpr int keys = 41;

    Project project;
    ProgramState state;
    QString large;
    large.reserve(10 * 1024 * 1024 + 80);
    while (large.size() < 10 * 1024 * 1024)
        large += QStringLiteral("A pasted line of a large body, seventy-odd characters long.\r\n");
    project.Days[0].Messages = {Message{QStringLiteral("alt.test"), QStringLiteral("Big"), large}};

    DayTab tab(project, state, 0);
    tab.fill();
    tab.resize(800, 600);
    tab.show();
    QPlainTextEdit* body = tab.bodyBox();
    body->setFocus();
    body->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(body, &press);
        QApplication::sendEvent(body, &release);
        QCoreApplication::processEvents(); // the box repaints the changed line
        times.push_back(clock.nsecsElapsed() / 1e9);
    }
    tab.storePendingBody();
    if (project.Days[0].Messages[0].Body != large + QString(keys, QLatin1Char('x'))) {
        std::fprintf(stderr, "bench keystroke-body-10mb: the typing did not reach the project\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double ours = times[times.size() / 2];
    std::fprintf(stderr, "keystroke: median %.3f ms, worst %.3f ms\n", ours * 1e3,
                 times.back() * 1e3);
    std::printf("bench keystroke-body-10mb: ratio %.3f (target 1) -- ours %.6f s, peer %.3f s\n",
                ours / frame, ours, frame);
    return 0;
}
