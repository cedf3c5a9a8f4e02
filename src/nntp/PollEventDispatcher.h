#pragma once

#include <QAbstractEventDispatcher>

#include <atomic>
#include <chrono>
#include <vector>

class QSocketNotifier;

// The event loop of the news client's thread (ClientThread), through Qt's public
// interface for event dispatchers: a poll() over the thread's few sockets, timers
// kept in a short list, and an eventfd for wake-ups from other threads.
//
// Why not the thread's default loop (GLib's): that one writes its wake-up descriptor
// for every event posted to the thread, even from the thread itself, and every time
// a socket's write watch goes on or off, which a TLS socket does around each write;
// then it polls once more to read it back. That is five system calls more for each
// command and reply, a tenth of a posting run's time on loopback. Here an event
// posted from the loop's own thread needs no wake-up at all: the loop sends its
// posted events before it decides to wait, and looks again after telling
// aboutToBlock, whose handlers may post; so only other threads write the
// descriptor. Watches are plain entries of a list.
class PollEventDispatcher final : public QAbstractEventDispatcher {
public:
    PollEventDispatcher();
    ~PollEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                       QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        int id = 0;
        std::chrono::milliseconds interval{0};
        Qt::TimerType type = Qt::CoarseTimer;
        QObject* object = nullptr;
        Clock::time_point due;
        bool firing = false; // its event is being sent, perhaps with a loop inside
    };

    Timer* findTimer(int timerId);
    // How long poll() may wait: nothing, or until the next timer is due, or forever.
    bool waitTime(bool mayWait, bool withTimers, timespec& wait) const;
    int sendDueTimers();
    int sendSocketEvents();
    void signal();
    bool takeSignal();

    int m_wakeFd = -1;
    std::atomic<bool> m_posted{false};      // an event was posted since the loop last sent them
    std::atomic<bool> m_interrupted{false}; // the running loop is to return
    std::atomic<bool> m_signalled{false};   // m_wakeFd holds a wake-up not read yet
    std::vector<QSocketNotifier*> m_notifiers;
    std::vector<QSocketNotifier*> m_ready; // activated, their events not sent yet
    std::vector<Timer> m_timers;
};
