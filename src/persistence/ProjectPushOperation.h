// A project's values going to the box as one operation: each channel's lines
// are recorded as the pages' senders would write them (addressed to that
// channel, with their gaps and the waits for acknowledgements between them),
// then played back by timers. Lines the operator's controls send meanwhile
// wait behind it and go out, in order and with their gaps, when it is done.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/BoxOperation.h"
#include "link/Context.h"
#include "link/LineScript.h"
#include "link/SilenceTimer.h"

namespace zevir {

class ProjectPushOperation final : public BoxOperation {
  public:
    // Writes the lines of one channel into a script.
    using Recorder = std::function<void(int channel, LineScript& into)>;

    ProjectPushOperation(Context& context, std::deque<int> channels, Recorder record);
    ~ProjectPushOperation() override;

    Kind kind() const override { return Kind::ProjectPush; }
    Step Start() override;
    bool Expects(std::uint32_t) const override { return false; }
    Step OnReply(const InputReport&) override { return Step::Continue; }
    // Each line's acknowledgement has its own limit; the gaps are the tool's own time.
    int SilenceLimitMs() const override { return NoSilenceLimit; }
    void OnSilence() override {}
    void OnAborted() override;
    // The project's own lines end after the one going out; lines the
    // operator sent meanwhile still follow it.
    void StopAtBoundary() override;
    LineScript* HeldLines() override { return &held_; }
    OperationProgress progress() const override;

  private:
    // Sends lines until a gap or an acknowledgement stops it; true when all is done.
    bool Pump();
    void Resume();
    void OnAcked(bool acked, const std::function<void(bool)>& theirs);
    void SetEndOutcome();
    std::string StoppedText() const;

    Context& ctx_;
    std::deque<int> channels_;
    Recorder record_;
    LineScript script_;
    LineScript held_;
    std::unique_ptr<SilenceTimer> gap_;
    int total_ = 0;
    int channel_ = -1;
    int acksDue_ = 0;
    bool starting_ = false;
    bool pumping_ = false;
    bool playingHeld_ = false;
    bool ended_ = false;
    // What each channel got: every line, some, or (once stopped) none.
    std::vector<int> complete_;
    int partial_ = -1;
    std::vector<int> untouched_;
    bool counted_ = false;
    int sentOfChannel_ = 0;
    bool stopped_ = false;
    std::string failedAt_;
    // Shared with the acknowledgement handlers, which the runner may keep
    // longer than this operation lives.
    std::shared_ptr<ProjectPushOperation*> self_;
};

} // namespace zevir
