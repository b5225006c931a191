// The adjust cursor and the test pattern are drawn by the box itself; the
// tool only writes their registers for the current channel.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "link/Context.h"
#include "protocol/Codes.h"

namespace zevir {

class BoxCursor {
public:
    explicit BoxCursor(Context& context) : ctx_(context) {}

    // Cursor position registers from the lattice position of the cursor point.
    void DrawCursor();
    // Writes an explicit output position (the uniformity cursor uses it too).
    void DrawCursorAt(int x, int y);
    void ShowCursor(int visible);
    // flag 0: the limit colour; otherwise the pattern's colour, white without one.
    void SetCursorColor(int flag);
    void EnablePattern(Pattern pattern);

    using Rgb = proto::CursorRgb;
    // Colour index 0 is the limit colour, 1..7 the patterns' colours; any
    // other index gives white.
    static Rgb CursorColour(int index);
    static std::uint8_t PatternCode(Pattern pattern) { return PatternCodes[pattern]; }
    static constexpr int PatternCount = static_cast<int>(CodeCount<Pattern>);

private:
    // Selects `bank`, writes `pairs` for the current channel and selects the
    // main bank again; nothing while the link is down.
    void WriteInBank(std::uint8_t bank, std::initializer_list<RegisterPair> pairs);

    Context& ctx_;
};

}  // namespace zevir
