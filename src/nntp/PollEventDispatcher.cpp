/*
 * Each turn of the loop sends posted events, decides whether it may wait, polls the watched
 * sockets together with the wake-up eventfd, then sends socket events and due timers. Handlers may
 * add or remove watches and timers or run a nested turn, so activated notifiers wait in m_ready
 * and due timers are looked up again by id before they are used. The flags that wakeUp and
 * interrupt set are atomic; the notifier and timer lists have no lock and belong to the loop's own
 * thread.
 */
#include "PollEventDispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The zero at the end, for a type outside the three, asks poll for no events.
short pollEvents(QSocketNotifier::Type type) {
    switch (type) {
    case QSocketNotifier::Read:
        return POLLIN;
    case QSocketNotifier::Write:
        return POLLOUT;
    case QSocketNotifier::Exception:
        return POLLPRI;
    }
    return 0;
}

// A hang-up or an error wakes readers and writers, who learn of it from the socket.
bool activates(QSocketNotifier::Type type, short revents) {
    switch (type) {
    case QSocketNotifier::Read:
        return revents & (POLLIN | POLLHUP | POLLERR);
    case QSocketNotifier::Write:
        return revents & (POLLOUT | POLLHUP | POLLERR);
    case QSocketNotifier::Exception:
        return revents & POLLPRI;
    }
    return false;
}

} // namespace

// The eventfd is non-blocking, so reading it cannot stall the loop, and close-on-exec, so child
// processes started by exec do not inherit it. Without it the loop could not be woken from a wait,
// hence the fatal exit.
PollEventDispatcher::PollEventDispatcher()
    : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (m_wakeFd < 0)
        qFatal("PollEventDispatcher: no eventfd (%s)", strerror(errno));
}

PollEventDispatcher::~PollEventDispatcher() {
    ::close(m_wakeFd);
}

bool PollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    m_interrupted = false;
    emit awake();
    // The flag is cleared before the events are sent: a handler that posts another event sets it
    // again, and the turn then polls without waiting. Cleared afterwards, that event would lie
    // unsent during the wait.
    const bool posted = m_posted.exchange(false);
    QCoreApplication::sendPostedEvents();

    const bool withTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool withSockets = !(flags & QEventLoop::ExcludeSocketNotifiers);
    bool mayWait = (flags & QEventLoop::WaitForMoreEvents) && !m_posted && !m_interrupted;
    if (mayWait) {
        emit aboutToBlock();
        mayWait = !m_posted; // its handlers may have posted
    }
    // An interrupt from a posted event's handler or from aboutToBlock ends the turn here, before
    // any socket is polled or timer sent.
    if (m_interrupted)
        return false;

    std::vector<pollfd> fds;
    fds.reserve(m_notifiers.size() + 1);
    if (withSockets) {
        for (QSocketNotifier* notifier : m_notifiers)
            fds.push_back({int(notifier->socket()), pollEvents(notifier->type()), 0});
    }
    // The wake-up descriptor goes last, so that fds[i] and m_notifiers[i] belong together once it
    // is popped off. With sockets excluded it is the only entry, and the loop over the results
    // then does nothing.
    fds.push_back({m_wakeFd, POLLIN, 0});
    timespec wait{};
    const bool limited = waitTime(mayWait, withTimers, wait);
    // A null timeout waits without limit, a zero one returns at once. A signal ending the wait
    // early (EINTR) is no failure: no results are read, and the turn goes on to its timers.
    const int ready = ::ppoll(fds.data(), fds.size(), limited ? &wait : nullptr, nullptr);
    if (ready < 0 && errno != EINTR)
        qFatal("PollEventDispatcher: poll failed (%s)", strerror(errno));

    int sent = posted ? 1 : 0;
    if (ready > 0) {
        if (fds.back().revents & POLLIN)
            sent += takeSignal();
        fds.pop_back();
        // Disabling a notifier takes it out of m_notifiers through unregisterSocketNotifier, which
        // would shift the indices in the middle of the loop, so the closed ones are collected
        // first. The search in m_ready matters for nested turns: a socket whose event is still
        // unsent is reported by poll again and must not be queued twice.
        std::vector<QSocketNotifier*> closed;
        for (size_t i = 0; i < fds.size(); ++i) {
            QSocketNotifier* notifier = m_notifiers[i];
            if (fds[i].revents & POLLNVAL)
                closed.push_back(notifier);
            else if (activates(notifier->type(), fds[i].revents) &&
                     std::find(m_ready.begin(), m_ready.end(), notifier) == m_ready.end())
                m_ready.push_back(notifier);
        }
        // A descriptor closed under its watch would wake every poll from now on.
        for (QSocketNotifier* notifier : closed) {
            qWarning("PollEventDispatcher: socket %d was closed while watched",
                     int(notifier->socket()));
            notifier->setEnabled(false);
        }
    }
    sent += sendSocketEvents();
    if (withTimers)
        sent += sendDueTimers();
    return sent > 0;
}

// Sent one by one, each looked for again before: a handler may end another's watch,
// or run a loop of its own that sends some of them.
int PollEventDispatcher::sendSocketEvents() {
    int sent = 0;
    while (!m_ready.empty()) {
        QSocketNotifier* notifier = m_ready.front();
        // Taken out before the event is sent, so that a loop run by the handler does not send the
        // same activation again.
        m_ready.erase(m_ready.begin());
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        ++sent;
    }
    return sent;
}

