// Reads back what the simulated box was sent: TextCommand lines, register
// pairs and the time between frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "link/Protocol.h"
#include "sim/BoxRecords.h"

namespace zevir::test {

// Bytes 33..42 of a TextCommand frame: "S00" + mnemonic + four characters.
inline std::string LineOf(const ReceivedReport& r)
{
    return std::string(reinterpret_cast<const char*>(r.bytes.data()) + proto::TextPrefixOffset, 10);
}

inline std::vector<std::string> Lines(const std::vector<ReceivedReport>& frames)
{
    std::vector<std::string> out;
    for (const auto& f : frames)
        if (f.code() == proto::cmd::TextCommand)
            out.push_back(LineOf(f));
    return out;
}

inline std::vector<std::pair<std::uint8_t, std::uint8_t>> PairsOf(const ReceivedReport& r)
{
    std::vector<std::pair<std::uint8_t, std::uint8_t>> out;
    const std::size_t n = r.bytes[proto::Param1Offset];
    for (std::size_t k = 0; k < n; ++k)
        out.emplace_back(r.bytes[proto::PayloadOffset + 2 * k],
                         r.bytes[proto::PayloadOffset + 2 * k + 1]);
    return out;
}

inline long long MsBetween(const ReceivedReport& a, const ReceivedReport& b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b.time - a.time).count();
}

} // namespace zevir::test
