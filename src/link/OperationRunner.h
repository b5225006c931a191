// Runs the operations that wait for the box, one at a time, and owns the
// waiting bit of LinkFlags: it is set while an operation runs or an
// acknowledged TextCommand is due, and cleared when the last of them ends,
// for whatever reason. What a request does while another operation runs is
// one table (Policy in OperationRunner.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "link/BoxOperation.h"
#include "link/SilenceTimer.h"

namespace zevir {

struct Context;
class ReplyDispatcher;

class OperationRunner {
public:
    // A TextCommand acknowledgement may take this long.
    static constexpr int TextAckSilenceMs = 2000;

    OperationRunner(Context& context, ReplyDispatcher& dispatcher,
                    SilenceTimerFactory timers = MakeQtSilenceTimer);
    ~OperationRunner();
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    // Starts, queues, merges or refuses the operation as the table says.
    // Returns false when it was refused or there is no link.
    bool Submit(std::unique_ptr<BoxOperation> operation);
    // The warp of `channel` is being replaced: its running upload ends at the
    // next reply without its commit, waiting uploads for it are dropped.
    void DropChannel(int channel);

    // An acknowledged TextCommand has just been written: the waiting bit
    // stays set until its 0x3001 comes back or its limit runs out.
    // `acked` learns how that wait ended.
    void ExpectTextAck(std::string line, std::function<void(bool acked)> acked = {});

    // A reply code that no running operation expects goes here instead.
    void SetUnclaimedHandler(std::uint32_t code, std::function<void(const InputReport&)> handler);
    // Runs whenever the runner has become idle (the waiting bit cleared).
    void AddIdleHandler(std::function<void()> handler);

    // The link is down: everything ends, nothing more is written.
    void LinkDown();

    bool Busy() const;
    const BoxOperation* running() const { return running_.get(); }
    std::size_t queued() const { return queue_.size(); }
    std::size_t textAcksDue() const { return textAcks_.size(); }

    // Tests put timers in place that expire when they say so.
    void SetTimerFactory(const SilenceTimerFactory& timers);

private:
    void OnReply(const InputReport& reply);
    void OnTextAck();
    void StartNext();
    void Finish(bool aborted);
    void OnSilence();
    void OnTextSilence();
    void ArmOperationTimer();
    void UpdateWaiting();

    Context& ctx_;
    std::unique_ptr<BoxOperation> running_;
    std::deque<std::unique_ptr<BoxOperation>> queue_;
    struct TextAck {
        std::string line;
        std::function<void(bool)> acked;
    };
    std::deque<TextAck> textAcks_;
    std::unique_ptr<SilenceTimer> operationTimer_;
    std::unique_ptr<SilenceTimer> textTimer_;
    std::map<std::uint32_t, std::function<void(const InputReport&)>> unclaimed_;
    std::vector<std::function<void()>> idleHandlers_;
    bool wasBusy_ = false;
};

}  // namespace zevir
