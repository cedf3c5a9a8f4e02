#pragma once

// Runs the event loop until the news client's running request ends.

#include "nntp/NewsClient.h"

#include <QEventLoop>
#include <QTimer>

namespace bench {

// True when the request succeeded. The time limit is a timer of this call's own,
// gone when it returns: a single-shot timer per call would live on for its whole
// limit, and thousands of them would slow every timer the client starts.
inline bool waitFor(NewsClient& client, int timeoutMs = 120000) {
    QEventLoop loop;
    bool failed = true;
    QObject::connect(&client, &NewsClient::ActionComplete, &loop, [&](bool f) {
        failed = f;
        loop.quit();
    });
    QObject::connect(&client, &NewsClient::ErrorReply, &loop, [&] { loop.quit(); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    return !failed;
}

} // namespace bench
