// Silence timers that run out only when a test says so: the limits of the
// box operations are tested exactly and at once, never against the clock.
#pragma once

#include <vector>

#include "link/OperationRunner.h"
#include "link/SilenceTimer.h"

namespace zevir::test {

class ManualSilenceTimer : public SilenceTimer {
public:
    void Start(int ms) override
    {
        active_ = true;
        limitMs_ = ms;
    }
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }

    // The limit runs out now, if the timer is running.
    void RunOut()
    {
        if (!active_)
            return;
        active_ = false;
        Expire();
    }
    int limitMs() const { return limitMs_; }

private:
    bool active_ = false;
    int limitMs_ = 0;
};

// The runner's two timers: the running operation's and the TextCommand acknowledgements'.
class ManualTimers {
public:
    void InstallIn(OperationRunner& runner)
    {
        made_.clear();
        runner.SetTimerFactory([this] {
            auto timer = std::make_unique<ManualSilenceTimer>();
            made_.push_back(timer.get());
            return timer;
        });
    }
    ManualSilenceTimer& operation() { return *made_.at(0); }
    ManualSilenceTimer& textAck() { return *made_.at(1); }

private:
    std::vector<ManualSilenceTimer*> made_;
};

}  // namespace zevir::test
