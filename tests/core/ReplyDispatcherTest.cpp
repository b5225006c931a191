#include "ToolFixture.h"

using namespace zevir;
using namespace zevir::test;

namespace {

class DispatcherTest : public ToolFixture {
protected:
    InputReport Reply(std::uint32_t code, std::uint8_t channel = 0)
    {
        InputReport r;
        r.setCode(code);
        r[9] = channel;
        return r;
    }
    void Dispatch(InputReport& r) { tool->dispatcher().ProcessReply(r); }
};

}  // namespace

TEST_F(DispatcherTest, VersionIsLoggedInDecimal)
{
    const struct {
        std::uint8_t b9, b10, b11;
        const char* line;
    } cases[] = {{0, 0, 0, "Ver :0"}, {1, 2, 3, "Ver :66051"}, {255, 255, 255, "Ver :16777215"}};
    for (const auto& c : cases) {
        InputReport r = Reply(proto::reply::Version, c.b9);
        r[10] = c.b10;
        r[11] = c.b11;
        Dispatch(r);
        EXPECT_EQ(view.log.back(), c.line);
        EXPECT_EQ(r.code(), 0u);
    }
}

TEST_F(DispatcherTest, InputResolutionIsStoredForAllAndShownForTheCurrentChannel)
{
    state().CurrentChannel = 1;
    InputReport r = Reply(proto::reply::InputResolution, 1);
    r.writeU16(33 + 4, 1920);
    r.writeU16(35 + 4, 1080);
    r.writeU16(33 + 8, 1280);
    r.writeU16(35 + 8, 720);
    Dispatch(r);
    EXPECT_EQ(view.inputRes, "1920x1080");
    EXPECT_EQ(state().channels[2].InputWidth, 1280);

    view.inputRes = "unchanged";
    InputReport other = Reply(proto::reply::InputResolution, 2);
    other.writeU16(33 + 4, 800);
    other.writeU16(35 + 4, 600);
    Dispatch(other);
    EXPECT_EQ(view.inputRes, "unchanged");
    EXPECT_EQ(state().channels[1].InputWidth, 800);
}

TEST_F(DispatcherTest, UnknownCodesChangeNothingAndAreReset)
{
    state().LinkFlags = link_flag::Connected | link_flag::Waiting;
    for (std::uint32_t code : {0x0003u, 0x0101u, 0x0102u, 0x0202u, 0x0301u, 0x0501u, 0x0502u,
                               0xDEADBEEFu, 0u}) {
        InputReport r = Reply(code, 3);
        Dispatch(r);
        EXPECT_EQ(r.code(), 0u);
    }
    EXPECT_EQ(state().LinkFlags, link_flag::Connected | link_flag::Waiting);
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(box->ReceivedCount(), 0u);
}

TEST_F(DispatcherTest, TextDoneEndsTheWaitForAnAcknowledgedLineOnly)
{
    ConnectAndSettle();
    box->SetSilent(true);
    ASSERT_TRUE(ctx().SendTextCommand(proto::mn::EdgeLeft, 50, Context::Ack::Awaited));
    EXPECT_EQ(state().LinkFlags, link_flag::Connected | link_flag::Waiting);
    InputReport r = Reply(proto::reply::TextDone);
    Dispatch(r);
    EXPECT_EQ(state().LinkFlags, link_flag::Connected);

    // An acknowledgement nobody waits for (a line sent without waiting)
    // sets nothing and clears nothing.
    r = Reply(proto::reply::TextDone);
    Dispatch(r);
    EXPECT_EQ(state().LinkFlags, link_flag::Connected);
}
