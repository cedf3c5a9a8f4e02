#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// The best wall-clock time of a few runs of work, in seconds: the least disturbed
// by whatever else the machine does.
inline double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}
