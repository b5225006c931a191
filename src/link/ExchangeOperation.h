// A short fixed series of exchanges (register writes and reads): each frame
// is built when its turn comes, sent, and its reply handed to the caller.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "link/Context.h"
#include "link/BoxOperation.h"

namespace zevir {

class ExchangeOperation : public BoxOperation {
public:
    struct Exchange {
        // Fills the report; false when there is nothing to send after all.
        std::function<bool(OutputReport&)> encode;
        std::uint32_t reply = 0;
        std::function<void(const InputReport&)> taken;
    };

    // `channel`: the channel whose warp the operation replaces, -1 for none.
    ExchangeOperation(Context& context, Kind kind, std::string title,
                      std::vector<Exchange> exchanges, int channel = -1);

    Kind kind() const override { return kind_; }
    Step Start() override;
    bool Expects(std::uint32_t code) const override;
    Step OnReply(const InputReport& reply) override;
    void OnSilence() override;
    void OnAborted() override;
    OperationProgress progress() const override;
    int Channel() const override { return channel_; }

private:
    Step SendCurrent();

    Context& ctx_;
    Kind kind_;
    std::string title_;
    std::vector<Exchange> exchanges_;
    std::size_t at_ = 0;
    int channel_;
};

}  // namespace zevir
