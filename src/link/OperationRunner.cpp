#include "link/OperationRunner.h"

#include <array>

#include "link/Context.h"
#include "protocol/Protocol.h"
#include "link/ReplyDispatcher.h"

namespace zevir {

namespace {

// What a request does while the runner is busy.
enum class Action {
    Start,       // nothing runs: it goes out at once
    Merge,       // the operation last in line of the same kind takes it over, else WaitBehind
    WaitBehind,  // it runs when everything before it has ended
    DropFirst,   // work for its channel not yet committed is dropped, then WaitBehind
    Refuse,      // the box is busy: nothing happens (Save to Box while waiting)
};

using Kind = BoxOperation::Kind;
constexpr std::size_t KindCount = 4;

// Rows: the request. Columns: what the runner is doing — nothing at all; only
// TextCommand acknowledgements due; or the kind of the operation last in line.
// Mesh uploads and Save to Box write the box's pending tables and slots, so
// none of them may ever run beside another.
struct PolicyRow {
    Kind request;
    Action idle;
    Action textAcksDue;
    std::array<Action, KindCount> behind;  // MeshUpload, SaveToBox, ResetWarp, Registers
};
constexpr std::array<PolicyRow, KindCount> Policy{{
    {Kind::MeshUpload, Action::Start, Action::Start,
     {Action::Merge, Action::WaitBehind, Action::WaitBehind, Action::WaitBehind}},
    {Kind::SaveToBox, Action::Start, Action::Refuse,
     {Action::Refuse, Action::Refuse, Action::Refuse, Action::Refuse}},
    {Kind::ResetWarp, Action::Start, Action::Start,
     {Action::DropFirst, Action::DropFirst, Action::DropFirst, Action::DropFirst}},
    {Kind::Registers, Action::Start, Action::Start,
     {Action::WaitBehind, Action::WaitBehind, Action::WaitBehind, Action::WaitBehind}},
}};

constexpr std::size_t Index(Kind kind)
{
    return static_cast<std::size_t>(kind);
}

// Reply codes the operations consume.
constexpr std::array<std::uint32_t, 8> OperationReplies{
    proto::reply::MeshXTaken,   proto::reply::MeshYTaken,       proto::reply::MeshCommitted,
    proto::reply::UniGainTaken, proto::reply::UniOffsetTaken,   proto::reply::SaveDone,
    proto::reply::RegistersWritten, proto::reply::RegistersRead,
};

}  // namespace

OperationRunner::OperationRunner(Context& context, ReplyDispatcher& dispatcher,
                                 SilenceTimerFactory timers)
    : ctx_(context)
{
    SetTimerFactory(timers);
    for (const std::uint32_t code : OperationReplies)
        dispatcher.Register(code, [this](const InputReport& r) { OnReply(r); });
    dispatcher.Register(proto::reply::TextDone, [this](const InputReport&) { OnTextAck(); });
}

OperationRunner::~OperationRunner() = default;

void OperationRunner::SetTimerFactory(const SilenceTimerFactory& timers)
{
    operationTimer_ = timers();
    operationTimer_->SetHandler([this] { OnSilence(); });
    textTimer_ = timers();
    textTimer_->SetHandler([this] { OnTextSilence(); });
}

bool OperationRunner::Busy() const
{
    return running_ != nullptr || !textAcks_.empty();
}

void OperationRunner::SetUnclaimedHandler(std::uint32_t code,
                                          std::function<void(const InputReport&)> handler)
{
    unclaimed_[code] = std::move(handler);
}

void OperationRunner::AddIdleHandler(std::function<void()> handler)
{
    idleHandlers_.push_back(std::move(handler));
}

bool OperationRunner::Submit(std::unique_ptr<BoxOperation> operation)
{
    if (!ctx_.state.connected())
        return false;
    const PolicyRow& row = Policy[Index(operation->kind())];
    BoxOperation* last = !queue_.empty() ? queue_.back().get() : running_.get();
    Action action = row.idle;
    if (last != nullptr)
        action = row.behind[Index(last->kind())];
    else if (!textAcks_.empty())
        action = row.textAcksDue;

    switch (action) {
    case Action::Refuse:
        return false;
    case Action::Merge:
        if (last->kind() == operation->kind() && last->Absorb(*operation))
            return true;
        break;
    case Action::DropFirst:
        DropChannel(operation->Channel());
        break;
    case Action::Start:
    case Action::WaitBehind:
        break;
    }
    queue_.push_back(std::move(operation));
    if (running_ == nullptr)
        StartNext();
    UpdateWaiting();
    return true;
}

void OperationRunner::DropChannel(int channel)
{
    if (channel < 0)
        return;
    if (running_ != nullptr)
        running_->DropChannel(channel);
    for (auto it = queue_.begin(); it != queue_.end();) {
        (*it)->DropChannel(channel);
        it = (*it)->Empty() ? queue_.erase(it) : it + 1;
    }
}

void OperationRunner::StartNext()
{
    while (running_ == nullptr && !queue_.empty() && ctx_.state.connected()) {
        running_ = std::move(queue_.front());
        queue_.pop_front();
        if (running_->Empty() || running_->Start() == BoxOperation::Step::Finished) {
            std::unique_ptr<BoxOperation> done = std::move(running_);
            UpdateWaiting();
            if (!done->outcome().text.empty())
                ctx_.ui().ShowOperationOutcome(done->outcome());
            done->AfterEnd();
            continue;
        }
        ArmOperationTimer();
        ctx_.ui().ShowOperationProgress(running_->progress());
    }
}

void OperationRunner::ArmOperationTimer()
{
    operationTimer_->Start(running_->SilenceLimitMs());
}

void OperationRunner::OnReply(const InputReport& reply)
{
    const std::uint32_t code = reply.code();
    if (running_ == nullptr || !running_->Expects(code)) {
        // A reply out of turn: it advances nothing and writes nothing.
        if (const auto it = unclaimed_.find(code); it != unclaimed_.end() && it->second)
            it->second(reply);
        return;
    }
    if (!ctx_.state.connected())
        return;
    if (running_->OnReply(reply) == BoxOperation::Step::Finished) {
        Finish(false);
        return;
    }
    ArmOperationTimer();
    ctx_.ui().ShowOperationProgress(running_->progress());
}

void OperationRunner::Finish(bool aborted)
{
    operationTimer_->Stop();
    std::unique_ptr<BoxOperation> done = std::move(running_);
    if (aborted)
        done->OnAborted();
    // The next operation goes out before anything is shown, so that a message
    // box opened for this one cannot hold the box up.
    StartNext();
    UpdateWaiting();
    if (!done->outcome().text.empty())
        ctx_.ui().ShowOperationOutcome(done->outcome());
    done->AfterEnd();
}

void OperationRunner::OnSilence()
{
    if (running_ == nullptr)
        return;
    operationTimer_->Stop();
    std::unique_ptr<BoxOperation> done = std::move(running_);
    done->OnSilence();
    StartNext();
    UpdateWaiting();
    ctx_.ui().ShowOperationOutcome(done->outcome());
    done->AfterEnd();
}

void OperationRunner::ExpectTextAck(std::string line, std::function<void(bool)> acked)
{
    textAcks_.push_back({std::move(line), std::move(acked)});
    if (!textTimer_->IsActive())
        textTimer_->Start(TextAckSilenceMs);
    UpdateWaiting();
}

void OperationRunner::OnTextAck()
{
    // An acknowledgement that nothing waits for (a command sent without
    // waiting) clears nothing else.
    if (textAcks_.empty())
        return;
    const TextAck done = std::move(textAcks_.front());
    textAcks_.pop_front();
    if (textAcks_.empty())
        textTimer_->Stop();
    else
        textTimer_->Start(TextAckSilenceMs);
    UpdateWaiting();
    if (done.acked)
        done.acked(true);
}

void OperationRunner::OnTextSilence()
{
    if (textAcks_.empty())
        return;
    const std::string line = textAcks_.front().line;
    const std::size_t more = textAcks_.size() - 1;
    const std::deque<TextAck> ended = std::move(textAcks_);
    textAcks_.clear();
    UpdateWaiting();
    for (const TextAck& ack : ended)
        if (ack.acked)
            ack.acked(false);
    std::string text = "The box did not confirm " + line;
    if (more > 0)
        text += " (and " + std::to_string(more) + " more)";
    ctx_.ui().AppendLog(text);
    ctx_.ui().ShowOperationOutcome({OperationResult::Failed, text, false});
}

void OperationRunner::LinkDown()
{
    operationTimer_->Stop();
    textTimer_->Stop();
    const std::deque<TextAck> acks = std::move(textAcks_);
    textAcks_.clear();
    std::deque<std::unique_ptr<BoxOperation>> ended;
    if (running_ != nullptr)
        ended.push_back(std::move(running_));
    for (auto& op : queue_)
        ended.push_back(std::move(op));
    queue_.clear();
    UpdateWaiting();
    for (const TextAck& ack : acks)
        if (ack.acked)
            ack.acked(false);
    for (auto& op : ended) {
        op->OnAborted();
        if (!op->outcome().text.empty())
            ctx_.ui().ShowOperationOutcome(op->outcome());
    }
}

void OperationRunner::UpdateWaiting()
{
    const bool busy = Busy();
    if (busy)
        ctx_.state.LinkFlags |= link_flag::Waiting;
    else
        ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Waiting);
    const bool becameIdle = wasBusy_ && !busy;
    wasBusy_ = busy;
    if (becameIdle)
        for (auto& handler : idleHandlers_)
            handler();
}

}  // namespace zevir
