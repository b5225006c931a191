#include "link/Context.h"

#include "model/NullView.h"
#include "link/OperationRunner.h"

#include <chrono>
#include <thread>

namespace zevir {

namespace {

// Until a window is attached, UI side effects go nowhere.
NullView nullView;

}  // namespace

Context::Context()
    : view(&nullView)
    , pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

bool Context::SendTextCommand(std::string_view mnemonic, int value, Ack ack, int channel,
                              AckHandler acked)
{
    if (!state.connected())
        return false;
    const int target = channel < 0 ? state.CurrentChannel : channel;
    PutTextCommand(port.report(), static_cast<std::uint8_t>(target & 3), mnemonic, value);
    return SendText(ack, std::move(acked));
}

bool Context::SendText(Ack ack, AckHandler acked)
{
    if (!state.connected())
        return false;
    const bool sent = port.send();
    if (sent && ack == Ack::Awaited && runner != nullptr) {
        const OutputReport& r = port.report();
        std::string line;
        for (std::size_t i = proto::TextPrefixOffset; i < proto::TextCrOffset; ++i)
            line += static_cast<char>(r[i]);
        runner->ExpectTextAck(line + " on CH " + std::to_string(r.channel() + 1),
                              std::move(acked));
    }
    return sent;
}

}  // namespace zevir
