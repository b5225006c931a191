// The five profiles the box keeps per channel, and the line that makes the box
// load the warp program of a slot after Save to Box.
#pragma once

#include "link/Context.h"
#include "protocol/Protocol.h"

namespace zevir {

class BoxProfiles {
public:
    static constexpr int ProfileCount = proto::ProfileCount;
    // Slot 0..9 is loaded as warp program 6..15.
    static constexpr int WarpProgramBase = proto::WarpProgramBase;

    explicit BoxProfiles(Context& context) : ctx_(context) {}

    void RBProfileIdxClick(int tag);
    void BtnSaveProfileClick();
    void BtnLoadProfileClick();
    // "WPM" with SaveSlot + 6 for `channel` (the current one when negative);
    // the box acknowledges it.
    void SendLoadWarpProCoommamd(int channel = -1);

private:
    void SendProfileCommand(std::uint32_t code);

    Context& ctx_;
};

}  // namespace zevir
