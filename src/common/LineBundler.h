#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Lines for a reader on another thread, in bundles: a line after a quiet spell goes
// out at once, and the lines that follow it go out together, at most one bundle
// per interval. Every signal that crosses to another thread wakes that thread; a
// batch of a thousand articles woke the window's thread two thousand times, and
// paid for it between the server's replies.
class LineBundler : public QObject {
    Q_OBJECT
public:
    explicit LineBundler(int intervalMs, QObject* parent = nullptr);

    void add(const QString& line);
    // Sends the held lines now: before news that must come after them.
    void flush();

signals:
    void lines(const QStringList& lines);

private:
    QStringList m_held;
    QTimer m_quiet; // runs from one bundle to the earliest time of the next
};
