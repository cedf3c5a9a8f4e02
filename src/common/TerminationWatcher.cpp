/*
 * Carries a signal from its handler to the Qt event loop through a socket pair: the handler writes
 * the signal number as one byte to one end, and a notifier on the other end has the watcher emit
 * it. The pair is shared by the whole file because a handler gets no object. Only one watcher at a
 * time can hold it; a second one stays inactive and its destructor does nothing.
 */
#include "TerminationWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler's only way out of signal context: the write end of the pipe.
int signalPipe[2] = {-1, -1};

const int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int signalNumber) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject* parent)
    : QObject(parent) {
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted carry on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : watchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationWatcher::~TerminationWatcher() {
    if (!m_notifier)
        return;
    // The default actions return before the descriptors close, so a signal arriving later does not
    // start the handler without its socket.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : watchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

QString TerminationWatcher::signalName(int signalNumber) {
    const char* abbreviation = ::sigabbrev_np(signalNumber);
    return abbreviation ? QStringLiteral("SIG") + QLatin1String(abbreviation)
                        : QString::number(signalNumber);
}

void TerminationWatcher::readSignal() {
    unsigned char byte = 0;
    // Drains all queued bytes, one emission each; the socket is non-blocking, so read() returns -1
    // once it is empty and the loop ends.
    while (::read(signalPipe[1], &byte, 1) == 1)
        emit terminationRequested(byte);
}
