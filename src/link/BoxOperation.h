// One exchange with the box that waits for replies: it sends its first frame
// when started, is fed each reply it expects, and says whether it goes on or
// has ended. It keeps its own counters; the runner owns the waiting bit, the
// silence limit and the order of operations.
#pragma once

#include <cstdint>
#include <functional>

#include "model/ToolView.h"
#include "protocol/Report.h"

namespace zevir {

class LineScript;

class BoxOperation {
  public:
    // The kinds the runner's table of requests knows.
    enum class Kind { MeshUpload, SaveToBox, ResetWarp, Registers, Profile, ProjectPush };
    enum class Step { Continue, Finished };

    static constexpr int DefaultSilenceMs = 2000;
    // SilenceLimitMs() of an operation that keeps its own time (paced lines).
    static constexpr int NoSilenceLimit = 0;

    virtual ~BoxOperation() = default;

    virtual Kind kind() const = 0;
    // Sends the first frame; Finished when there is nothing to wait for.
    virtual Step Start() = 0;
    // Whether a reply with this code is the one the operation waits for now.
    virtual bool Expects(std::uint32_t code) const = 0;
    // Takes an expected reply and sends the next frame, or ends.
    virtual Step OnReply(const InputReport& reply) = 0;
    // How long the box may stay silent before the reply now awaited.
    virtual int SilenceLimitMs() const { return DefaultSilenceMs; }
    // The box stayed silent for the limit: the operation has failed.
    virtual void OnSilence() = 0;
    // The link went down or the runner ended it; nothing more is sent.
    virtual void OnAborted() = 0;

    // A newer request of the same kind arrived while this operation is the
    // last in line: true when this one has taken over its work.
    virtual bool Absorb(BoxOperation& /*newer*/) { return false; }
    // The warp of `channel` is being replaced (reset, a new resolution): work
    // for that channel that has not reached the box ends uncommitted.
    virtual void DropChannel(int /*channel*/) {}
    // The channel whose warp this operation replaces or writes, -1 for none.
    virtual int Channel() const { return -1; }
    // Runs once the runner has put the operation aside, its outcome told:
    // the place for what follows it (a further command, a message box).
    virtual void AfterEnd() {}
    // True when nothing is left to send (everything was dropped before start).
    virtual bool Empty() const { return false; }
    // Asked to end early, at the next point where stopping leaves the box in
    // a state the outcome can name (a line boundary, never inside a table);
    // the outcome then says what reached the box. Most operations are short
    // and finish.
    virtual void StopAtBoundary() {}
    // Where the operator's lines wait while this operation runs, to go out
    // behind it; null when they go out at once.
    virtual LineScript* HeldLines() { return nullptr; }

    virtual OperationProgress progress() const = 0;
    const OperationOutcome& outcome() const { return outcome_; }

    // Set by the runner while the operation runs: an operation driven by its
    // own timers (not by replies) tells the runner through these that it has
    // ended or advanced.
    struct Notices {
        std::function<void(BoxOperation&)> ended;
        std::function<void(BoxOperation&)> advanced;
    };
    void SetNotices(Notices notices) { notices_ = std::move(notices); }

  protected:
    void SetOutcome(OperationResult result, std::string text, bool workLost = false)
    {
        outcome_ = OperationOutcome{result, std::move(text), workLost};
    }
    // The operation has ended by itself (its outcome set): the runner puts it
    // aside; it is destroyed only after the caller has returned.
    void EndedByItself()
    {
        if (notices_.ended)
            notices_.ended(*this);
    }
    void Advanced()
    {
        if (notices_.advanced)
            notices_.advanced(*this);
    }

  private:
    OperationOutcome outcome_{OperationResult::Done, {}, false};
    Notices notices_;
};

} // namespace zevir
