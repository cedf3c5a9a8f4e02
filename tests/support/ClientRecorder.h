#pragma once

#include "nntp/NewsClient.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

// Records what a NewsClient reports and runs one request to its end.
class ClientRecorder : public QObject {
    Q_OBJECT
public:
    explicit ClientRecorder(NewsClient& client);

    QStringList statusTexts;
    QList<QPair<int, QString>> errors;
    QList<bool> completions;
    int dataArrived = 0;

    void clear();

    // Starts the request and runs the event loop until it ends (ActionComplete or
    // ErrorReply), then a little longer to catch stray signals. False on time-out.
    bool run(const std::function<void()>& start, int timeoutMs = 20000);

    // All texts the client produced (status and error texts).
    QStringList allTexts() const;
    QString lastStatus() const { return statusTexts.value(statusTexts.size() - 1); }

private:
    NewsClient& m_client;
    bool m_ended = false;
};
