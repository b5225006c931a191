// Every slider value the box keeps as the last TextCommand line of its
// mnemonic, with the channel field that holds it in the tool. Written out
// here, not taken from the tool's own tables, so that a line sent with the
// wrong mnemonic or from the wrong field shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/ChannelState.h"

namespace zevir::test {

struct TextValueField {
    std::string_view mnemonic;
    std::int32_t ChannelState::*field;
};

inline constexpr TextValueField TextValueFields[] = {
    {"LEB", &ChannelState::EdgeLeft},
    {"REB", &ChannelState::EdgeRight},
    {"TEB", &ChannelState::EdgeTop},
    {"BEB", &ChannelState::EdgeBottom},
    {"EFL", &ChannelState::EdgeLeftShift},
    {"EFR", &ChannelState::EdgeRightShift},
    {"EFT", &ChannelState::EdgeTopShift},
    {"EFB", &ChannelState::EdgeBottomShift},
    {"OTL", &ChannelState::CornerTL},
    {"OTR", &ChannelState::CornerTR},
    {"OBL", &ChannelState::CornerBL},
    {"OBR", &ChannelState::CornerBR},
    {"EBG", &ChannelState::GammaTrans},
    {"EBA", &ChannelState::GammaGain},
    {"EBL", &ChannelState::Bias},
    {"ETR", &ChannelState::TransOffsetR},
    {"ETG", &ChannelState::TransOffsetG},
    {"ETB", &ChannelState::TransOffsetB},
    {"ENR", &ChannelState::NonTransOffsetR},
    {"ENG", &ChannelState::NonTransOffsetG},
    {"ENB", &ChannelState::NonTransOffsetB},
    {"EGR", &ChannelState::ColorGainR},
    {"EGG", &ChannelState::ColorGainG},
    {"EGB", &ChannelState::ColorGainB},
    {"EOR", &ChannelState::ColorOffsetR},
    {"EOG", &ChannelState::ColorOffsetG},
    {"EOB", &ChannelState::ColorOffsetB},
    {"HZM", &ChannelState::HZoom},
    {"VZM", &ChannelState::VZoom},
    {"HPN", &ChannelState::HPan},
    {"VPN", &ChannelState::VPan},
    {"OLE", &ChannelState::OverLapLeft},
    {"ORE", &ChannelState::OverLapRight},
    {"OTE", &ChannelState::OverLapTop},
    {"OBE", &ChannelState::OverLapBottom},
};

} // namespace zevir::test
