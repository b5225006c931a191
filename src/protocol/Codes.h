// The codes the tool passes between its parts (sides, corners, axes, blend
// areas, colours, test patterns, grid modes) and the protocol values each
// stands for. An int read from a file, a reply or a control becomes a code
// through CodeFrom, which checks its range; a table indexed by a code needs
// no further check. Each kind's order is the order the product sends, resets
// and shows a family in (left, right, top, bottom; red, green, blue...).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/Protocol.h"

namespace zevir {

enum class Side : std::uint8_t { Left, Right, Top, Bottom };
enum class Corner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Axis : std::uint8_t { Horizontal, Vertical };
// The black-level offsets outside and inside the blend zones.
enum class BlendArea : std::uint8_t { NonTransition, Transition };
enum class Colour : std::uint8_t { Red, Green, Blue };
// In the order of the pattern selector's items.
enum class Pattern : std::uint8_t { Off, White, Red, Green, Blue, Cyan, Magenta, Yellow };
// Control columns x rows; in the order of the mode buttons.
enum class GridMode : std::uint8_t {
    Grid2x2,
    Grid3x3,
    Grid5x3,
    Grid5x5,
    Grid9x5,
    Grid9x9,
    Grid17x17,
};

template <typename Code>
inline constexpr std::size_t CodeCount = 0;
template <>
inline constexpr std::size_t CodeCount<Side> = 4;
template <>
inline constexpr std::size_t CodeCount<Corner> = 4;
template <>
inline constexpr std::size_t CodeCount<Axis> = 2;
template <>
inline constexpr std::size_t CodeCount<BlendArea> = 2;
template <>
inline constexpr std::size_t CodeCount<Colour> = 3;
template <>
inline constexpr std::size_t CodeCount<Pattern> = 8;
template <>
inline constexpr std::size_t CodeCount<GridMode> = 7;

template <typename Code>
constexpr std::size_t Index(Code code)
{
    return static_cast<std::size_t>(code);
}

// Every code of a kind, in its order.
template <typename Code>
constexpr std::array<Code, CodeCount<Code>> AllCodes()
{
    std::array<Code, CodeCount<Code>> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<Code>(i);
    return codes;
}

// The code of an outside value; nothing when it is out of range.
template <typename Code>
constexpr std::optional<Code> CodeFrom(int value)
{
    if (value < 0 || static_cast<std::size_t>(value) >= CodeCount<Code>)
        return std::nullopt;
    return static_cast<Code>(value);
}

// A value per code, read only through a code.
template <typename Code, typename T>
struct CodeTable {
    std::array<T, CodeCount<Code>> values;

    constexpr const T& operator[](Code code) const { return values[Index(code)]; }
};

// TextCommand mnemonics by code.
inline constexpr CodeTable<Side, std::string_view> EdgeMnemonics{
    {proto::mn::EdgeLeft, proto::mn::EdgeRight, proto::mn::EdgeTop, proto::mn::EdgeBottom}};
inline constexpr CodeTable<Side, std::string_view> ShiftMnemonics{
    {proto::mn::ShiftLeft, proto::mn::ShiftRight, proto::mn::ShiftTop, proto::mn::ShiftBottom}};
inline constexpr CodeTable<Corner, std::string_view> CornerMnemonics{
    {proto::mn::CornerTL, proto::mn::CornerTR, proto::mn::CornerBL, proto::mn::CornerBR}};
inline constexpr CodeTable<BlendArea, CodeTable<Colour, std::string_view>> OffsetMnemonics{
    {{{{proto::mn::NonTransOffsetR, proto::mn::NonTransOffsetG, proto::mn::NonTransOffsetB}},
      {{proto::mn::TransOffsetR, proto::mn::TransOffsetG, proto::mn::TransOffsetB}}}}};
inline constexpr CodeTable<Colour, std::string_view> ColourGainMnemonics{
    {proto::mn::ColorGainR, proto::mn::ColorGainG, proto::mn::ColorGainB}};
inline constexpr CodeTable<Colour, std::string_view> ColourOffsetMnemonics{
    {proto::mn::ColorOffsetR, proto::mn::ColorOffsetG, proto::mn::ColorOffsetB}};
inline constexpr CodeTable<Axis, std::string_view> ZoomMnemonics{
    {proto::mn::HZoom, proto::mn::VZoom}};
inline constexpr CodeTable<Axis, std::string_view> PanMnemonics{{proto::mn::HPan, proto::mn::VPan}};
inline constexpr CodeTable<Side, std::string_view> OverLapMnemonics{
    {proto::mn::OverLapLeft, proto::mn::OverLapRight, proto::mn::OverLapTop,
     proto::mn::OverLapBottom}};

// Pattern register value by pattern.
inline constexpr CodeTable<Pattern, std::uint8_t> PatternCodes{
    {proto::pattern::Off, proto::pattern::White, proto::pattern::Red, proto::pattern::Green,
     proto::pattern::Blue, proto::pattern::Cyan, proto::pattern::Magenta,
     proto::pattern::Yellow}};

} // namespace zevir
