/*
 * Works through a list of exchanges, with at_ marking the current one. Start and OnReply both end
 * in SendCurrent, which sends frames until one needs a reply or the list is done. Silence and a
 * lost link only record an outcome.
 */
#include "link/ExchangeOperation.h"

namespace zevir {

ExchangeOperation::ExchangeOperation(Context& context, Kind kind, std::string title,
                                     std::vector<Exchange> exchanges, int channel)
    : ctx_(context)
    , kind_(kind)
    , title_(std::move(title))
    , exchanges_(std::move(exchanges))
    , channel_(channel)
{
}

BoxOperation::Step ExchangeOperation::Start()
{
    at_ = 0;
    return SendCurrent();
}

BoxOperation::Step ExchangeOperation::SendCurrent()
{
    // An entry with nothing to send, or with reply 0, is passed over in the same call. With
    // replies {0, 5}, and both encoding, Start sends both frames and returns Continue with at_ at
    // 1.
    while (at_ < exchanges_.size()) {
        Exchange& e = exchanges_[at_];
        if (e.encode(ctx_.port.report())) {
            ctx_.port.send();
            if (e.reply != 0)
                return Step::Continue;
        }
        ++at_;
    }
    return Step::Finished;
}

bool ExchangeOperation::Expects(std::uint32_t code) const
{
    return at_ < exchanges_.size() && exchanges_[at_].reply == code;
}

BoxOperation::Step ExchangeOperation::OnReply(const InputReport& reply)
{
    if (exchanges_[at_].taken)
        exchanges_[at_].taken(reply);
    ++at_;
    return SendCurrent();
}

void ExchangeOperation::OnSilence()
{
    const std::string text = title_ + ": the box did not answer";
    ctx_.ui().AppendLog(text);
    SetOutcome(OperationResult::Failed, text);
}

void ExchangeOperation::OnAborted()
{
    SetOutcome(OperationResult::Aborted, title_ + ": the link went down");
}

OperationProgress ExchangeOperation::progress() const
{
    return {title_, static_cast<int>(at_), static_cast<int>(exchanges_.size())};
}

}  // namespace zevir
