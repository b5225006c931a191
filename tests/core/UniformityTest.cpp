// The uniformity grid: point packing, point writes, the cursor on the
// output, cursor wrap and bounds, reset and the two table packets.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "SentFrames.h"
#include "ToolFixture.h"
#include "uniformity/Uniformity.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;

namespace {

using Pairs = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
using Move = Uniformity::Move;

class UniformityTest : public ToolFixture {
  protected:
    Uniformity& uni() { return tool->uniformity(); }
    ChannelState& ch() { return state().current(); }

    void Connected()
    {
        ConnectAndSettle();
        box->ClearReceived();
    }

    void Resolution(int w, int h)
    {
        ch().OutputWidth = w;
        ch().OutputHeight = h;
    }

    // Cursor position written by a cursor register frame.
    static std::pair<int, int> DrawnAt(const ReceivedReport& f)
    {
        const Pairs p = PairsOf(f);
        return {p.at(1).second | p.at(2).second << 8, p.at(3).second | p.at(4).second << 8};
    }
};

TEST(UniformityPacking, ThreeOffsetsThenThreeGainsFromTheLowestBit)
{
    struct Case {
        int gain, offset;
        std::array<std::uint8_t, 9> bytes;
    };
    const std::vector<Case> cases{
        {8191, 0, {0x00, 0x00, 0x00, 0xC0, 0xFF, 0xF7, 0xFF, 0xFD, 0x7F}},
        {8191, -1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFD, 0x7F}},
        {16383, -512, {0x00, 0x02, 0x08, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0, 511, {0xFF, 0xFD, 0xF7, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Uniformity::PackPoint(c.gain, c.offset), c.bytes) << c.gain << "/" << c.offset;
}

TEST_F(UniformityTest, UpdateStoresThePointAndWritesItsFifteenPairs)
{
    Connected();
    Resolution(1920, 1080);
    ch().UniCursorX = 3;
    ch().UniCursorY = 9; // entry 291 = 0x123
    ch().UniEnable = 1;
    uni().Update({16383, -512});
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code(), proto::cmd::WriteRegisters);
    EXPECT_EQ(frames[0].bytes[proto::ChannelOffset], 0);
    EXPECT_EQ(PairsOf(frames[0]), (Pairs{{0x00, 0x01},
                                         {0x24, 0x02},
                                         {0x25, 0x23},
                                         {0x25, 0x01},
                                         {0x26, 0x00},
                                         {0x26, 0x02},
                                         {0x26, 0x08},
                                         {0x26, 0xE0},
                                         {0x26, 0xFF},
                                         {0x26, 0xFF},
                                         {0x26, 0xFF},
                                         {0x26, 0xFF},
                                         {0x26, 0xFF},
                                         {0x24, 0x01},
                                         {0x00, 0x00}}));
    EXPECT_EQ(ch().UniGain[291], 16383);
    EXPECT_EQ(ch().UniOffset[291], -512);
    EXPECT_EQ(ch().UniLastGain, 16383);
    EXPECT_EQ(ch().UniLastOffset, -512);
    EXPECT_FALSE(state().waiting());
}

TEST_F(UniformityTest, CursorIsDrawnInsideThePicture)
{
    struct Case {
        int w, h, col, row, x, y;
    };
    const std::vector<Case> cases{
        {1920, 1080, 30, 17, 1904, 1056}, {1920, 1080, 1, 1, 56, 56},     {1920, 1080, 0, 0, 0, 0},
        {1280, 720, 20, 12, 1264, 736},   {1000, 600, 16, 10, 1008, 608},
    };
    Connected();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.col << "," << c.row);
        Resolution(c.w, c.h);
        ch().UniCursorX = c.col;
        ch().UniCursorY = c.row;
        box->ClearReceived();
        uni().DrawUniformityCursor();
        const auto frames = box->Received();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(DrawnAt(frames[0]), std::make_pair(c.x, c.y));
        EXPECT_EQ(PairsOf(frames[0]).front(), (std::pair<std::uint8_t, std::uint8_t>{0x00, 3}));
    }
}

TEST_F(UniformityTest, CursorWrapsAtEveryEdge)
{
    Resolution(1920, 1080);
    ch().UniAutoUpdate = 0;
    for (int i = 0; i < 30; ++i)
        uni().MoveCursor(Move::Right, {});
    EXPECT_EQ(ch().UniCursorX, 30);
    uni().MoveCursor(Move::Right, {});
    EXPECT_EQ(ch().UniCursorX, 0);
    uni().MoveCursor(Move::Left, {});
    EXPECT_EQ(ch().UniCursorX, 30);
    uni().MoveCursor(Move::Up, {});
    EXPECT_EQ(ch().UniCursorY, 17);
    uni().MoveCursor(Move::Down, {});
    EXPECT_EQ(ch().UniCursorY, 0);
}

