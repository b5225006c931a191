// The X or Y warp table the box applies: 125 mesh columns x 78 mesh rows of
// 16-bit words in sixteenths of a pixel, column-major, one entry per 16 pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zevir {

// A table word in sixteenths of a pixel as the computation wrote it: words
// from 0xC000 up stand for the negative values (left of or above the picture).
inline constexpr std::int32_t DecodeMeshWord(std::uint16_t word)
{
    return word >= 0xC000u ? static_cast<std::int32_t>(word) - 65536 : word;
}

struct MeshTable {
    static constexpr int Cols = 125;
    static constexpr int Rows = 78;
    static constexpr std::size_t Words = static_cast<std::size_t>(Cols) * Rows;
    static constexpr int PixelsPerPoint = 16;
    static constexpr int SubPixels = 16;  // word units in one pixel

    std::array<std::uint16_t, Words> words{};

    std::uint16_t& at(int col, int row) { return words.at(static_cast<std::size_t>(col) * Rows + row); }
    std::uint16_t at(int col, int row) const
    {
        return words.at(static_cast<std::size_t>(col) * Rows + row);
    }
};

}  // namespace zevir
