// The 513-byte report frames and the pure encoders that fill them.
//
// One OutputReport serves every command for the whole run: an encoder sets
// only the bytes its command uses and leaves every other byte as the previous
// command left it, exactly as the box has always been driven.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/Protocol.h"

namespace zevir {

struct RegisterPair {
    std::uint8_t address;
    std::uint8_t value;
};

class Report {
public:
    using Bytes = std::array<std::uint8_t, proto::ReportSize>;

    std::uint8_t& operator[](std::size_t i) { return bytes_.at(i); }
    std::uint8_t operator[](std::size_t i) const { return bytes_.at(i); }
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return proto::ReportSize; }
    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }

    std::uint32_t code() const { return readU32(proto::CodeOffset); }
    void setCode(std::uint32_t code) { writeU32(proto::CodeOffset, code); }
    std::uint8_t channel() const { return bytes_[proto::ChannelOffset]; }
    std::uint8_t param1() const { return bytes_[proto::Param1Offset]; }
    std::uint8_t param2() const { return bytes_[proto::Param2Offset]; }

    std::uint16_t readU16(std::size_t offset) const;
    std::uint32_t readU32(std::size_t offset) const;
    void writeU16(std::size_t offset, std::uint16_t value);
    void writeU32(std::size_t offset, std::uint32_t value);

    // The ASCII text of `length` bytes at `offset`, for logs and tests.
    std::string_view text(std::size_t offset, std::size_t length) const;

private:
    Bytes bytes_{};
};

// Distinct names for the two directions keep call sites readable.
class OutputReport : public Report {};
class InputReport : public Report {};

// Writes sign and three digits of `value` into the four bytes at `pos`.
// Values outside -999..999 are clamped so the field never grows.
void PutNumberField(OutputReport& report, std::size_t pos, int value);

// Starts a command: report ID 0 and the code; nothing else changes.
void BeginCommand(OutputReport& report, std::uint32_t code);

// A binary command with the channel byte and, when given, Param1.
void PutChannelCommand(OutputReport& report, std::uint32_t code, std::uint8_t channel);
void PutChannelCommand(OutputReport& report, std::uint32_t code, std::uint8_t channel,
                       std::uint8_t param1);

// "S00" + three-letter mnemonic + sign and digits of `value` + CR LF.
void PutTextCommand(OutputReport& report, std::uint8_t channel, std::string_view mnemonic,
                    int value);
// "S00" + mnemonic + `field` written as is from byte 39, then CR LF at 43/44.
// The tenths lines ("EBG+2.2") and the fixed hidden test lines use this form;
// characters of `field` past byte 42 stay behind the line end.
void PutTextCommandField(OutputReport& report, std::uint8_t channel, std::string_view mnemonic,
                         std::string_view field);
// A whole fixed line from byte 33 (no "S00" added), then CR LF at 43/44.
void PutTextLine(OutputReport& report, std::uint8_t channel, std::string_view line);

// WriteRegisters: Param1 = pair count, pairs from byte 33. At most
// MaxRegisterPairs pairs are written; extra pairs are dropped.
void PutRegisterWrite(OutputReport& report, std::uint8_t channel,
                      std::span<const RegisterPair> pairs);
// ReadRegisters: Param1 = count, Param2 = bank, addresses at 33 + 2k.
void PutRegisterRead(OutputReport& report, std::uint8_t channel, std::uint8_t bank,
                     std::span<const std::uint8_t> addresses);

// A table packet: Channel = packet index, Param1 when given, then the payload
// bytes copied from byte 33 (bounded to the frame).
void PutTablePacket(OutputReport& report, std::uint32_t code, std::uint8_t index,
                    std::span<const std::uint8_t> payload);
void PutTablePacket(OutputReport& report, std::uint32_t code, std::uint8_t index,
                    std::uint8_t param1, std::span<const std::uint8_t> payload);

// The mesh commit writes the channel as a 32-bit value into bytes 9..12.
void PutMeshCommit(OutputReport& report, std::uint32_t channel);

}  // namespace zevir
