// The uniformity grid of the current channel: a gain and an offset for every
// point 64 pixels apart, a cursor the box draws on the output, point writes
// into the box's live correction and the two table packets of a save.
//
// The cursor is kept inside the grid of the current output resolution and
// no entry index ever leaves the 680-entry tables, whatever the box reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "blend/BlendZones.h"
#include "link/Context.h"
#include "protocol/Protocol.h"
#include "warp/BoxCursor.h"

namespace zevir {

struct UniPoint {
    int gain = 0;
    int offset = 0;
    bool operator==(const UniPoint&) const = default;
};

class Uniformity {
  public:
    enum class Move { Left, Right, Up, Down };

    static constexpr int Spacing = 64;                 // output pixels between grid points
    static constexpr int MaxColumn = UniRowStride - 1; // 31
    static constexpr int MaxRow = (UniEntries - UniRowStride) / UniRowStride; // 20
    static constexpr int MaxGain = 16383;
    static constexpr int MinOffset = -512;
    static constexpr int MaxOffset = 511;
    static constexpr int UnityGain = proto::UniGainUnity;
    static constexpr int PacketCount = proto::UniPacketCount;
    static constexpr int EntriesPerPacket = proto::UniEntriesPerPacket;
    static constexpr int PacketBytes =
        EntriesPerPacket * static_cast<int>(proto::UniEntryBytes); // 480
    // The last byte of the frame carries the enable flag in the last offset packet.
    static constexpr std::size_t EnableByte = proto::UniEnableByte;

    explicit Uniformity(Context& context)
        : ctx_(context)
        , cursor_(context)
        , zones_(context)
    {
    }

    // Last column and row of a channel's grid: ceil(size / 64), bounded to the table.
    static int LastColumn(const ChannelState& ch);
    static int LastRow(const ChannelState& ch);
    // Brings the cursor back inside the grid (after the resolution shrank).
    static void ClampCursor(ChannelState& ch);
    // Table entry of the cursor point, always within 0..679.
    static std::size_t EntryIndex(const ChannelState& ch);
    // Gain and offset stored at the cursor point.
    static UniPoint PointAtCursor(const ChannelState& ch);
    // Output position the box draws the cursor at.
    static std::pair<int, int> CursorPosition(const ChannelState& ch);
    // The nine data bytes of a point write: three 10-bit offsets, then three
    // 14-bit gains, least significant bit first.
    static std::array<std::uint8_t, proto::UniPointBytes> PackPoint(int gain, int offset);

    // Box commands.
    void SetUniformityEnable(int flag);
    void UpdateUniformity(int gain, int offset);
    void DrawUniformityCursor();
    void ResetUniformity();
    void InitUniformity();
    // Packet `index` (0..5) of a gain (0x1004) or offset (0x1005) table:
    // 120 entries as 32-bit little-endian words, 80 in the last packet, whose
    // offset table also carries the enable flag in the frame's last byte.
    static void PutTablePacket(OutputReport& report, std::uint32_t code,
                               const std::array<std::int32_t, UniEntries>& table, int index,
                               std::optional<bool> enable);

    // Operator actions. Each returns the values the two sliders should show.
    // Applies the slider values to the cursor point.
    void Update(UniPoint sliders);
    UniPoint MoveCursor(Move move, UniPoint sliders);
    UniPoint Reset();
    void SetEnableFlag(bool on);
    void SetAutoUpdate(bool on);

    // The page came to the front: pattern off, white cursor at the grid
    // point, cursor shown, blend marker off.
    void UniformityTabShown();

  private:
    std::uint8_t channelByte() const
    {
        return static_cast<std::uint8_t>(ctx_.state.CurrentChannel & 3);
    }

    Context& ctx_;
    BoxCursor cursor_;
    BlendZones zones_;
};

} // namespace zevir
