// Zoom, pan and overlap: the lines, the zoom-pan rule and the overlap reset
// that waits for each acknowledgement (and gives up on a silent box).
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

TEST_F(VideoWallTest, OverlapResetSendsEachSideAfterTheBoxTookTheOneBefore)
{
    Connected(2);
    ScrambleOverLaps();
    // A slow box: the first side is only taken after 300 ms.
    box->SetLatency(300ms);
    wall().ResetOverLap();
    const auto frames = box->Received();
    EXPECT_EQ(Lines(frames), resetLines);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_GE(MsBetween(frames[0], frames[1]), 300);
    EXPECT_GE(MsBetween(frames[1], frames[2]), 500);
    EXPECT_GE(MsBetween(frames[2], frames[3]), 500);
    for (const auto& f : frames)
        EXPECT_EQ(f.bytes[proto::ChannelOffset], 2);
    EXPECT_TRUE(OverLapsZero());
    EXPECT_FALSE(state().waiting());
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
    EXPECT_EQ(Lines(box->Received()), resetLines);
    EXPECT_EQ(view.log.size(), logBefore + 4);
    EXPECT_NE(view.log.back().find("OBE"), std::string::npos);
    EXPECT_FALSE(state().waiting());
    EXPECT_TRUE(state().connected());
    EXPECT_TRUE(OverLapsZero());
}

TEST_F(VideoWallTest, OverlapResetStopsWaitingWhenTheLinkGoesDown)
{
    Connected();
    box->SetSilent(true);
    // The box goes once the reset waits for the first line's acknowledgement.
    QTimer unplug;
    QObject::connect(&unplug, &QTimer::timeout, [&] {
        if (wall().resetRunning() && box->ReceivedCount() == 1 &&
            tool->runner().textAcksDue() == 1) {
            unplug.stop();
            backendPtr->unplug();
        }
    });
    unplug.start(0);
    wall().ResetOverLap();
    EXPECT_FALSE(unplug.isActive());
    EXPECT_FALSE(state().connected());
    EXPECT_EQ(Lines(box->Received()), std::vector<std::string>{"S00OLE+000"});
    EXPECT_FALSE(wall().resetRunning());
    EXPECT_TRUE(OverLapsZero());
}

TEST_F(VideoWallTest, OverlapResetWithTheLinkDownOnlyClearsTheValues)
{
    std::vector<int> pauses;
    ctx().pause = [&](int ms) { pauses.push_back(ms); };
    ScrambleOverLaps();
    wall().ResetOverLap();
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
