// Zoom, pan and overlap: the lines, the zoom-pan rule and the overlap reset
// that sends each side after the box took the one before and a pause (and
// gives up on a silent box).
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "SentFrames.h"
#include "ToolFixture.h"
#include "videowall/VideoWall.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono_literals;

namespace {

class VideoWallTest : public ToolFixture {
  protected:
    VideoWall& wall() { return tool->videoWall(); }
    ChannelState& ch() { return state().current(); }

    void Connected(int channel = 0)
    {
        ConnectAndSettle();
        state().CurrentChannel = channel;
        box->ClearReceived();
    }

    void ScrambleOverLaps()
    {
        ch().OverLapLeft = 10;
        ch().OverLapRight = -20;
        ch().OverLapTop = 30;
        ch().OverLapBottom = -40;
    }

    bool OverLapsZero()
    {
        return ch().OverLapLeft == 0 && ch().OverLapRight == 0 && ch().OverLapTop == 0 &&
               ch().OverLapBottom == 0;
    }

    const std::vector<std::string> resetLines{"S00OLE+000", "S00ORE+000", "S00OTE+000",
                                              "S00OBE+000"};
};

TEST_F(VideoWallTest, LinesForZoomPanAndOverlap)
{
    struct Case {
        std::function<void(VideoWall&)> send;
        std::string line;
        bool waits;
    };
    const std::vector<Case> cases{
        {[](VideoWall& w) { w.SendZoomCoommamd(Axis::Horizontal, 3); }, "S00HZM+003", false},
        {[](VideoWall& w) { w.SendZoomCoommamd(Axis::Vertical, 14); }, "S00VZM+014", false},
        {[](VideoWall& w) { w.SendPanCoommamd(Axis::Horizontal, 3); }, "S00HPN+003", false},
        {[](VideoWall& w) { w.SendPanCoommamd(Axis::Vertical, 1); }, "S00VPN+001", false},
        {[](VideoWall& w) { w.SendOverLapCoommamd(Side::Left, -120); }, "S00OLE-120", true},
        {[](VideoWall& w) { w.SendOverLapCoommamd(Side::Right, 5); }, "S00ORE+005", true},
        {[](VideoWall& w) { w.SendOverLapCoommamd(Side::Top, -900); }, "S00OTE-900", true},
        {[](VideoWall& w) { w.SendOverLapCoommamd(Side::Bottom, 900); }, "S00OBE+900", true},
    };
    Connected(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        box->ClearReceived();
        state().LinkFlags = link_flag::Connected;
        c.send(wall());
        const auto frames = box->Received();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(LineOf(frames[0]), c.line);
        EXPECT_EQ(frames[0].bytes[proto::ChannelOffset], 1);
        EXPECT_EQ(state().waiting(), c.waits);
    }
}

TEST_F(VideoWallTest, ZoomChangePutsThePanOfItsAxisBackToZero)
{
    wall().StorePan(Axis::Horizontal, 2);
    wall().StorePan(Axis::Vertical, 5);
    EXPECT_EQ(wall().StoreZoom(Axis::Horizontal, 3), 3);
    EXPECT_EQ(ch().HZoom, 3);
    EXPECT_EQ(ch().HPan, 0);
    EXPECT_EQ(ch().VPan, 5);
    EXPECT_EQ(wall().StoreOverLap(Side::Top, -900), -900);
    EXPECT_EQ(ch().OverLapTop, -900);
}

TEST_F(VideoWallTest, OverlapResetSendsEachSideAfterTheBoxTookTheOneBeforeAndAPause)
{
    Connected(2);
    ScrambleOverLaps();
    timers.HoldGaps(true);
    wall().ResetOverLap();
    EXPECT_TRUE(OverLapsZero());
    // The pause after each line, held here so that the box has long taken
    // the line when it ends.
    const std::vector<int> pauses{VideoWall::FirstAckPauseMs, VideoWall::AckPauseMs,
                                  VideoWall::AckPauseMs, VideoWall::AckPauseMs};
    for (std::size_t n = 0; n < pauses.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(box->ReceivedCount(), n + 1);
        ManualSilenceTimer* pause = timers.runningGap();
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->limitMs(), pauses[n]);
        ASSERT_TRUE(PumpUntil([&] { return tool->runner().textAcksDue() == 0 && Drained(); }));
        PumpReplies();
        EXPECT_EQ(box->ReceivedCount(), n + 1);
        EXPECT_TRUE(wall().resetRunning());
        // Meanwhile the operator turns to another channel and clicks again:
        // the reset goes on for its own channel, once.
        state().CurrentChannel = 0;
        wall().ResetOverLap();
        ASSERT_TRUE(timers.AdvanceToNextGap());
    }
    EXPECT_FALSE(wall().resetRunning());
    const auto frames = box->Received();
    EXPECT_EQ(Lines(frames), resetLines);
    for (const auto& f : frames)
        EXPECT_EQ(f.bytes[proto::ChannelOffset], 2);
    EXPECT_FALSE(state().waiting());
}

