#include "BoxConfigs.h"
#include "ToolFixture.h"

#include "model/ChannelDefaults.h"

using namespace zevir;
using namespace zevir::test;

namespace {

struct Written {
    std::uint8_t channel;
    std::uint8_t reg;    // the register after the bank select
    std::uint8_t value;  // its value
};

std::vector<Written> CursorWrites(const std::vector<ReceivedReport>& frames)
{
    std::vector<Written> out;
    for (const auto& f : frames)
        if (f.code() == proto::cmd::WriteRegisters)
            out.push_back({f.bytes[9], f.bytes[35], f.bytes[36]});
    return out;
}

template <std::uint16_t Model, bool Blend, int... Present>
class SetupWith : public ToolFixture {
protected:
    SetupWith() : ToolFixture(ChannelsAt({Present...}, Model, Blend)) {}
};

using ChannelsZeroAndTwo = SetupWith<0, true, 0, 2>;
using ChannelOneOnly = SetupWith<0, false, 1>;
using Model602 = SetupWith<602, true, 0, 1>;
using NoChannel = SetupWith<0, true>;

}  // namespace

TEST_F(ChannelsZeroAndTwo, LowestChannelBecomesCurrentAndCursorsGoOutHighestFirst)
{
    ConnectAndSettle();
    EXPECT_EQ(state().ActiveChannelMask, 5);
    EXPECT_EQ(state().CurrentChannel, 0);
    EXPECT_TRUE(view.buttons[0].enabled && view.buttons[0].down);
    EXPECT_TRUE(view.buttons[2].enabled && !view.buttons[2].down);
    EXPECT_FALSE(view.buttons[1].enabled || view.buttons[3].enabled);
    EXPECT_TRUE(view.edgeBlendVisible);

    const auto writes = CursorWrites(box->Received());
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ(writes[0].channel, 2);
    EXPECT_EQ(writes[0].reg, proto::reg::CursorXLow);
    EXPECT_EQ(writes[1].channel, 2);
    EXPECT_EQ(writes[1].reg, proto::reg::CursorDisplay);
    EXPECT_EQ(writes[1].value, 0x8B);
    EXPECT_EQ(writes[2].channel, 0);
    EXPECT_EQ(writes[3].channel, 0);

    const auto select = ReceivedWithCode(proto::cmd::SelectChannel);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0].bytes[9], 0);
    EXPECT_EQ(select[0].bytes[10], 0);
    EXPECT_TRUE(ReceivedWithCode(proto::cmd::MeshXPacket).empty()) << "set-up uploads no mesh";
}

TEST_F(ChannelOneOnly, SingleChannelEnablesNoButtonAndHidesBlendPages)
{
    ConnectAndSettle();
    EXPECT_EQ(state().ActiveChannelMask, 2);
    EXPECT_EQ(state().CurrentChannel, 1);
    for (const auto& b : view.buttons)
        EXPECT_FALSE(b.enabled || b.down);
    EXPECT_FALSE(view.edgeBlendVisible);
    const auto select = ReceivedWithCode(proto::cmd::SelectChannel);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0].bytes[9], 1);
    EXPECT_EQ(state().current().OutputWidth, 1920);
    EXPECT_EQ(state().current().AdjustStep, 8);
}

TEST_F(Model602, CursorIsHiddenOnEveryChannelThenShownOnTheCurrent)
{
    ConnectAndSettle();
    std::vector<Written> display;
    for (const auto& w : CursorWrites(box->Received()))
        if (w.reg == proto::reg::CursorDisplay)
            display.push_back(w);
    ASSERT_EQ(display.size(), 3u);
    EXPECT_EQ(display[0].channel, 1);
    EXPECT_EQ(display[0].value, 0x8A);
    EXPECT_EQ(display[1].channel, 0);
    EXPECT_EQ(display[1].value, 0x8A);
    EXPECT_EQ(display[2].channel, 0);
    EXPECT_EQ(display[2].value, 0x8B);

    const auto all = box->ReceivedCodes();
    const auto select = std::find(all.begin(), all.end(), proto::cmd::SelectChannel);
    ASSERT_NE(select, all.end());
    EXPECT_EQ(all.back(), proto::cmd::WriteRegisters) << "the last display write follows";
}

TEST_F(NoChannel, NoReportedChannelKeepsTheCurrentChannelAndSelectsNothing)
{
    state().CurrentChannel = 3;
    ConnectAndSettle();
    EXPECT_EQ(state().ActiveChannelMask, 0);
    EXPECT_EQ(state().CurrentChannel, 3);
    EXPECT_TRUE(ReceivedWithCode(proto::cmd::SelectChannel).empty());
    EXPECT_TRUE(ReceivedWithCode(proto::cmd::WriteRegisters).empty());
}

TEST_F(ChannelsZeroAndTwo, SelectChannelSendsTheVisibleTabIndexAndMasksTheChannel)
{
    ConnectAndSettle();
    box->ClearReceived();
    view.visibleTabIndex = 4;
    tool->channelSetup().SelectChannel(6);
    view.visibleTabIndex = 2;
    tool->channelSetup().SelectChannel(0);
    const auto select = ReceivedWithCode(proto::cmd::SelectChannel);
    ASSERT_EQ(select.size(), 2u);
    EXPECT_EQ(select[0].bytes[9], 2);
    EXPECT_EQ(select[0].bytes[10], 4);
    EXPECT_EQ(select[1].bytes[10], 2);
}

TEST_F(ChannelsZeroAndTwo, OutputResolutionReplyResetsTheWarpOfTheCurrentChannelOnly)
{
    ConnectAndSettle();
    state().current().CursorCol = 8;
    state().current().GridMode = 5;
    box->SetOutputResolution(0, {1280, 720});
    box->SetOutputResolution(2, {800, 600});
    box->ClearReceived();
    box->SendOutputResolution(2);
    box->SendOutputResolution(0);
    ASSERT_TRUE(PumpUntil([&] { return view.outputRes == "1280x720"; }));
    EXPECT_EQ(view.resInfo, "1280x720");
    EXPECT_EQ(state().current().GridMode, 0);
    EXPECT_EQ(state().current().CursorCol, 0);
    EXPECT_EQ(state().current().OutputWidth, 1280);
    EXPECT_EQ(state().channels[2].OutputWidth, 1920) << "another channel's report changes nothing";
    const auto writes = CursorWrites(box->Received());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].reg, proto::reg::CursorXLow);
    EXPECT_EQ(writes[1].reg, proto::reg::CursorDisplay);
    EXPECT_TRUE(ReceivedWithCode(proto::cmd::MeshXPacket).empty());
}

TEST(ChannelDefaults, EveryUniformityPointStartsAtUnityGain)
{
    ToolState s;
    s.channels[2].UniGain.fill(0);
    s.channels[2].UniOffset.fill(-3);
    s.channels[2].PatternIndex = 4;
    s.channels[2].GridMode = 3;
    InitData(s, 2);
    // Row 20 is a grid point of outputs taller than 1216 pixels.
    for (int i = 0; i < UniEntries; ++i) {
        ASSERT_EQ(s.channels[2].UniGain[static_cast<std::size_t>(i)], 8191) << i;
        ASSERT_EQ(s.channels[2].UniOffset[static_cast<std::size_t>(i)], 0) << i;
    }
    EXPECT_EQ(s.channels[2].PatternIndex, 4);
    EXPECT_EQ(s.channels[2].GridMode, 3);
    EXPECT_EQ(s.channels[0].UniGain[0], 0) << "other channels are untouched";
    EXPECT_EQ(s.CurrentChannel, 0);
}
