#include "protocol/Report.h"

#include <algorithm>
#include <cstdlib>

namespace zevir {

std::uint16_t Report::readU16(std::size_t offset) const
{
    return static_cast<std::uint16_t>(bytes_.at(offset) | (bytes_.at(offset + 1) << 8));
}

std::uint32_t Report::readU32(std::size_t offset) const
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(bytes_.at(offset + i)) << (8 * i);
    return v;
}

void Report::writeU16(std::size_t offset, std::uint16_t value)
{
    bytes_.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    bytes_.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void Report::writeU32(std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes_.at(offset + i) = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

std::string_view Report::text(std::size_t offset, std::size_t length) const
{
    offset = std::min(offset, bytes_.size());
    length = std::min(length, bytes_.size() - offset);
    return {reinterpret_cast<const char*>(bytes_.data()) + offset, length};
}

void PutNumberField(OutputReport& report, std::size_t pos, int value)
{
    value = std::clamp(value, -999, 999);
    report[pos + 1] = '0';
    report[pos + 2] = '0';
    report[pos + 3] = '0';
    report[pos] = value < 0 ? '-' : '+';
    int rest = std::abs(value);
    std::size_t at = pos + 3;
    do {
        report[at] = static_cast<std::uint8_t>('0' + rest % 10);
        rest /= 10;
        --at;
    } while (rest != 0 && at > pos);
}

void BeginCommand(OutputReport& report, std::uint32_t code)
{
    report[proto::ReportIdOffset] = 0;
    report.setCode(code);
}

void PutChannelCommand(OutputReport& report, std::uint32_t code, std::uint8_t channel)
{
    BeginCommand(report, code);
    report[proto::ChannelOffset] = channel;
}

void PutChannelCommand(OutputReport& report, std::uint32_t code, std::uint8_t channel,
                       std::uint8_t param1)
{
    PutChannelCommand(report, code, channel);
    report[proto::Param1Offset] = param1;
}

namespace {

void PutTextHead(OutputReport& report, std::uint8_t channel, std::string_view mnemonic)
{
    PutChannelCommand(report, proto::cmd::TextCommand, channel);
    for (std::size_t i = 0; i < proto::TextPrefix.size(); ++i)
        report[proto::TextPrefixOffset + i] = static_cast<std::uint8_t>(proto::TextPrefix[i]);
    for (std::size_t i = 0; i < proto::MnemonicLength; ++i)
        report[proto::MnemonicOffset + i] =
            static_cast<std::uint8_t>(i < mnemonic.size() ? mnemonic[i] : ' ');
}

void PutLineEnd(OutputReport& report)
{
    report[proto::TextCrOffset] = proto::TextCr;
    report[proto::TextLfOffset] = proto::TextLf;
}

void PutAscii(OutputReport& report, std::size_t pos, std::string_view text)
{
    for (std::size_t i = 0; i < text.size() && pos + i < report.size(); ++i)
        report[pos + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace

void PutTextCommand(OutputReport& report, std::uint8_t channel, std::string_view mnemonic,
                    int value)
{
    PutTextHead(report, channel, mnemonic);
    PutNumberField(report, proto::NumberFieldOffset, value);
    PutLineEnd(report);
}

void PutTextCommandField(OutputReport& report, std::uint8_t channel, std::string_view mnemonic,
                         std::string_view field)
{
    PutTextHead(report, channel, mnemonic);
    PutAscii(report, proto::NumberFieldOffset, field);
    PutLineEnd(report);
}

void PutTextLine(OutputReport& report, std::uint8_t channel, std::string_view line)
{
    PutChannelCommand(report, proto::cmd::TextCommand, channel);
    PutAscii(report, proto::TextPrefixOffset, line);
    PutLineEnd(report);
}

void PutRegisterWrite(OutputReport& report, std::uint8_t channel,
                      std::span<const RegisterPair> pairs)
{
    const std::size_t n = std::min(pairs.size(), proto::MaxRegisterPairs);
    PutChannelCommand(report, proto::cmd::WriteRegisters, channel, static_cast<std::uint8_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
        report[proto::PayloadOffset + 2 * k] = pairs[k].address;
        report[proto::PayloadOffset + 2 * k + 1] = pairs[k].value;
    }
}

void PutRegisterRead(OutputReport& report, std::uint8_t channel, std::uint8_t bank,
                     std::span<const std::uint8_t> addresses)
{
    const std::size_t n = std::min(addresses.size(), proto::MaxRegisterRead);
    PutChannelCommand(report, proto::cmd::ReadRegisters, channel, static_cast<std::uint8_t>(n));
    report[proto::Param2Offset] = bank;
    for (std::size_t k = 0; k < n; ++k)
        report[proto::PayloadOffset + 2 * k] = addresses[k];
}

void PutTablePacket(OutputReport& report, std::uint32_t code, std::uint8_t index,
                    std::span<const std::uint8_t> payload)
{
    PutChannelCommand(report, code, index);
    const std::size_t n = std::min(payload.size(), report.size() - proto::PayloadOffset);
    std::copy_n(payload.begin(), n, report.data() + proto::PayloadOffset);
}

void PutTablePacket(OutputReport& report, std::uint32_t code, std::uint8_t index,
                    std::uint8_t param1, std::span<const std::uint8_t> payload)
{
    PutTablePacket(report, code, index, payload);
    report[proto::Param1Offset] = param1;
}

void PutMeshCommit(OutputReport& report, std::uint32_t channel)
{
    BeginCommand(report, proto::cmd::MeshCommit);
    report.writeU32(proto::ChannelOffset, channel);
}

}  // namespace zevir
