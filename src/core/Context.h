// What every subsystem's operations work on: the shared state, the command
// port and the window. One Context exists per tool; subsystems hold a
// reference to it.
#pragma once

#include <functional>
#include <string_view>

#include "core/ToolState.h"
#include "core/ToolView.h"
#include "link/CommandPort.h"

namespace zevir {

struct Context {
    ToolState state;
    CommandPort port;
    ToolView* view = nullptr;
    // Blocking pause on the UI thread (the box needs these gaps between commands).
    std::function<void(int ms)> pause;

    Context();
    ToolView& ui() { return *view; }
    void Pause(int ms) { pause(ms); }
    // Whether the box acknowledges a TextCommand: the waiting bit is set as it goes.
    enum class Ack { None, Awaited };
    // "S00" + mnemonic + sign and digits for `channel` (the current one when
    // negative), while the link is up; returns whether it was written.
    bool SendTextCommand(std::string_view mnemonic, int value, Ack ack, int channel = -1);
};

}  // namespace zevir