TEST_F(UniformityTest, CursorStaysInTheGridWhenTheResolutionShrinksOrIsTooLarge)
{
    ch().UniAutoUpdate = 0;
    Resolution(1920, 1080);
    ch().UniCursorX = 30;
    ch().UniCursorY = 17;
    Resolution(640, 480); // grid 0..10 x 0..8
    EXPECT_EQ(Uniformity::EntryIndex(ch()), 8u * 32 + 10);
    uni().MoveCursor(Move::Right, {});
    EXPECT_EQ(ch().UniCursorX, 0);
    EXPECT_EQ(ch().UniCursorY, 8);
    uni().MoveCursor(Move::Down, {});
    EXPECT_EQ(ch().UniCursorY, 0);

    // A box reporting more than the table holds: the grid stops at its last entry.
    Resolution(4096, 2160);
    EXPECT_EQ(Uniformity::LastColumn(ch()), 31);
    EXPECT_EQ(Uniformity::LastRow(ch()), 20);
    for (int i = 0; i < 40; ++i) {
        uni().MoveCursor(Move::Left, {});
        uni().MoveCursor(Move::Up, {});
        ASSERT_LT(Uniformity::EntryIndex(ch()), static_cast<std::size_t>(UniEntries));
    }
    ch().UniCursorX = 1000;
    ch().UniCursorY = -7;
    EXPECT_EQ(Uniformity::EntryIndex(ch()), 31u);
    uni().Update({1, 2});
    EXPECT_EQ(ch().UniCursorX, 31);
    EXPECT_EQ(ch().UniCursorY, 0);
    EXPECT_EQ(ch().UniGain[31], 1);

    // No resolution yet: one point only.
    Resolution(0, 0);
    uni().MoveCursor(Move::Right, {});
    EXPECT_EQ(ch().UniCursorX, 0);
}

TEST_F(UniformityTest, MovingWithAutoUpdateWritesTheSlidersIntoTheNewPoint)
{
    Connected();
    Resolution(1920, 1080);
    ch().UniAutoUpdate = 1;
    ch().UniGain[1] = 100;
    const UniPoint shown = uni().MoveCursor(Move::Right, {9000, -3});
    EXPECT_EQ(shown, (UniPoint{9000, -3}));
    EXPECT_EQ(ch().UniGain[1], 9000);
    EXPECT_EQ(ch().UniOffset[1], -3);
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(DrawnAt(frames[0]), std::make_pair(56, 0));
    EXPECT_EQ(PairsOf(frames[1]).size(), 15u);
}

TEST_F(UniformityTest, MovingWithoutAutoUpdateLoadsThePointAndSendsOnlyTheCursor)
{
    Connected();
    Resolution(1920, 1080);
    ch().UniAutoUpdate = 0;
    ch().UniGain[32] = 4000;
    ch().UniOffset[32] = 12;
    const UniPoint shown = uni().MoveCursor(Move::Down, {9000, -3});
    EXPECT_EQ(shown, (UniPoint{4000, 12}));
    EXPECT_EQ(ch().UniGain[32], 4000);
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(DrawnAt(frames[0]), std::make_pair(0, 56));
}

TEST_F(UniformityTest, ResetRestoresTheTablesAndSendsOnlyTheResetCommand)
{
    Connected();
    state().CurrentChannel = 2;
    Resolution(1920, 1080);
    ch().UniCursorX = 5;
    ch().UniCursorY = 3;
    ch().UniGain.fill(7);
    ch().UniOffset.fill(-7);
    ch().UniEnable = 1;
    const UniPoint shown = uni().Reset();
    EXPECT_EQ(shown, (UniPoint{8191, 0}));
    for (std::size_t i = 0; i < 640; ++i) {
        ASSERT_EQ(ch().UniGain[i], 8191) << i;
        ASSERT_EQ(ch().UniOffset[i], 0) << i;
    }
    EXPECT_EQ(ch().UniCursorX, 5);
    EXPECT_EQ(ch().UniEnable, 1);
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code(), proto::cmd::ResetUniformity);
    EXPECT_EQ(frames[0].bytes[proto::ChannelOffset], 2);
}

