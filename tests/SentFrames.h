// Reads back what the simulated box was sent: codes, TextCommand lines,
// register pairs and the time between frames. The offsets are the frame's
// documented ones, written out, so a wrong offset in the tool shows here.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/BoxRecords.h"

namespace zevir::test {

using Pairs = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

// Bytes 5..8, little-endian.
inline std::uint32_t CodeOf(const ReceivedReport& r)
{
    return static_cast<std::uint32_t>(r.bytes[5]) | static_cast<std::uint32_t>(r.bytes[6]) << 8 |
           static_cast<std::uint32_t>(r.bytes[7]) << 16 |
           static_cast<std::uint32_t>(r.bytes[8]) << 24;
}

inline std::vector<std::uint32_t> CodesOf(const std::vector<ReceivedReport>& frames)
{
    std::vector<std::uint32_t> out;
    for (const auto& f : frames)
        out.push_back(CodeOf(f));
    return out;
}

// Bytes 33..42 of a TextCommand frame: "S00" + mnemonic + four characters.
inline std::string LineOf(const ReceivedReport& r)
{
    return std::string(reinterpret_cast<const char*>(r.bytes.data()) + 33, 10);
}

// The lines of every TextCommand (0x3001) among the frames.
inline std::vector<std::string> Lines(const std::vector<ReceivedReport>& frames)
{
    std::vector<std::string> out;
    for (const auto& f : frames)
        if (CodeOf(f) == 0x3001)
            out.push_back(LineOf(f));
    return out;
}

// The (register, value) pairs of a register write: count in byte 10, pairs from byte 33.
inline Pairs PairsOf(const ReceivedReport& r)
{
    Pairs out;
    const std::size_t n = r.bytes[10];
    for (std::size_t k = 0; k < n && 34 + 2 * k < r.bytes.size(); ++k)
        out.emplace_back(r.bytes[33 + 2 * k], r.bytes[34 + 2 * k]);
    return out;
}

// Whether a register write carries this pair.
inline bool Carries(const ReceivedReport& r, std::uint8_t address, std::uint8_t value)
{
    for (const auto& [a, v] : PairsOf(r))
        if (a == address && v == value)
            return true;
    return false;
}

inline long long MsBetween(const ReceivedReport& a, const ReceivedReport& b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b.time - a.time).count();
}

} // namespace zevir::test