// Returns false for a wait without limit. The caller passes wait as zero, and it stays so when
// waiting is not allowed. Timers being sent are passed over, since sendDueTimers would not send
// them either; if no others remain, only a descriptor or a signal ends the wait.
bool PollEventDispatcher::waitTime(bool mayWait, bool withTimers, timespec& wait) const {
    if (!mayWait)
        return true; // zero
    if (!withTimers || m_timers.empty())
        return false;
    const Clock::time_point now = Clock::now();
    Clock::duration next = Clock::duration::max();
    // An overdue timer counts as zero, because ppoll refuses a negative time.
    for (const Timer& timer : m_timers)
        if (!timer.firing)
            next = std::min(next, std::max(timer.due - now, Clock::duration::zero()));
    if (next == Clock::duration::max())
        return false;
    // 1,500,000,000 ns, for example, become 1 s and 500,000,000 ns; tv_nsec must stay below one
    // second.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next).count();
    wait.tv_sec = time_t(ns / 1'000'000'000);
    wait.tv_nsec = long(ns % 1'000'000'000);
    return true;
}

// Each due timer fires once a turn, however late: its next time is one interval on
// from this one, or from now when it has fallen behind.
int PollEventDispatcher::sendDueTimers() {
    const Clock::time_point now = Clock::now();
    // Ids are collected, not pointers: a handler that starts or stops a timer may move the
    // elements of m_timers.
    std::vector<int> due;
    for (const Timer& timer : m_timers)
        if (!timer.firing && timer.due <= now)
            due.push_back(timer.id);
    for (const int id : due) {
        Timer* timer = findTimer(id);
        if (!timer || timer->firing)
            continue; // stopped, or firing in a loop below this one, by an earlier timer
        // With an interval of 100 ms and a due time of 1000, a turn at 1030 sets the next to 1100.
        // A turn at 1250 finds 1100 already past and sets 1350, so missed intervals are not made
        // up for.
        timer->due += timer->interval;
        if (timer->due < now)
            timer->due = now + timer->interval;
        // Keeps a loop run by the handler from sending this timer again. The timer is looked up
        // anew afterwards, since the handler may have stopped it or moved the list.
        timer->firing = true;
        QObject* object = timer->object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        if ((timer = findTimer(id)))
            timer->firing = false;
    }
    return int(due.size());
}

PollEventDispatcher::Timer* PollEventDispatcher::findTimer(int timerId) {
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [timerId](const Timer& timer) { return timer.id == timerId; });
    return it == m_timers.end() ? nullptr : &*it;
}

void PollEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier) {
    m_notifiers.push_back(notifier);
}

// Also drops an activation not sent yet; otherwise sendSocketEvents would use a notifier that may
// be deleted by then.
void PollEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier) {
    std::erase(m_notifiers, notifier);
    std::erase(m_ready, notifier);
}

// First due one full interval from now. The timer type is kept only for registeredTimers to
// report; it does not change when the timer fires.
void PollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                        QObject* object) {
    const std::chrono::milliseconds length(interval);
    m_timers.push_back({timerId, length, timerType, object, Clock::now() + length, false});
}

bool PollEventDispatcher::unregisterTimer(int timerId) {
    return std::erase_if(m_timers, [timerId](const Timer& timer) { return timer.id == timerId; }) >
           0;
}

bool PollEventDispatcher::unregisterTimers(QObject* object) {
    return std::erase_if(m_timers,
                         [object](const Timer& timer) { return timer.object == object; }) > 0;
}

QList<QAbstractEventDispatcher::TimerInfo>
PollEventDispatcher::registeredTimers(QObject* object) const {
    QList<TimerInfo> timers;
    for (const Timer& timer : m_timers)
        if (timer.object == object)
            timers.append(TimerInfo(timer.id, int(timer.interval.count()), timer.type));
    return timers;
}

int PollEventDispatcher::remainingTime(int timerId) {
    const Timer* timer = findTimer(timerId);
    if (!timer)
        return -1;
    // Rounded up, so 0.4 ms left is reported as 1 and not as already due. An overdue timer gives
    // 0, an unknown id -1.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(timer->due - Clock::now()).count();
    return int(std::max<decltype(left)>(left, 0));
}

// From this thread nothing needs waking: it is not waiting, and it looks at m_posted
// before it does (see processEvents).
void PollEventDispatcher::wakeUp() {
    m_posted = true;
    if (QThread::currentThread() != thread())
        signal();
}

// Goes to signal() from whichever thread calls: the flag is looked at only before the poll, so a
// wait already begun has to be ended through the descriptor.
void PollEventDispatcher::interrupt() {
    m_interrupted = true;
    signal();
}

void PollEventDispatcher::signal() {
    // While a wake-up is marked as pending, further calls write nothing, so a burst of posts from
    // other threads costs one system call.
    if (m_signalled.exchange(true))
        return;
    const quint64 one = 1;
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool PollEventDispatcher::takeSignal() {
    m_signalled = false;
    quint64 count = 0;
    return ::read(m_wakeFd, &count, sizeof count) == sizeof count;
}
