// Runs the operations that wait for the box and owns the waiting bit of
// LinkFlags: it is set while an operation that writes the box's tables runs
// or an acknowledged TextCommand is due, and cleared when the last of them
// ends, for whatever reason. Register exchanges run on a lane of their own
// beside them (they neither set the bit nor wait behind an upload). What a
// request does while another operation runs is one table (Policy in
// OperationRunner.cpp).
//
// Nothing runs inside a wait: an operation that has ended is put aside and
// destroyed only once no callback of it can be on the stack, and a silence
// limit never runs out while a reply the reader has received waits to be
// handled.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/BoxOperation.h"
#include "link/SilenceTimer.h"

namespace zevir {

struct Context;
class ReplyDispatcher;

class OperationRunner {
  public:
    // A TextCommand acknowledgement may take this long.
    static constexpr int TextAckSilenceMs = 2000;
    // A limit that ran out while the reader held a reply for something else
    // is decided this long after that reply was handled: the box's next
    // answers, already on their way, are read by then.
    static constexpr int CatchUpMs = 100;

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

    // Operations of this kind, running or waiting, end at their next
    // boundary (see BoxOperation::StopAtBoundary).
    void StopAtBoundary(BoxOperation::Kind kind);

    // The link is down: everything ends, nothing more is written.
    void LinkDown();

    // An operation of the table-writing lane runs or an acknowledgement is due.
    bool Busy() const;
    // The running operation: the table-writing lane's, else the register lane's.
    const BoxOperation* running() const;
    std::size_t queued() const { return main_.queue.size(); }
    std::size_t textAcksDue() const { return textAcks_.size(); }
    // The lines held behind the running operation, if it holds any.
    LineScript* HeldLines() const
    {
        return main_.running != nullptr ? main_.running->HeldLines() : nullptr;
    }
    // How many operations and acknowledged lines have ended without the
    // box's confirmation (silence, a failure, the link going down) since the
    // runner was made: work that compares it before and after knows whether
    // all it sent reached the box.
    std::uint64_t unconfirmed() const { return unconfirmed_; }
    // Whether an operation of this kind runs or waits in line.
    bool HasKind(BoxOperation::Kind kind) const;

    // A timer from the runner's source, for operations that pace their frames.
    std::unique_ptr<SilenceTimer> MakeTimer() const { return timers_(); }
    // Tests put timers in place that expire when they say so.
    void SetTimerFactory(const SilenceTimerFactory& timers);

  private:
    struct Lane {
        std::unique_ptr<BoxOperation> running;
        std::deque<std::unique_ptr<BoxOperation>> queue;
        std::unique_ptr<SilenceTimer> timer;
        // The limit ran out behind a reply for something else: decided once
        // the tool has caught up with what the box sent.
        bool silenceDue = false;
    };
    enum class Ending { Finished, Silent, Aborted };

    void OnReply(const InputReport& reply);
    bool Feed(Lane& lane, const InputReport& reply);
    void OnTextAck();
    void StartNext(Lane& lane);
    void End(Lane& lane, Ending how);
    void Tell(BoxOperation& done, bool always);
    void OnSilence(Lane& lane);
    void OnTextSilence();
    // After every reply: a limit waiting for the tool to catch up is decided
    // a moment later.
    void AfterReply();
    void OnCaughtUp();
    void OnEndedByItself(BoxOperation& op);
    void OnAdvanced(BoxOperation& op);
    void ArmTimer(Lane& lane);
    void UpdateWaiting();
    std::optional<std::uint32_t> HeldReply() const;
    // A reply that the running operations or the awaited acknowledgements take.
    bool Usable(std::uint32_t code) const;
    void Retire(std::unique_ptr<BoxOperation> done);
    void Reap();

    // Counts the runner's calls into operations that are on the stack.
    struct InCallback {
        explicit InCallback(OperationRunner& r)
            : runner(r)
        {
            ++runner.depth_;
        }
        ~InCallback();
        OperationRunner& runner;
    };

    Context& ctx_;
    SilenceTimerFactory timers_;
    Lane main_;
    Lane registers_;
    struct TextAck {
        std::string line;
        std::function<void(bool)> acked;
    };
    std::deque<TextAck> textAcks_;
    std::unique_ptr<SilenceTimer> textTimer_;
    bool textSilenceDue_ = false;
    // Made when first needed, after the runner's own three timers.
    std::unique_ptr<SilenceTimer> catchUp_;
    std::map<std::uint32_t, std::function<void(const InputReport&)>> unclaimed_;
    std::vector<std::function<void()>> idleHandlers_;
    bool wasBusy_ = false;
    std::uint64_t unconfirmed_ = 0;
    // Ended operations, destroyed once nothing of theirs is on the stack.
    std::vector<std::unique_ptr<BoxOperation>> retired_;
    int depth_ = 0;
    bool reapPosted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zevir
