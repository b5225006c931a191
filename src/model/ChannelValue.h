// One slider-set value of a channel as its subsystem knows it: the field it
// is kept in, the slider's range and start, the TextCommand that sends it and
// the gap before its line when its group goes out one line after another.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "model/ChannelState.h"

namespace zevir {

struct ChannelValue {
    std::int32_t ChannelState::*field;
    int min;
    int max;
    int start;  // the slider's position before any channel is shown
    std::string_view mnemonic;
    int pauseBeforeMs;  // in the group's reset and in a project's push

    std::int32_t& in(ChannelState& ch) const { return ch.*field; }
    std::int32_t in(const ChannelState& ch) const { return ch.*field; }
    int clamp(int position) const { return std::clamp(position, min, max); }
};

}  // namespace zevir
