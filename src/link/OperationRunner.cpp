#include "link/OperationRunner.h"

#include <array>

#include "link/Context.h"
#include "link/ReplyDispatcher.h"
#include "protocol/Protocol.h"

namespace zevir {

namespace {

// What a request does while the runner is busy.
enum class Action {
    Start,      // nothing runs: it goes out at once
    Merge,      // the operation last in line of the same kind takes it over, else WaitBehind
    WaitBehind, // it runs when everything before it has ended
    DropFirst,  // work for its channel not yet committed is dropped, then WaitBehind
    Refuse,     // the box is busy: nothing happens (Save to Box while waiting)
    Beside,     // the register lane: behind other register exchanges only
};

using Kind = BoxOperation::Kind;
constexpr std::size_t KindCount = 6;

// Rows: the request. Columns: what the runner is doing — nothing at all; only
// TextCommand acknowledgements due; or the kind of the operation last in line.
// Mesh uploads, Save to Box and project pushes write the box's tables, slots
// and values, so none of them may ever run beside another; a profile command
// stores or loads what they write, so it waits for them.
struct PolicyRow {
    Kind request;
    Action idle;
    Action textAcksDue;
    // MeshUpload, SaveToBox, ResetWarp, Registers, Profile, ProjectPush
    std::array<Action, KindCount> behind;
};
constexpr Action W = Action::WaitBehind;
constexpr std::array<PolicyRow, KindCount> Policy{{
    {Kind::MeshUpload, Action::Start, Action::Start, {Action::Merge, W, W, W, W, W}},
    {Kind::SaveToBox,
     Action::Start,
     Action::Refuse,
     {Action::Refuse, Action::Refuse, Action::Refuse, Action::Refuse, Action::Refuse,
      Action::Refuse}},
    {Kind::ResetWarp,
     Action::Start,
     Action::Start,
     {Action::DropFirst, Action::DropFirst, Action::DropFirst, Action::DropFirst, Action::DropFirst,
      Action::DropFirst}},
    {Kind::Registers,
     Action::Beside,
     Action::Beside,
     {Action::Beside, Action::Beside, Action::Beside, Action::Beside, Action::Beside,
      Action::Beside}},
    {Kind::Profile, Action::Start, Action::Start, {W, W, W, W, W, W}},
    {Kind::ProjectPush, Action::Start, Action::Start, {W, W, W, W, W, W}},
}};

constexpr std::size_t Index(Kind kind)
{
    return static_cast<std::size_t>(kind);
}

// Reply codes the operations consume.
constexpr std::array<std::uint32_t, 8> OperationReplies{
    proto::reply::MeshXTaken,       proto::reply::MeshYTaken,     proto::reply::MeshCommitted,
    proto::reply::UniGainTaken,     proto::reply::UniOffsetTaken, proto::reply::SaveDone,
    proto::reply::RegistersWritten, proto::reply::RegistersRead,
};

} // namespace

OperationRunner::InCallback::~InCallback()
{
    if (--runner.depth_ == 0 && !runner.retired_.empty())
        runner.Reap();
}

OperationRunner::OperationRunner(Context& context, ReplyDispatcher& dispatcher,
                                 SilenceTimerFactory timers)
    : ctx_(context)
{
    SetTimerFactory(timers);
    for (const std::uint32_t code : OperationReplies)
        dispatcher.Register(code, [this](const InputReport& r) { OnReply(r); });
    dispatcher.Register(proto::reply::TextDone, [this](const InputReport&) { OnTextAck(); });
    dispatcher.AddAfterEach([this] { AfterReply(); });
}

OperationRunner::~OperationRunner()
{
    *alive_ = false;
}

void OperationRunner::SetTimerFactory(const SilenceTimerFactory& timers)
{
    timers_ = timers;
    // Made in this order: tests find the operation timer first, then the
    // acknowledgement timer, then the register lane's.
    main_.timer = timers_();
    main_.timer->SetHandler([this] { OnSilence(main_); });
    textTimer_ = timers_();
    textTimer_->SetHandler([this] { OnTextSilence(); });
    registers_.timer = timers_();
    registers_.timer->SetHandler([this] { OnSilence(registers_); });
    catchUp_.reset();
}

bool OperationRunner::Busy() const
{
    return main_.running != nullptr || !textAcks_.empty();
}

const BoxOperation* OperationRunner::running() const
{
    return main_.running != nullptr ? main_.running.get() : registers_.running.get();
}

bool OperationRunner::HasKind(BoxOperation::Kind kind) const
{
    for (const Lane* lane : {&main_, &registers_}) {
        if (lane->running != nullptr && lane->running->kind() == kind)
            return true;
        for (const auto& op : lane->queue)
            if (op->kind() == kind)
                return true;
    }
    return false;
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
    if (row.idle == Action::Beside) {
        registers_.queue.push_back(std::move(operation));
        if (registers_.running == nullptr)
            StartNext(registers_);
        UpdateWaiting();
        return true;
    }
    BoxOperation* last = !main_.queue.empty() ? main_.queue.back().get() : main_.running.get();
    Action action = row.idle;
    if (last != nullptr)
        action = row.behind[Index(last->kind())];
    else if (!textAcks_.empty())
        action = row.textAcksDue;

    switch (action) {
    case Action::Refuse:
        return false;
    case Action::Merge:
        if (last->kind() == operation->kind()) {
            InCallback guard(*this);
            if (last->Absorb(*operation))
                return true;
        }
        break;
    case Action::DropFirst:
        DropChannel(operation->Channel());
        break;
    case Action::Start:
    case Action::WaitBehind:
    case Action::Beside:
        break;
    }
    main_.queue.push_back(std::move(operation));
    if (main_.running == nullptr)
        StartNext(main_);
    UpdateWaiting();
    return true;
}

void OperationRunner::DropChannel(int channel)
{
    if (channel < 0)
        return;
    InCallback guard(*this);
    if (main_.running != nullptr)
        main_.running->DropChannel(channel);
    for (auto it = main_.queue.begin(); it != main_.queue.end();) {
        (*it)->DropChannel(channel);
        if ((*it)->Empty()) {
            Retire(std::move(*it));
            it = main_.queue.erase(it);
        } else {
            ++it;
        }
    }
}

void OperationRunner::StartNext(Lane& lane)
{
    while (lane.running == nullptr && !lane.queue.empty() && ctx_.state.connected()) {
        lane.running = std::move(lane.queue.front());
        lane.queue.pop_front();
        BoxOperation& op = *lane.running;
        op.SetNotices({[this](BoxOperation& o) { OnEndedByItself(o); },
                       [this](BoxOperation& o) { OnAdvanced(o); }});
        bool finished = op.Empty();
        if (!finished) {
            InCallback guard(*this);
            finished = op.Start() == BoxOperation::Step::Finished;
        }
        if (finished) {
            std::unique_ptr<BoxOperation> done = std::move(lane.running);
            UpdateWaiting();
            Tell(*done, false);
            Retire(std::move(done));
            continue;
        }
        ArmTimer(lane);
        ctx_.ui().ShowOperationProgress(op.progress());
    }
}

void OperationRunner::ArmTimer(Lane& lane)
{
    const int limit = lane.running->SilenceLimitMs();
    if (limit > 0)
        lane.timer->Start(limit);
    else
        lane.timer->Stop();
}

void OperationRunner::OnReply(const InputReport& reply)
{
    if (Feed(registers_, reply) || Feed(main_, reply))
        return;
    // A reply out of turn: it advances nothing and writes nothing.
    if (const auto it = unclaimed_.find(reply.code()); it != unclaimed_.end() && it->second)
        it->second(reply);
}

bool OperationRunner::Feed(Lane& lane, const InputReport& reply)
{
    BoxOperation* op = lane.running.get();
    if (op == nullptr || !op->Expects(reply.code()))
        return false;
    if (!ctx_.state.connected())
        return true;
    lane.silenceDue = false;
    BoxOperation::Step step;
    {
        InCallback guard(*this);
        step = op->OnReply(reply);
    }
    // The operation may have ended while its handler ran (the link went
    // down under it): then it has been put aside already.
    if (lane.running.get() != op)
        return true;
    if (step == BoxOperation::Step::Finished) {
        End(lane, Ending::Finished);
        return true;
    }
    ArmTimer(lane);
    ctx_.ui().ShowOperationProgress(op->progress());
    return true;
}

void OperationRunner::End(Lane& lane, Ending how)
{
    lane.timer->Stop();
    lane.silenceDue = false;
    std::unique_ptr<BoxOperation> done = std::move(lane.running);
    {
        InCallback guard(*this);
        if (how == Ending::Aborted)
            done->OnAborted();
        else if (how == Ending::Silent)
            done->OnSilence();
    }
    // The next operation goes out before anything is shown.
    StartNext(lane);
    UpdateWaiting();
    Tell(*done, how == Ending::Silent);
    Retire(std::move(done));
}

void OperationRunner::Tell(BoxOperation& done, bool always)
{
    if (done.outcome().result != OperationResult::Done)
        ++unconfirmed_;
    if (always || !done.outcome().text.empty())
        ctx_.ui().ShowOperationOutcome(done.outcome());
    InCallback guard(*this);
    done.AfterEnd();
}

void OperationRunner::OnSilence(Lane& lane)
{
    if (lane.running == nullptr)
        return;
    const auto held = HeldReply();
    if (!held) {
        End(lane, Ending::Silent);
        return;
    }
    // The box has answered with something the running work can use (this
    // lane's reply, the other lane's, an awaited acknowledgement): the tool
    // is behind a talking box, not facing a silent one.
    if (Usable(*held)) {
        ArmTimer(lane);
        return;
    }
    // The tool is behind the box: decided once it has caught up.
    lane.silenceDue = true;
}

bool OperationRunner::Usable(std::uint32_t code) const
{
    if (code == proto::reply::TextDone)
        return !textAcks_.empty();
    for (const Lane* lane : {&main_, &registers_})
        if (lane->running != nullptr && lane->running->Expects(code))
            return true;
    return false;
}

void OperationRunner::AfterReply()
{
    if (!main_.silenceDue && !registers_.silenceDue && !textSilenceDue_)
        return;
    if (catchUp_ == nullptr) {
        catchUp_ = timers_();
        catchUp_->SetHandler([this] { OnCaughtUp(); });
    }
    catchUp_->Start(CatchUpMs);
}

void OperationRunner::OnCaughtUp()
{
    const auto held = HeldReply();
    // Still behind: the next reply's end looks again.
    if (held && !Usable(*held))
        return;
    for (Lane* lane : {&main_, &registers_}) {
        if (!lane->silenceDue || lane->running == nullptr)
            continue;
        lane->silenceDue = false;
        if (held)
            ArmTimer(*lane);
        else
            End(*lane, Ending::Silent);
    }
    if (textSilenceDue_) {
        textSilenceDue_ = false;
        if (held)
            textTimer_->Start(TextAckSilenceMs);
        else
            OnTextSilence();
    }
}

void OperationRunner::OnEndedByItself(BoxOperation& op)
{
    for (Lane* lane : {&main_, &registers_})
        if (lane->running.get() == &op) {
            End(*lane, Ending::Finished);
            return;
        }
}

void OperationRunner::OnAdvanced(BoxOperation& op)
{
    for (Lane* lane : {&main_, &registers_})
        if (lane->running.get() == &op) {
            ArmTimer(*lane);
            ctx_.ui().ShowOperationProgress(op.progress());
        }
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
    textSilenceDue_ = false;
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
    if (const auto held = HeldReply()) {
        if (Usable(*held))
            textTimer_->Start(TextAckSilenceMs);
        else
            textSilenceDue_ = true;
        return;
    }
    const std::string line = textAcks_.front().line;
    const std::size_t more = textAcks_.size() - 1;
    const std::deque<TextAck> ended = std::move(textAcks_);
    textAcks_.clear();
    UpdateWaiting();
    unconfirmed_ += ended.size();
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
    main_.timer->Stop();
    registers_.timer->Stop();
    textTimer_->Stop();
    if (catchUp_)
        catchUp_->Stop();
    main_.silenceDue = registers_.silenceDue = textSilenceDue_ = false;
    const std::deque<TextAck> acks = std::move(textAcks_);
    textAcks_.clear();
    std::deque<std::unique_ptr<BoxOperation>> ended;
    for (Lane* lane : {&main_, &registers_}) {
        if (lane->running != nullptr)
            ended.push_back(std::move(lane->running));
        for (auto& op : lane->queue)
            ended.push_back(std::move(op));
        lane->queue.clear();
    }
    UpdateWaiting();
    unconfirmed_ += acks.size() + ended.size();
    for (const TextAck& ack : acks)
        if (ack.acked)
            ack.acked(false);
    for (auto& op : ended) {
        {
            InCallback guard(*this);
            op->OnAborted();
        }
        if (!op->outcome().text.empty())
            ctx_.ui().ShowOperationOutcome(op->outcome());
        Retire(std::move(op));
    }
}

void OperationRunner::StopAtBoundary(BoxOperation::Kind kind)
{
    InCallback guard(*this);
    for (Lane* lane : {&main_, &registers_}) {
        if (lane->running != nullptr && lane->running->kind() == kind)
            lane->running->StopAtBoundary();
        for (auto& op : lane->queue)
            if (op->kind() == kind)
                op->StopAtBoundary();
    }
}

void OperationRunner::UpdateWaiting()
{
    const bool busy = Busy();
    if (busy)
        ctx_.state.LinkFlags |= link_flag::Waiting;
    else
        ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Waiting);
    // Idle: nothing at all under way, register exchanges included.
    const bool active = busy || registers_.running != nullptr || !registers_.queue.empty();
    const bool becameIdle = wasBusy_ && !active;
    wasBusy_ = active;
    if (becameIdle)
        for (auto& handler : idleHandlers_)
            handler();
}

std::optional<std::uint32_t> OperationRunner::HeldReply() const
{
    return ctx_.heldReply ? ctx_.heldReply() : std::nullopt;
}

void OperationRunner::Retire(std::unique_ptr<BoxOperation> done)
{
    if (done == nullptr)
        return;
    done->SetNotices({});
    retired_.push_back(std::move(done));
    if (depth_ == 0)
        Reap();
}

void OperationRunner::Reap()
{
    // Destroyed from the event loop, never from inside one of their own
    // callbacks, which may still be on the stack below this call.
    if (reapPosted_)
        return;
    reapPosted_ = true;
    ctx_.Later([this, alive = alive_] {
        if (!*alive)
            return;
        reapPosted_ = false;
        // Inside a callback: the callback's end reaps them.
        if (depth_ > 0)
            return;
        std::vector<std::unique_ptr<BoxOperation>> gone = std::move(retired_);
        retired_.clear();
    });
}

} // namespace zevir
