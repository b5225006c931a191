#include "alignrun/BoxStepQueue.h"

#include <utility>

namespace zevir {

BoxStepQueue::BoxStepQueue(Probe probe, QObject* parent)
    : QObject(parent)
    , probe_(std::move(probe))
{
    // Short enough not to slow a capture down, long enough to leave the
    // reader's hand-overs room.
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &BoxStepQueue::Tick);
}

void BoxStepQueue::Run(std::function<void(const Failed&)> done)
{
    done_ = std::move(done);
    failed_.clear();
    lastChannel_ = -1;
    seen_ = probe_.unconfirmed();
    timer_.start();
}

void BoxStepQueue::Drop()
{
    timer_.stop();
    steps_.clear();
    done_ = nullptr;
    failed_.clear();
    lastChannel_ = -1;
}

void BoxStepQueue::Tick()
{
    if (probe_.busy())
        return;
    // Everything the last step sent has been taken, or has failed.
    const std::uint64_t unconfirmed = probe_.unconfirmed();
    if (unconfirmed != seen_ && lastChannel_ >= 0)
        failed_.insert(lastChannel_);
    seen_ = unconfirmed;
    if (steps_.empty()) {
        timer_.stop();
        lastChannel_ = -1;
        if (auto done = std::exchange(done_, nullptr))
            done(failed_);
        return;
    }
    Queued next = std::move(steps_.front());
    steps_.pop_front();
    lastChannel_ = next.channel;
    // Without a link the step would send nothing: it has not reached the box.
    if (!probe_.linkUp()) {
        failed_.insert(next.channel);
        return;
    }
    next.step();
}

} // namespace zevir
