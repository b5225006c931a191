// Runs the event loop for tests: replies reach the tool through it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace zevir::test {

// Until `done` holds or the time is up; returns whether it holds.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace zevir::test
