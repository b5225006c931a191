// Runs the event loop for tests: replies reach the tool through it.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace zevir::test {

// Long enough for a loaded machine; only a failing wait ever takes it.
inline constexpr int DefaultDeadlineMs = 30000;

// Blocks for events until `done` holds or the deadline passes; returns whether
// it holds. A short tick wakes the loop for conditions that other threads
// change without posting an event.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = DefaultDeadlineMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace zevir::test
