#include "persistence/ProjectPushOperation.h"

#include "link/OperationRunner.h"

namespace zevir {

namespace {

std::string ChannelName(int ch)
{
    return "CH " + std::to_string(ch + 1);
}

} // namespace

ProjectPushOperation::ProjectPushOperation(Context& context, std::deque<int> channels,
                                           Recorder record)
    : ctx_(context)
    , channels_(std::move(channels))
    , record_(std::move(record))
    , total_(static_cast<int>(channels_.size()))
    , self_(std::make_shared<ProjectPushOperation*>(this))
{
}

ProjectPushOperation::~ProjectPushOperation()
{
    *self_ = nullptr;
}

BoxOperation::Step ProjectPushOperation::Start()
{
    gap_ = ctx_.runner->MakeTimer();
    gap_->SetHandler([this] { Resume(); });
    starting_ = true;
    const bool done = Pump();
    starting_ = false;
    if (!done)
        return Step::Continue;
    SetEndOutcome();
    return Step::Finished;
}

void ProjectPushOperation::Resume()
{
    if (ended_ || !Pump())
        return;
    ended_ = true;
    SetEndOutcome();
    EndedByItself();
}

bool ProjectPushOperation::Pump()
{
    struct Pumping {
        bool& flag;
        explicit Pumping(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~Pumping() { flag = false; }
    } pumping{pumping_};
    for (;;) {
        if (script_.empty()) {
            if (channel_ >= 0 && !counted_ && !playingHeld_) {
                complete_.push_back(channel_);
                counted_ = true;
            }
            if (!channels_.empty() && failedAt_.empty()) {
                channel_ = channels_.front();
                channels_.pop_front();
                counted_ = false;
                sentOfChannel_ = 0;
                record_(channel_, script_);
                if (!starting_)
                    Advanced();
                continue;
            }
            // The operator's lines, held while the project went out.
            if (!held_.empty()) {
                playingHeld_ = true;
                script_.Append(held_);
                continue;
            }
            return acksDue_ == 0;
        }
        ScriptLine& line = script_.front();
        if (line.gapBeforeMs > 0) {
            gap_->Start(line.gapBeforeMs);
            line.gapBeforeMs = 0;
            return false;
        }
        if (line.barrier) {
            if (acksDue_ > 0)
                return false;
            script_.pop_front();
            continue;
        }
        ctx_.port.report() = line.frame;
        const bool sent = ctx_.port.send();
        if (!playingHeld_)
            ++sentOfChannel_;
        if (sent && line.awaited) {
            ++acksDue_;
            ctx_.runner->ExpectTextAck(Context::LineText(line.frame),
                                       [self = self_, theirs = std::move(line.acked)](bool acked) {
                                           if (*self != nullptr)
                                               (*self)->OnAcked(acked, theirs);
                                           else if (theirs)
                                               theirs(acked);
                                       });
        } else if (line.awaited && line.acked) {
            line.acked(false);
        }
        script_.pop_front();
    }
}

void ProjectPushOperation::OnAcked(bool acked, const std::function<void(bool)>& theirs)
{
    --acksDue_;
    if (!acked && failedAt_.empty() && channel_ >= 0)
        failedAt_ = ChannelName(channel_);
    if (theirs)
        theirs(acked);
    // A failed acknowledgement ends the project's own lines; the operator's
    // held lines still go out.
    if (!acked && !playingHeld_) {
        script_ = LineScript();
        channels_.clear();
    }
    if (!gap_->IsActive() && !pumping_)
        Resume();
}

void ProjectPushOperation::StopAtBoundary()
{
    if (ended_ || stopped_ || playingHeld_)
        return;
    stopped_ = true;
    if (channel_ >= 0 && !counted_) {
        if (sentOfChannel_ > 0)
            partial_ = channel_;
        else
            untouched_.push_back(channel_);
        counted_ = true;
    }
    untouched_.insert(untouched_.end(), channels_.begin(), channels_.end());
    channels_.clear();
    script_ = LineScript();
    // Not started yet: its start finds nothing of the project left.
    if (!gap_)
        return;
    // A gap before the next line no longer needs to pass.
    if (gap_->IsActive()) {
        gap_->Stop();
        if (!pumping_)
            Resume();
    }
}

namespace {

std::string ChannelNames(const std::vector<int>& channels)
{
    std::string out;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (i > 0)
            out += i + 1 == channels.size() ? " and " : ", ";
        out += ChannelName(channels[i]);
    }
    return out;
}

} // namespace

std::string ProjectPushOperation::StoppedText() const
{
    std::string text = "Project push stopped";
    auto part = [&text, first = true](const std::string& what) mutable {
        text += (first ? ": " : "; ") + what;
        first = false;
    };
    if (!complete_.empty())
        part(ChannelNames(complete_) + (complete_.size() == 1 ? " holds" : " hold") +
             " the project's values");
    if (partial_ >= 0)
        part(ChannelName(partial_) + " holds some of them");
    if (!untouched_.empty())
        part(ChannelNames(untouched_) + (untouched_.size() == 1 ? " keeps its" : " keep their") +
             " values from before");
    return text;
}

void ProjectPushOperation::SetEndOutcome()
{
    if (stopped_ && failedAt_.empty())
        SetOutcome(OperationResult::Failed, StoppedText(), true);
    else if (!failedAt_.empty())
        SetOutcome(OperationResult::Failed,
                   "Project not fully sent: the box stopped confirming at " + failedAt_ +
                       "; its values may differ from the tool's",
                   true);
    else
        SetOutcome(OperationResult::Done, "Project sent to the box");
}

void ProjectPushOperation::OnAborted()
{
    ended_ = true;
    *self_ = nullptr;
    if (gap_)
        gap_->Stop();
    SetOutcome(OperationResult::Aborted,
               "Project not fully sent: the link went down" +
                   (channel_ >= 0 ? " at " + ChannelName(channel_) : std::string()),
               true);
}

OperationProgress ProjectPushOperation::progress() const
{
    const int done = total_ - static_cast<int>(channels_.size());
    return {"Sending the project to " + ChannelName(channel_ < 0 ? 0 : channel_), done, total_};
}

} // namespace zevir
