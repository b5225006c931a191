/*
 * Carries reports between the device side and the model. Write() runs a report through the model
 * under mutex_, and Send() lets the fault injector drop, delay, double or hold the reply before
 * Enqueue() adds it to the queue that Read() waits on. Methods that may add replies, and Unplug(),
 * signal replyCv_ after releasing the lock. Model, faults and log are called with mutex_ held, so
 * they must not call back into the simulator from there; plug listeners run outside it for that
 * reason.
 */
#include "sim/BoxSimulator.h"

#include <algorithm>

namespace zevir {

BoxSimulator::BoxSimulator(const BoxConfig& config)
    : model_(config)
{
}

BoxSimulator::~BoxSimulator() = default;

bool BoxSimulator::Write(std::uint64_t generation, const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr || length == 0 || length > proto::ReportSize)
        return false;
    {
        std::lock_guard lock(mutex_);
        if (!faults_.Alive(generation))
            return false;
        ReceivedReport record;
        std::copy_n(data, length, record.bytes.begin());
        record.length = length;
        record.time = Clock::now();

        OutputReport in;
        in.bytes() = record.bytes;
        // The current report is not logged yet, hence the + 1: with silentFrom_ at 3 and two
        // reports logged, this one is the third. Silence is set before Handle(), so the command
        // still takes effect and only its reply is lost. Clearing silentFrom_ makes this happen
        // once.
        if (silentFrom_ > 0 && log_.Count() + 1 >= silentFrom_) {
            faults_.SetSilent(true);
            silentFrom_ = 0;
        }
        if (const auto reply = model_.Handle(in, length))
            Send(*reply);
        // Recorded last: whoever waits for the report finds its effects done.
        log_.Record(record);
    }
    replyCv_.notify_all();
    return true;
}

int BoxSimulator::Read(std::uint64_t generation, std::uint8_t* frame, std::size_t frameSize,
                       int timeoutMs)
{
    if (frame == nullptr || frameSize == 0)
        return -1;
    const bool forever = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock lock(mutex_);
    // Asking again means the reader is done with its previous reply.
    readerHolding_ = false;
    for (;;) {
        // Checked again after every wake-up, so that Unplug() ends a read already waiting.
        if (!faults_.Alive(generation))
            return -1;
        const auto now = Clock::now();
        // Only the front is considered: a later reply that is ready sooner still waits its turn.
        if (!replies_.empty() && replies_.front().readyAt <= now) {
            // The whole reply is removed below, so bytes that do not fit the frame are lost.
            const std::size_t n = std::min(frameSize, model_.InputReportLength());
            std::copy_n(replies_.front().bytes.begin(), n, frame);
            replies_.pop_front();
            readerHolding_ = true;
            return static_cast<int>(n);
        }
        // Tested after the queue, so a timeout of 0 still fetches a reply that is ready.
        if (!forever && now >= deadline)
            return 0;
        // Counted while waiting, so that a test can tell every reply handed out has been handled.
        ++readersWaiting_;
        // Sleeps until the front reply is due or the deadline passes, whichever is first: due in
        // 50 ms with 20 ms left, it wakes after 20 and returns 0. The loop checks everything
        // again, so spurious wake-ups do no harm.
        if (!replies_.empty()) {
            const auto wakeAt =
                forever ? replies_.front().readyAt : std::min(deadline, replies_.front().readyAt);
            replyCv_.wait_until(lock, wakeAt);
        } else if (forever) {
            replyCv_.wait(lock);
        } else {
            replyCv_.wait_until(lock, deadline);
        }
        --readersWaiting_;
    }
}

// Held replies are kept and can still be released later.
void BoxSimulator::Flush()
{
    std::lock_guard lock(mutex_);
    replies_.clear();
}

std::size_t BoxSimulator::QueuedReplies() const
{
    std::lock_guard lock(mutex_);
    return replies_.size();
}

// Held replies do not count as waiting.
bool BoxSimulator::Drained() const
{
    std::lock_guard lock(mutex_);
    return replies_.empty() && readersWaiting_ > 0;
}

void BoxSimulator::SendInputResolution(std::uint8_t channel)
{
    {
        std::lock_guard lock(mutex_);
        if (!faults_.IsPlugged())
            return;
        Send(model_.InputResolutionReport(channel));
    }
    replyCv_.notify_all();
}

void BoxSimulator::SendOutputResolution(std::uint8_t channel)
{
    {
        std::lock_guard lock(mutex_);
        if (!faults_.IsPlugged())
            return;
        Send(model_.OutputResolutionReport(channel));
    }
    replyCv_.notify_all();
}

void BoxSimulator::Inject(const InputReport& report)
{
    {
        std::lock_guard lock(mutex_);
        if (!faults_.IsPlugged())
            return;
        Enqueue(report.bytes(), Clock::now());
    }
    replyCv_.notify_all();
}

void BoxSimulator::Unplug()
{
    {
        std::lock_guard lock(mutex_);
        if (!faults_.Unplug())
            return;
        // Emptied here so that no reply from before can reach a device opened after Replug().
        replies_.clear();
        held_.clear();
    }
    // Wakes blocked readers so that they notice their generation is dead and return -1.
    replyCv_.notify_all();
    faults_.NotifyPlugListeners();
}

void BoxSimulator::Replug()
{
    {
        std::lock_guard lock(mutex_);
        if (!faults_.Replug())
            return;
    }
    faults_.NotifyPlugListeners();
}

// A reply that Deliver() rejects never reaches TakeFate(), so it uses up no pending duplicate or
// hold.
void BoxSimulator::Send(const InputReport& reply)
{
    const auto readyAt = faults_.Deliver(reply.code(), Clock::now());
    if (!readyAt)
        return;
    switch (faults_.TakeFate(reply.code())) {
    case FaultInjector::Fate::Once:
        Enqueue(reply.bytes(), *readyAt);
        break;
    case FaultInjector::Fate::Twice:
        Enqueue(reply.bytes(), *readyAt);
        Enqueue(reply.bytes(), *readyAt);
        break;
    case FaultInjector::Fate::Held:
        // The ready time is not kept; ReleaseHeld() sets a new one.
        held_.push_back(reply.bytes());
        break;
    }
}

void BoxSimulator::ReleaseHeld()
{
    {
        std::lock_guard lock(mutex_);
        if (!faults_.IsPlugged()) {
            held_.clear();
            return;
        }
        // Goes straight to the queue, so neither latency nor the other faults apply a second time.
        for (const auto& bytes : held_)
            Enqueue(bytes, Clock::now());
        held_.clear();
    }
    replyCv_.notify_all();
}

std::size_t BoxSimulator::HeldReplies() const
{
    std::lock_guard lock(mutex_);
    return held_.size();
}

bool BoxSimulator::ReaderHolding() const
{
    std::lock_guard lock(mutex_);
    return readerHolding_;
}

// When full, the oldest reply makes room for the new one. Waking the readers is left to the
// callers.
void BoxSimulator::Enqueue(const Report::Bytes& bytes, Clock::time_point readyAt)
{
    if (replies_.size() >= MaxQueuedReplies)
        replies_.pop_front();
    replies_.push_back({bytes, readyAt});
}

} // namespace zevir
