#include "sim/TextLine.h"

#include <algorithm>
#include <array>

#include "protocol/Protocol.h"

namespace zevir {

namespace {

constexpr auto KnownMnemonics = std::to_array<std::string_view>({
    proto::mn::EdgeLeft,
    proto::mn::EdgeRight,
    proto::mn::EdgeTop,
    proto::mn::EdgeBottom,
    proto::mn::ShiftLeft,
    proto::mn::ShiftRight,
    proto::mn::ShiftTop,
    proto::mn::ShiftBottom,
    proto::mn::CornerTL,
    proto::mn::CornerTR,
    proto::mn::CornerBL,
    proto::mn::CornerBR,
    proto::mn::GammaTransition,
    proto::mn::GammaGain,
    proto::mn::GammaBias,
    proto::mn::TransOffsetR,
    proto::mn::TransOffsetG,
    proto::mn::TransOffsetB,
    proto::mn::NonTransOffsetR,
    proto::mn::NonTransOffsetG,
    proto::mn::NonTransOffsetB,
    proto::mn::ColorGainR,
    proto::mn::ColorGainG,
    proto::mn::ColorGainB,
    proto::mn::ColorOffsetR,
    proto::mn::ColorOffsetG,
    proto::mn::ColorOffsetB,
    proto::mn::HZoom,
    proto::mn::VZoom,
    proto::mn::HPan,
    proto::mn::VPan,
    proto::mn::OverLapLeft,
    proto::mn::OverLapRight,
    proto::mn::OverLapTop,
    proto::mn::OverLapBottom,
    proto::mn::ResetChannel,
    proto::mn::LoadWarpProgram,
    proto::mn::TestKeystone,
});

// Sign and three characters.
constexpr std::size_t NumberFieldLength = proto::TextCrOffset - proto::NumberFieldOffset;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
int Digit(char c)
{
    return c - '0';
}

} // namespace

std::optional<TextLine> TextLine::Parse(std::uint8_t channel, std::string_view line)
{
    TextLine out;
    out.channel = channel;
    out.text = std::string(line);
    if (line == proto::TestLine) {
        out.mnemonic = std::string(line);
        return out;
    }
    if (line.substr(0, proto::TextPrefix.size()) != proto::TextPrefix)
        return std::nullopt;
    const std::string_view mnemonic =
        line.substr(proto::MnemonicOffset - proto::TextPrefixOffset, proto::MnemonicLength);
    if (std::find(KnownMnemonics.begin(), KnownMnemonics.end(), mnemonic) == KnownMnemonics.end())
        return std::nullopt;
    out.mnemonic = std::string(mnemonic);
    const std::string_view field = line.substr(proto::NumberFieldOffset - proto::TextPrefixOffset);
    if (mnemonic == proto::mn::TestKeystone && field == proto::TestKeystoneField)
        return out;
    if (field.size() != NumberFieldLength || (field[0] != '+' && field[0] != '-'))
        return std::nullopt;
    const int sign = field[0] == '-' ? -1 : 1;
    const char a = field[1], b = field[2], c = field[3];
    if (IsDigit(a) && IsDigit(b) && IsDigit(c)) {
        out.value = sign * (Digit(a) * 100 + Digit(b) * 10 + Digit(c));
    } else if (IsDigit(a) && b == '.' && IsDigit(c)) {
        out.value = sign * (Digit(a) * 10 + Digit(c)); // "2.2": tenths
        out.tenths = true;
    } else if (IsDigit(a) && IsDigit(b) && c == '.') {
        out.value = sign * (Digit(a) * 100 + Digit(b) * 10); // "10.": whole tenths cut off
        out.tenths = true;
    } else {
        return std::nullopt;
    }
    return out;
}

} // namespace zevir
