/*
 * Turns a NewsClient's signals into lists a test can read, and drives the event loop until a
 * request ends. The lambdas connected in the constructor fill the lists; those for ErrorReply and
 * ActionComplete also set m_ended, which run polls. Since run clears the lists first, they start
 * empty for the request it starts.
 */
#include "ClientRecorder.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

ClientRecorder::ClientRecorder(NewsClient& client)
    : m_client(client) {
    connect(&client, &NewsClient::StatusText, this, [this](const QString& t) { statusTexts << t; });
    connect(&client, &NewsClient::ErrorReply, this, [this](int code, const QString& t) {
        errors.append({code, t});
        m_ended = true;
    });
    connect(&client, &NewsClient::ActionComplete, this, [this](bool failed) {
        completions << failed;
        m_ended = true;
    });
    connect(&client, &NewsClient::DataArrived, this, [this] { ++dataArrived; });
}

void ClientRecorder::clear() {
    statusTexts.clear();
    errors.clear();
    completions.clear();
    dataArrived = 0;
}

bool ClientRecorder::run(const std::function<void()>& start, int timeoutMs) {
    clear();
    // Reset before start, which may end the request at once, before any event loop runs.
    m_ended = false;
    start();
    QDeadlineTimer deadline(timeoutMs);
    while (!m_ended && !deadline.hasExpired()) {
        // The timer ends this loop after 5 ms, so the deadline is checked even when nothing
        // arrives.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!m_ended)
        return false;
    // Signals that follow the end (a second ActionComplete would be a fault).
    QDeadlineTimer settle(30);
    while (!settle.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QStringList ClientRecorder::allTexts() const {
    QStringList texts = statusTexts;
    for (const auto& e : errors)
        texts << e.second;
    return texts;
}
