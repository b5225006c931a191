/*
 * Edits a gain and offset grid of the current channel at a cursor point and turns the edits into
 * commands for the box. An edit is bounded, stored in the channel's tables, packed into register
 * pairs and written to the port's shared report. That report must be filled before SendOrHold,
 * which either sends it or queues it. Tables and flags change even without a connection, while the
 * enable, point and reset commands are skipped then. Cursor moves also redraw the cursor through
 * BoxCursor.
 */
#include "uniformity/Uniformity.h"

#include <algorithm>

#include "model/ChannelDefaults.h"

namespace zevir {

namespace {

using proto::reg::BankSelect;

constexpr int OffsetBits = proto::UniOffsetBits;
constexpr int GainBits = proto::UniGainBits;
constexpr int PointDataBytes = proto::UniPointBytes;

// Writes the frame in the report. While a project push runs, the operator's
// points, flag and reset wait behind it with the slider lines, in order:
// sent at once they would be undone by the push's own reset and points.
void SendOrHold(Context& ctx)
{
    if (LineScript* held = ctx.Diverted()) {
        held->Add(ctx.port.report());
        return;
    }
    ctx.port.send();
}

// A cursor step off one end of the grid comes in at the other.
int Wrapped(int at, int last)
{
    // With last = 30, 31 becomes 0 and -1 becomes 30. With last = 0, a step either way stays at 0.
    if (at > last)
        return 0;
    return at < 0 ? last : at;
}

int LastIndex(int size, int bound)
{
    // An unknown or zero size leaves a single point, so the later clamps still have a valid range.
    if (size <= 0)
        return 0;
    // Rounds up, so the last point lies on or past the edge: 1920 gives 30, 1080 gives 17 (at
    // 1088), and 4000 would give 63 but is held to the bound of 31.
    return std::min((size + Uniformity::Spacing - 1) / Uniformity::Spacing, bound);
}

// The cursor is drawn a little inside the point; on or past the far edge it
// is pulled back inside the picture.
int CursorCoordinate(int index, int extent, int pullBack)
{
    // For a width of 1920 and a pull-back of 16, index 0 gives 0, index 1 gives 56, and index 30
    // lands on 1920 and is drawn at 1904.
    const int at = Uniformity::Spacing * index;
    int drawn = 0;
    if (at < extent)
        drawn = at != 0 ? at - 8 : 0;
    else
        drawn = at - pullBack;
    // With an extent of 0, index 0 takes the pull-back branch and would be negative.
    return std::max(drawn, 0);
}

} // namespace

int Uniformity::LastColumn(const ChannelState& ch)
{
    return LastIndex(ch.OutputWidth, MaxColumn);
}

int Uniformity::LastRow(const ChannelState& ch)
{
    return LastIndex(ch.OutputHeight, MaxRow);
}

void Uniformity::ClampCursor(ChannelState& ch)
{
    // Changes the stored cursor, unlike EntryIndex and CursorPosition, which bound local copies of
    // a const channel.
    ch.UniCursorX = std::clamp(ch.UniCursorX, 0, LastColumn(ch));
    ch.UniCursorY = std::clamp(ch.UniCursorY, 0, LastRow(ch));
}

std::size_t Uniformity::EntryIndex(const ChannelState& ch)
{
    const int x = std::clamp(ch.UniCursorX, 0, LastColumn(ch));
    const int y = std::clamp(ch.UniCursorY, 0, LastRow(ch));
    // Row-major with 32 entries to a row: column 30, row 17 gives 17 * 32 + 30 = 574. The largest
    // result is 20 * 32 + 31 = 671.
    return static_cast<std::size_t>(y * UniRowStride + x);
}

UniPoint Uniformity::PointAtCursor(const ChannelState& ch)
{
    const std::size_t i = EntryIndex(ch);
    return {ch.UniGain.at(i), ch.UniOffset.at(i)};
}

std::pair<int, int> Uniformity::CursorPosition(const ChannelState& ch)
{
    const int x = std::clamp(ch.UniCursorX, 0, LastColumn(ch));
    const int y = std::clamp(ch.UniCursorY, 0, LastRow(ch));
    // The pull-back is 16 across and 32 down, so row 17 of a 1080-line picture is drawn at 1088 -
    // 32 = 1056.
    return {CursorCoordinate(x, ch.OutputWidth, 16), CursorCoordinate(y, ch.OutputHeight, 32)};
}

std::array<std::uint8_t, proto::UniPointBytes> Uniformity::PackPoint(int gain, int offset)
{
    const auto g = static_cast<std::uint32_t>(std::clamp(gain, 0, MaxGain));
    // The mask keeps the low ten bits of the two's complement value, so -1 becomes 0x3FF and -512
    // becomes 0x200.
    const auto o = static_cast<std::uint32_t>(std::clamp(offset, MinOffset, MaxOffset)) &
                   ((1u << OffsetBits) - 1);
    std::array<std::uint8_t, PointDataBytes> bytes{};
    // Shared by all put calls, so fields follow each other without padding: 3 * 10 + 3 * 14 = 72
    // bits fill the nine bytes exactly.
    int bit = 0;
    auto put = [&](std::uint32_t value, int width) {
        for (int b = 0; b < width; ++b, ++bit)
            if ((value >> b) & 1u)
                bytes[static_cast<std::size_t>(bit / 8)] |=
                    static_cast<std::uint8_t>(1u << (bit % 8));
    };
    // Offsets must come before gains. An offset of 1 sets bits 0, 10 and 20, so the first three
    // bytes are 0x01, 0x04 and 0x10 when the gain is 0.
    for (int copy = 0; copy < proto::UniPointCopies; ++copy)
        put(o, OffsetBits);
    for (int copy = 0; copy < proto::UniPointCopies; ++copy)
        put(g, GainBits);
    return bytes;
}

void Uniformity::SetUniformityEnable(int flag)
{
    if (!ctx_.state.connected())
        return;
    // The uniformity bank is selected first and the main bank again last, so that later register
    // writes do not land in the uniformity bank.
    const std::array<RegisterPair, 3> pairs{{
        {BankSelect, proto::reg::UniformityBank},
        {proto::reg::UniEnable, static_cast<std::uint8_t>(flag != 0 ? 1 : 0)},
        {BankSelect, proto::reg::MainBank},
    }};
    PutRegisterWrite(ctx_.port.report(), channelByte(), pairs);
    SendOrHold(ctx_);
}

// Sends one point without storing it in the tables; Update does the storing.
void Uniformity::UpdateUniformity(int gain, int offset)
{
    if (!ctx_.state.connected())
        return;
    ChannelState& ch = ctx_.state.current();
    ClampCursor(ch);
    const std::size_t i = EntryIndex(ch);
    const auto data = PackPoint(gain, offset);
    // Exactly full: two opening pairs, two index pairs, nine data pairs and two closing pairs.
    // Another pair needs a larger array.
    std::array<RegisterPair, 15> pairs{};
    std::size_t n = 0;
    pairs[n++] = {BankSelect, proto::reg::UniformityBank};
    pairs[n++] = {proto::reg::UniEnable, proto::reg::UniPointWrite};
    // The index goes low byte first to the same register: entry 574 is 0x23E, sent as 0x3E and
    // then 0x02.
    pairs[n++] = {proto::reg::UniIndex, static_cast<std::uint8_t>(i & 0xFF)};
    pairs[n++] = {proto::reg::UniIndex, static_cast<std::uint8_t>((i >> 8) & 0xFF)};
    for (std::uint8_t d : data)
        pairs[n++] = {proto::reg::UniData, d};
    // The point write put another value in this register, so the channel's own enable flag is
    // written back.
    pairs[n++] = {proto::reg::UniEnable, static_cast<std::uint8_t>(ch.UniEnable != 0 ? 1 : 0)};
    pairs[n++] = {BankSelect, proto::reg::MainBank};
    PutRegisterWrite(ctx_.port.report(), channelByte(), pairs);
    SendOrHold(ctx_);
}

void Uniformity::DrawUniformityCursor()
{
    ChannelState& ch = ctx_.state.current();
    ClampCursor(ch);
    const auto [x, y] = CursorPosition(ch);
    cursor_.DrawCursorAt(x, y);
}

void Uniformity::ResetUniformity()
{
    if (!ctx_.state.connected())
        return;
    // Sends the command alone; the channel's tables are put back by InitUniformity.
    PutChannelCommand(ctx_.port.report(), proto::cmd::ResetUniformity, channelByte());
    SendOrHold(ctx_);
}

void Uniformity::InitUniformity()
{
    InitUniformityTables(ctx_.state.current());
}

void Uniformity::PutTablePacket(OutputReport& report, std::uint32_t code,
                                const std::array<std::int32_t, UniEntries>& table, int index,
                                std::optional<bool> enable)
{
    // An index outside the table's packets leaves the report untouched.
    if (index < 0 || index >= PacketCount)
        return;
    const int first = index * EntriesPerPacket;
    // Packet 5 starts at entry 600 and has 80 left, filling 320 of 480 bytes; the rest stay zero.
    const int count = std::min(EntriesPerPacket, UniEntries - first);
    std::array<std::uint8_t, PacketBytes> payload{};
    for (int k = 0; k < count; ++k) {
        // The unsigned conversion keeps the bit pattern, so an offset of -1 becomes four 0xFF
        // bytes.
        const auto v = static_cast<std::uint32_t>(table.at(static_cast<std::size_t>(first + k)));
        for (int b = 0; b < 4; ++b)
            payload[static_cast<std::size_t>(4 * k + b)] =
                static_cast<std::uint8_t>((v >> (8 * b)) & 0xFF);
    }
    // The last packet has unused bytes at its end, so the flag overwrites no entry. An empty
    // optional leaves the byte zero.
    if (enable && index == PacketCount - 1)
        payload.back() = static_cast<std::uint8_t>(*enable ? 1 : 0);
    // The qualifier is needed because the member function of the same name hides the namespace
    // one.
    zevir::PutTablePacket(report, code, static_cast<std::uint8_t>(index), payload);
}

void Uniformity::Update(UniPoint sliders)
{
    ChannelState& ch = ctx_.state.current();
    ClampCursor(ch);
    const std::size_t i = EntryIndex(ch);
    // Bounded before storing, so the table holds the same values that are sent.
    const int gain = std::clamp(sliders.gain, 0, MaxGain);
    const int offset = std::clamp(sliders.offset, MinOffset, MaxOffset);
    ch.UniGain.at(i) = gain;
    ch.UniOffset.at(i) = offset;
    UpdateUniformity(gain, offset);
    ch.UniLastOffset = offset;
    ch.UniLastGain = gain;
}

UniPoint Uniformity::MoveCursor(Move move, UniPoint sliders)
{
    ChannelState& ch = ctx_.state.current();
    // The cursor must be inside the grid before the step, since Wrapped handles one step past
    // either end.
    ClampCursor(ch);
    const int nx = LastColumn(ch);
    const int ny = LastRow(ch);
    switch (move) {
    case Move::Right:
        ch.UniCursorX = Wrapped(ch.UniCursorX + 1, nx);
        break;
    case Move::Left:
        ch.UniCursorX = Wrapped(ch.UniCursorX - 1, nx);
        break;
    case Move::Down:
        ch.UniCursorY = Wrapped(ch.UniCursorY + 1, ny);
        break;
    case Move::Up:
        ch.UniCursorY = Wrapped(ch.UniCursorY - 1, ny);
        break;
    }
    DrawUniformityCursor();
    // With auto-update on, the slider values are written to the point just reached and the sliders
    // stay as they are. Otherwise the sliders take the values stored there.
    if (ch.UniAutoUpdate != 0) {
        Update(sliders);
        return sliders;
    }
    return PointAtCursor(ch);
}

UniPoint Uniformity::Reset()
{
    // The tables are refilled first, so the values returned for the sliders are the fresh
    // defaults, even without a connection.
    InitUniformity();
    ResetUniformity();
    return PointAtCursor(ctx_.state.current());
}

void Uniformity::SetEnableFlag(bool on)
{
    // Stored before sending, because later point writes read this flag to restore the enable
    // register.
    ctx_.state.current().UniEnable = on ? 1 : 0;
    SetUniformityEnable(ctx_.state.current().UniEnable);
}

void Uniformity::SetAutoUpdate(bool on)
{
    // Nothing is sent; the next cursor move reads the flag.
    ctx_.state.current().UniAutoUpdate = on ? 1 : 0;
}

void Uniformity::UniformityTabShown()
{
    // Keeps the stored pattern choice in step with the Off sent next.
    ctx_.state.current().PatternIndex = 0;
    cursor_.EnablePattern(Pattern::Off);
    cursor_.SetCursorColor(1);
    // Position and colour are set before the cursor is shown, so it appears in its place.
    DrawUniformityCursor();
    cursor_.ShowCursor(1);
    zones_.SetEdgeBlendMarker(0);
}

} // namespace zevir