TEST_F(UniformityTest, TablePacketsCarryTheEntriesAndTheEnableFlag)
{
    Connected();
    for (int i = 0; i < UniEntries; ++i) {
        ch().UniGain[static_cast<std::size_t>(i)] = 16000 - i;
        ch().UniOffset[static_cast<std::size_t>(i)] = (i % 2 != 0) ? -i : i;
    }
    ch().UniEnable = 1;
    auto send = [&](std::uint32_t code, const auto& table, int index, std::optional<bool> enable) {
        Uniformity::PutTablePacket(ctx().port.report(), code, table, index, enable);
        ctx().port.send();
    };
    for (int index = 0; index < 6; ++index)
        send(proto::cmd::UniGainPacket, ch().UniGain, index, std::nullopt);
    for (int index = 0; index < 6; ++index)
        send(proto::cmd::UniOffsetPacket, ch().UniOffset, index, true);
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        const auto& f = frames[static_cast<std::size_t>(k)];
        EXPECT_EQ(f.code(), k < 6 ? proto::cmd::UniGainPacket : proto::cmd::UniOffsetPacket);
        EXPECT_EQ(f.bytes[proto::ChannelOffset], k % 6);
    }
    // Offset packet 5 follows a full gain packet in the same buffer: the
    // bytes behind its 80 entries are zero, the last byte is the flag.
    const auto& last = frames[11];
    for (std::size_t b = 353; b <= 511; ++b)
        ASSERT_EQ(last.bytes[b], 0) << b;
    EXPECT_EQ(last.bytes[512], 1);
    EXPECT_EQ(last.bytes[33], 88); // entry 600 = 600 = 0x258, low byte first
    EXPECT_EQ(last.bytes[34], 2);
    const UniformityTables sent = box->PendingUniformity();
    EXPECT_EQ(sent.gain, ch().UniGain);
    EXPECT_EQ(sent.offset, ch().UniOffset);
    EXPECT_EQ(sent.enable, 1);
    EXPECT_FALSE(state().waiting());

    // An index outside the six packets writes nothing into the report.
    const OutputReport before = ctx().port.report();
    for (const int bad : {-1, 6, 255})
        Uniformity::PutTablePacket(ctx().port.report(), proto::cmd::UniGainPacket, ch().UniGain,
                                   bad, true);
    EXPECT_TRUE(std::equal(before.data(), before.data() + proto::ReportSize,
                           ctx().port.report().data()));
}

TEST_F(UniformityTest, EnableFlagIsWrittenToItsRegister)
{
    Connected();
    uni().SetEnableFlag(true);
    uni().SetAutoUpdate(false);
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(PairsOf(frames[0]), (Pairs{{0x00, 0x01}, {0x24, 0x01}, {0x00, 0x00}}));
    EXPECT_EQ(ch().UniEnable, 1);
    EXPECT_EQ(ch().UniAutoUpdate, 0);
    EXPECT_EQ(box->Register(0, 1, 0x24), 1);
}

TEST_F(UniformityTest, ShowingThePageTurnsThePatternOffAndShowsTheCursorAtThePoint)
{
    Connected();
    Resolution(1920, 1080);
    ch().PatternIndex = 3;
    ch().UniCursorX = 1;
    ch().UniCursorY = 1;
    uni().UniformityTabShown();
    EXPECT_EQ(ch().PatternIndex, 0);
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(PairsOf(frames[0]), (Pairs{{0x00, 5}, {0x52, 0x00}, {0x00, 0x00}}));
    EXPECT_EQ(PairsOf(frames[1]),
              (Pairs{{0x00, 4}, {0x38, 0xFF}, {0x48, 0xFF}, {0x58, 0xFF}, {0x00, 0x00}}));
    EXPECT_EQ(DrawnAt(frames[2]), std::make_pair(56, 56));
    EXPECT_EQ(PairsOf(frames[3]), (Pairs{{0x00, 3}, {0x40, 0x8B}, {0x00, 0x00}}));
    EXPECT_EQ(frames[4].code(), proto::cmd::EdgeBlendMarker);
    EXPECT_EQ(frames[4].bytes[proto::Param1Offset], 0);
}

TEST_F(UniformityTest, LinkDownKeepsTheValuesAndSendsNothing)
{
    Resolution(1920, 1080);
    ch().UniAutoUpdate = 1;
    uni().MoveCursor(Move::Right, {100, 5});
    uni().Update({200, 6});
    uni().SetEnableFlag(true);
    uni().Reset();
    uni().UniformityTabShown();
    tool->saveToBox().BtnSaveMapClick(0);
    EXPECT_EQ(box->ReceivedCount(), 0u);
    EXPECT_EQ(ch().UniLastGain, 200);
    EXPECT_EQ(ch().UniLastOffset, 6);
    EXPECT_EQ(ch().UniEnable, 1);
}

} // namespace
