// How long the tool waits for the box. The operations never read the clock
// themselves: they arm a SilenceTimer, so that tests can put a timer in its
// place that expires when the test says so.
#pragma once

#include <functional>
#include <memory>

namespace zevir {

class SilenceTimer {
public:
    virtual ~SilenceTimer() = default;

    // (Re)starts the countdown; the handler runs once when it runs out.
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

protected:
    void Expire()
    {
        if (handler_)
            handler_();
    }

private:
    std::function<void()> handler_;
};

using SilenceTimerFactory = std::function<std::unique_ptr<SilenceTimer>()>;

// A QTimer on the thread that creates it (the UI thread).
std::unique_ptr<SilenceTimer> MakeQtSilenceTimer();

}  // namespace zevir
