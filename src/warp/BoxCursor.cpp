#include "warp/BoxCursor.h"

#include <vector>

namespace zevir {

namespace {

using proto::reg::BankSelect;

// The cursor is drawn a little inside the lattice position, and inside the
// picture at the far edge.
int CursorCoordinate(int lattice, int extent)
{
    if (lattice == extent)
        return lattice - 16;
    if (lattice != 0)
        return lattice - 8;
    return 0;
}

}  // namespace

BoxCursor::Rgb BoxCursor::CursorColour(int index)
{
    const auto i = static_cast<std::size_t>(index);
    return proto::CursorColours[i < proto::CursorColourCount ? i : 1];
}

void BoxCursor::DrawCursor()
{
    const ChannelState& ch = ctx_.state.current();
    const auto col = static_cast<std::size_t>(ch.CursorCol) % GridSize;
    const auto row = static_cast<std::size_t>(ch.CursorRow) % GridSize;
    DrawCursorAt(CursorCoordinate(ch.LatticeX[col], ch.OutputWidth),
                 CursorCoordinate(ch.LatticeY[row], ch.OutputHeight));
}

void BoxCursor::DrawCursorAt(int x, int y)
{
    WriteInBank(proto::reg::CursorBank,
                {{proto::reg::CursorXLow, static_cast<std::uint8_t>(x & 0xFF)},
                 {proto::reg::CursorXHigh, static_cast<std::uint8_t>((x >> 8) & 0xFF)},
                 {proto::reg::CursorYLow, static_cast<std::uint8_t>(y & 0xFF)},
                 {proto::reg::CursorYHigh, static_cast<std::uint8_t>((y >> 8) & 0xFF)}});
}

void BoxCursor::ShowCursor(int visible)
{
    WriteInBank(proto::reg::CursorBank,
                {{proto::reg::CursorDisplay,
                  static_cast<std::uint8_t>(proto::reg::CursorHidden + visible)}});
}

void BoxCursor::SetCursorColor(int flag)
{
    if (ctx_.state.LinkFlags == 0)
        return;
    const int pattern = ctx_.state.current().PatternIndex;
    const Rgb c = CursorColour(flag == 0 ? 0 : (pattern != 0 ? pattern : 1));
    WriteInBank(proto::reg::CursorColourBank, {{proto::reg::CursorRed, c.red},
                                               {proto::reg::CursorGreen, c.green},
                                               {proto::reg::CursorBlue, c.blue}});
}

void BoxCursor::EnablePattern(Pattern pattern)
{
    WriteInBank(proto::reg::PatternBank, {{proto::reg::Pattern, PatternCode(pattern)}});
}

void BoxCursor::WriteInBank(std::uint8_t bank, std::initializer_list<RegisterPair> pairs)
{
    if (ctx_.state.LinkFlags == 0)
        return;
    std::vector<RegisterPair> all;
    all.reserve(pairs.size() + 2);
    all.push_back({BankSelect, bank});
    all.insert(all.end(), pairs.begin(), pairs.end());
    all.push_back({BankSelect, proto::reg::MainBank});
    PutRegisterWrite(ctx_.port.report(), static_cast<std::uint8_t>(ctx_.state.CurrentChannel),
                     all);
    ctx_.port.send();
}

}  // namespace zevir