TEST_F(VideoWallTest, OverlapResetWaitsForTheBoxAfterThePause)
{
    Connected(2);
    ScrambleOverLaps();
    // A slow box: each side is only taken after 300 ms, long after the
    // pauses (which pass at once here).
    box->SetLatency(300ms);
    wall().ResetOverLap();
    EXPECT_TRUE(wall().resetRunning());
    ASSERT_TRUE(PumpUntil([&] { return !wall().resetRunning(); }));
    const auto frames = box->Received();
    EXPECT_EQ(Lines(frames), resetLines);
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t n = 1; n < frames.size(); ++n)
        EXPECT_GE(MsBetween(frames[n - 1], frames[n]), 300) << n;
    EXPECT_TRUE(OverLapsZero());
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }));
    EXPECT_EQ(std::count_if(view.log.begin(), view.log.end(),
                            [](const std::string& l) { return l.find("Overlap") != l.npos; }),
              0);
}

TEST_F(VideoWallTest, OverlapResetGivesUpOnASilentBoxAndGoesOn)
{
    Connected();
    ScrambleOverLaps();
    const std::size_t logBefore = view.log.size();
    box->SetSilent(true);
    // Each line's acknowledgement limit runs out as soon as the reset waits.
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, [&] { timers.textAck().RunOut(); });
    limit.start(0);
    wall().ResetOverLap();
    ASSERT_TRUE(PumpUntil([&] { return !wall().resetRunning(); }));
    EXPECT_EQ(Lines(box->Received()), resetLines);
    EXPECT_EQ(view.log.size(), logBefore + 4);
    EXPECT_NE(view.log.back().find("OBE"), std::string::npos);
    EXPECT_FALSE(state().waiting());
    EXPECT_TRUE(state().connected());
    EXPECT_TRUE(OverLapsZero());
}

TEST_F(VideoWallTest, OverlapResetEndsWhenTheLinkGoesDown)
{
    Connected();
    box->SetSilent(true);
    wall().ResetOverLap();
    // The box goes while the reset waits for the first line's acknowledgement.
    ASSERT_EQ(box->ReceivedCount(), 1u);
    ASSERT_EQ(tool->runner().textAcksDue(), 1u);
    backendPtr->unplug();
    ASSERT_TRUE(PumpUntil([&] { return !wall().resetRunning(); }));
    EXPECT_FALSE(state().connected());
    EXPECT_EQ(Lines(box->Received()), std::vector<std::string>{"S00OLE+000"});
    EXPECT_TRUE(OverLapsZero());
}

TEST_F(VideoWallTest, OverlapResetWithTheLinkDownOnlyClearsTheValues)
{
    std::vector<int> pauses;
    ctx().pause = [&](int ms) { pauses.push_back(ms); };
    ScrambleOverLaps();
    wall().ResetOverLap();
    EXPECT_FALSE(wall().resetRunning());
    EXPECT_TRUE(OverLapsZero());
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(box->ReceivedCount(), 0u);
}

TEST_F(VideoWallTest, ShowingThePageSwitchesPatternCursorAndMarkerOff)
{
    Connected();
    wall().VideoWallTabShown();
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 3u);
    using P = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
    EXPECT_EQ(PairsOf(frames[0]), (P{{0x00, 5}, {0x52, 0x00}, {0x00, 0x00}}));
    EXPECT_EQ(PairsOf(frames[1]), (P{{0x00, 3}, {0x40, 0x8A}, {0x00, 0x00}}));
    EXPECT_EQ(frames[2].code(), proto::cmd::EdgeBlendMarker);
    EXPECT_EQ(frames[2].bytes[proto::Param1Offset], 0);
}

} // namespace
