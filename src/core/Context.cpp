#include "core/Context.h"

#include "core/NullView.h"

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

bool Context::SendTextCommand(std::string_view mnemonic, int value, Ack ack, int channel)
{
    if (!state.connected())
        return false;
    const int target = channel < 0 ? state.CurrentChannel : channel;
    PutTextCommand(port.report(), static_cast<std::uint8_t>(target & 3), mnemonic, value);
    if (ack == Ack::Awaited)
        state.LinkFlags |= link_flag::Waiting;
    port.send();
    return true;
}

}  // namespace zevir
