// One TextCommand line as the box reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zevir {

struct TextLine {
    std::uint8_t channel = 0;
    std::string text;     // bytes 33..42 as sent, e.g. "S00EBG+2.2"
    std::string mnemonic; // "EBG", "VKY", or the whole fixed line "B39CHOD901"
    // The number of the line; tenths lines ("+2.2") hold tenths (22).
    // Empty for the fixed test lines.
    std::optional<int> value;
    bool tenths = false;
    bool operator==(const TextLine&) const = default;

    // Reads the ten characters of a line; nothing when they are not one of
    // the forms the tool writes.
    static std::optional<TextLine> Parse(std::uint8_t channel, std::string_view line);
};

} // namespace zevir
