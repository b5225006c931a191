// The channel buttons: what goes to the box for the new channel, and a
// channel whose warp cannot be computed.
#include "SentFrames.h"
#include "ToolFixture.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;

namespace {

class ChannelSwitchTest : public ToolFixture {
  protected:
    bool Idle()
    {
        return PumpUntil([&] { return box->QueuedReplies() == 0 && !state().waiting(); });
    }
};

} // namespace

TEST_F(ChannelSwitchTest, AWarpThatCannotBeComputedSendsNoTablesAndTheSwitchStands)
{
    ConnectAndSettle();
    // Two neighbouring points of a row of CH 2 on the same x.
    state().CurrentChannel = 1;
    SetGridMode(state(), GridMode::Grid17x17);
    state().current().GridOffset[1][5] = {-120, 0};
    RenewGrid(state());
    state().CurrentChannel = 0;
    box->ClearReceived();

    tool->channelSwitch().BtnChClick(1);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(state().CurrentChannel, 1);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.errors.empty());
    const auto frames = box->Received();
    const auto codes = CodesOf(frames);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 0x0003u) << "the selection is the last frame";
    EXPECT_EQ(frames.back().bytes[9], 1);
    for (std::uint32_t code : codes)
        EXPECT_TRUE(code != 0x1001 && code != 0x1002 && code != 0x1003) << std::hex << code;

    // The next switch works as usual.
    tool->channelSwitch().BtnChClick(0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(state().CurrentChannel, 0);
    EXPECT_EQ(CodesOf(box->Received()).back(), 0x1003u);
}

TEST_F(ChannelSwitchTest, ProfileCommandsOnCh2CarryItsChannel)
{
    ConnectAndSettle();
    tool->channelSwitch().BtnChClick(1);
    ASSERT_TRUE(Idle());
    tool->profiles().RBProfileIdxClick(2); // "3"
    const struct {
        std::function<void()> press;
        std::uint8_t codeLow, codeHigh;
    } cases[] = {{[&] { tool->profiles().BtnSaveProfileClick(); }, 0x01, 0x05},
                 {[&] { tool->profiles().BtnLoadProfileClick(); }, 0x02, 0x05}};
    for (const auto& c : cases) {
        box->ClearReceived();
        c.press();
        const auto frames = box->Received();
        ASSERT_EQ(frames.size(), 1u);
        const auto& b = frames[0].bytes;
        EXPECT_EQ(b[0], 0x00);
        EXPECT_EQ(b[5], c.codeLow);
        EXPECT_EQ(b[6], c.codeHigh);
        EXPECT_EQ(b[7], 0x00);
        EXPECT_EQ(b[8], 0x00);
        EXPECT_EQ(b[9], 1) << "CH 2 is channel 1";
        EXPECT_EQ(b[10], 2) << "profile \"3\"";
    }
    EXPECT_TRUE(box->Profile(1, 2).has_value());
    EXPECT_FALSE(box->Profile(0, 2).has_value());
}
