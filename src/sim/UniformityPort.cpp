#include "sim/UniformityPort.h"

#include "protocol/Protocol.h"

namespace zevir {

namespace {

using proto::UniGainBits;
using proto::UniOffsetBits;
// The gain's first copy follows the offset copies.
constexpr int GainStart = proto::UniPointCopies * UniOffsetBits;

std::uint32_t Bits(const std::array<std::uint8_t, proto::UniPointBytes>& data, int start, int width)
{
    std::uint32_t value = 0;
    for (int b = 0; b < width; ++b) {
        const int bit = start + b;
        if ((data[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1u)
            value |= 1u << b;
    }
    return value;
}

} // namespace

void UniformityPort::Write(std::uint8_t address, std::uint8_t value, UniformityTables& live)
{
    switch (address) {
    case proto::reg::UniEnable:
        if (value == proto::reg::UniPointWrite) {
            open_ = true;
            indexBytes_ = 0;
            index_ = 0;
            dataBytes_ = 0;
        } else {
            open_ = false;
            live.enable = value & 1u;
        }
        break;
    case proto::reg::UniIndex:
        if (open_ && indexBytes_ < proto::UniIndexBytes)
            index_ |= static_cast<std::uint32_t>(value) << (8 * indexBytes_++);
        break;
    case proto::reg::UniData:
        if (!open_ || dataBytes_ >= static_cast<int>(data_.size()))
            break;
        data_[static_cast<std::size_t>(dataBytes_++)] = value;
        // A point outside the tables is dropped, as the box ignores it.
        if (dataBytes_ == static_cast<int>(data_.size()) && indexBytes_ == proto::UniIndexBytes &&
            index_ < static_cast<std::uint32_t>(UniEntries)) {
            const std::uint32_t raw = Bits(data_, 0, UniOffsetBits);
            const auto offset =
                static_cast<std::int32_t>(raw) -
                ((raw & (1u << (UniOffsetBits - 1))) != 0 ? (1 << UniOffsetBits) : 0);
            live.offset.at(index_) = offset;
            live.gain.at(index_) = static_cast<std::int32_t>(Bits(data_, GainStart, UniGainBits));
        }
        break;
    default:
        break;
    }
}

} // namespace zevir
