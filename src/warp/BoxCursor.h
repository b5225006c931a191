// The adjust cursor and the test pattern are drawn by the box itself; the
// tool only writes their registers for the current channel.
#pragma once

#include <cstdint>

#include "link/Context.h"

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
    void EnablePattern(int index);

    struct Rgb {
        std::uint8_t red, green, blue;
    };
    static Rgb CursorColour(int index);
    static std::uint8_t PatternCode(int index);
    static constexpr int PatternCount = 8;

private:
    Context& ctx_;
};

}  // namespace zevir
