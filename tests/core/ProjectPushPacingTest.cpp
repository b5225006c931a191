// A project push on the fake clock: the operator clicking while it runs, a
// window too busy to take the box's answers, and the lines each channel gets
// with the gaps between them.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "PacedWorkFixture.h"
#include "SentFrames.h"

#include "model/ChannelDefaults.h"
#include "persistence/MeshExport.h"
#include "persistence/SettingFile.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;

namespace {

// The values the project gives each channel, and the lines that carry them.
struct ChannelValues {
    int edgeLeft, edgeTop, cornerTL, colourGainR, hZoom, overLapLeft;
    const char* lines[6];
};
const ChannelValues Values[ChannelCount] = {
    {100,
     200,
     -20,
     30,
     1,
     -100,
     {"S00LEB+100", "S00TEB+200", "S00OTL-020", "S00EGR+030", "S00HZM+001", "S00OLE-100"}},
    {110,
     201,
     -21,
     31,
     2,
     -110,
     {"S00LEB+110", "S00TEB+201", "S00OTL-021", "S00EGR+031", "S00HZM+002", "S00OLE-110"}},
    {120,
     202,
     -22,
     32,
     3,
     -120,
     {"S00LEB+120", "S00TEB+202", "S00OTL-022", "S00EGR+032", "S00HZM+003", "S00OLE-120"}},
    {130,
     203,
     -23,
     33,
     4,
     -130,
     {"S00LEB+130", "S00TEB+203", "S00OTL-023", "S00EGR+033", "S00HZM+004", "S00OLE-130"}},
};

class ProjectPushPacingTest : public PacedWorkFixture {
  protected:
    void SetUp() override
    {
        PacedWorkFixture::SetUp();
        for (int ch = 0; ch < ChannelCount; ++ch) {
            state().CurrentChannel = ch;
            SetGridMode(state(), GridMode::Grid5x5);
            ChannelState& c = state().current();
            c.GridOffset[4][4] = {8 * (ch + 1), -4 * (ch + 1)};
            RenewGrid(state());
            const ChannelValues& v = Values[ch];
            c.EdgeLeft = v.edgeLeft;
            c.EdgeTop = v.edgeTop;
            c.CornerTL = v.cornerTL;
            c.ColorGainR = v.colourGainR;
            c.HZoom = v.hZoom;
            c.OverLapLeft = v.overLapLeft;
        }
        state().CurrentChannel = 0;
        ASSERT_TRUE(tool->projects().SaveProject(dir.filePath("rig.zevir2")));
        warp = SerializeSettingFile(state());
        // A fresh start: every channel back to its defaults and the plain lattice.
        for (int ch = 0; ch < ChannelCount; ++ch) {
            InitData(state(), ch);
            state().CurrentChannel = ch;
            SetOutputResolution(state(), 1920, 1080);
        }
        state().CurrentChannel = 0;
        view.outcomes.clear();
        view.log.clear();
    }

    // Per channel, the project's values on the box and its warp.
    void ExpectBoxHoldsTheProject()
    {
        for (int ch = 0; ch < ChannelCount; ++ch) {
            SCOPED_TRACE("CH " + std::to_string(ch + 1));
            for (const char* line : Values[ch].lines) {
                const auto kept = box->LastText(ch, std::string(line).substr(3, 3));
                ASSERT_TRUE(kept.has_value()) << line;
                EXPECT_EQ(kept->text, line);
            }
            const MeshExportResult mesh = ComputeMeshForChannel(warp, ch);
            ASSERT_TRUE(mesh.ok()) << mesh.error;
            EXPECT_EQ(MeshTablesToBytes(box->MeshX(ch), box->MeshY(ch)), mesh.bytes);
        }
    }

    QTemporaryDir dir;
    std::vector<std::uint8_t> warp;
};

} // namespace

TEST_F(ProjectPushPacingTest, ClicksDuringThePushNeverLeaveTheWindowOnAnotherChannel)
{
    // At every step of the clock the operator clicks CH 3 or CH 4, moves the
    // left edge slider of the channel the window shows (to that channel's
    // project value) and clicks Save to Box.
    bool posted = false, loadReturned = false, stopped = false, clicking = false;
    int clicks = 0;
    auto post = [&] {
        // Once the push has ended, the clicks stop: what they would do then
        // is no longer a click during the push.
        if (loadReturned && !tool->runner().Busy())
            stopped = true;
        // The clicks' own pauses are not steps of the push.
        if (stopped || posted || clicking || clicks >= 400)
            return;
        posted = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [&] {
            posted = false;
            if (loadReturned && !tool->runner().Busy())
                stopped = true;
            if (stopped)
                return;
            ++clicks;
            clicking = true;
            tool->channelSwitch().BtnChClick(2 + clicks % 2);
            const int shown = view.shownChannel < 0 ? 0 : view.shownChannel;
            tool->blendZones().StoreEdge(Side::Left, Values[shown].edgeLeft);
            tool->blendZones().SetEdgeBlend(Side::Left, tool->blendZones().Edge(Side::Left));
            tool->saveToBox().BtnSaveMapClick(clicks % 10);
            clicking = false;
        });
    };
    timers.SetBetweenSteps(post);
    ctx().pause = [&](int ms) {
        post();
        WaitUntilReplyOnItsWay();
        timers.Advance(ms);
    };

    ASSERT_TRUE(tool->projects().LoadProject(dir.filePath("rig.zevir2")));
    loadReturned = true;
    ASSERT_TRUE(RunUntilIdle());
    stopped = true;
    ASSERT_TRUE(PumpUntil([&] { return !posted; }));
    ASSERT_TRUE(RunUntilIdle());

    EXPECT_GT(clicks, 0);
    std::printf("[ clicks   ] %d during the push\n", clicks);
    EXPECT_EQ(view.shownChannel, state().CurrentChannel);
    ExpectBoxHoldsTheProject();
}

TEST_F(ProjectPushPacingTest, APushWhoseAnswersWaitBehindABusyWindowReportsDone)
{
    // A loaded machine: every pause lasts 400 ms longer than asked, and
    // after each step of the clock the window stays busy for 400 ms more.
    // Five steps at a time pass without the window handling anything; the
    // box's answers (given at once) queue meanwhile.
    ctx().pause = [this](int ms) {
        WaitUntilReplyOnItsWay();
        timers.Advance(ms + 400);
    };
    ASSERT_TRUE(tool->projects().LoadProject(dir.filePath("rig.zevir2")));
    for (int round = 0; round < 20000; ++round) {
        PumpReplies();
        if (!tool->runner().Busy() && box->QueuedReplies() == 0)
            break;
        bool moved = false;
        for (int k = 0; k < 5; ++k) {
            WaitUntilReplyOnItsWay();
            moved = timers.AdvanceToNextGap() || moved;
            WaitUntilReplyOnItsWay();
            timers.Advance(400);
        }
        if (!moved)
            timers.AdvanceToNext();
    }
    EXPECT_FALSE(tool->runner().Busy());
    ExpectNoFailure();
    ASSERT_FALSE(view.outcomes.empty());
    EXPECT_EQ(view.outcomes.back().result, OperationResult::Done) << view.outcomes.back().text;
    ExpectBoxHoldsTheProject();
}

TEST_F(ProjectPushPacingTest, EachChannelGetsItsLinesInOrderWithTheirGaps)
{
    // When each report went out, on the fake clock.
    std::vector<std::pair<std::size_t, long long>> marks;
    timers.SetBeforeMove(
        [&](long long leaving) { marks.emplace_back(box->ReceivedCount(), leaving); });
    box->ClearReceived();
    const long long start = timers.now();
    ASSERT_TRUE(tool->projects().LoadProject(dir.filePath("rig.zevir2")));
    ASSERT_TRUE(RunUntilIdle());
    const auto frames = box->Received();
    auto sentAt = [&](std::size_t index) {
        for (const auto& [count, t] : marks)
            if (count > index)
                return t;
        return timers.now();
    };

    // Each line with the gap before it since the line before it on the
    // same channel: the groups' resets' gaps, one pause after each gamma
    // line, none around the video wall lines (the overlaps wait for the
    // box's answer instead).
    const std::vector<std::pair<std::string, long long>> expected = {
        {"LEB", -1},  {"REB", 100}, {"TEB", 100}, {"BEB", 100}, {"EFL", 0},   {"EFR", 100},
        {"EFT", 100}, {"EFB", 100}, {"OTL", 0},   {"OTR", 100}, {"OBL", 100}, {"OBR", 100},
        {"EBG", 0},   {"EBA", 100}, {"EBL", 100}, {"ETR", 100}, {"ETG", 0},   {"ETB", 100},
        {"ENR", 0},   {"ENG", 100}, {"ENB", 100}, {"EGR", 0},   {"EGG", 100}, {"EGB", 100},
        {"EOR", 0},   {"EOG", 100}, {"EOB", 100}, {"HZM", 0},   {"VZM", 0},   {"HPN", 0},
        {"VPN", 0},   {"OLE", 0},   {"ORE", 0},   {"OTE", 0},   {"OBE", 0},
    };
    for (int ch = 0; ch < ChannelCount; ++ch) {
        SCOPED_TRACE("CH " + std::to_string(ch + 1));
        std::vector<std::pair<std::string, long long>> got;
        long long last = start;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (CodeOf(frames[i]) != 0x3001 || frames[i].bytes[9] != ch)
                continue;
            const long long t = sentAt(i);
            got.emplace_back(LineOf(frames[i]).substr(3, 3), got.empty() ? -1 : t - last);
            last = t;
        }
        EXPECT_EQ(got, expected);
    }
    ExpectNoFailure();
}

TEST_F(ProjectPushPacingTest, AnOverlapResetThatAPushOvertakesSendsItsLastLinesAfterThePush)
{
    // The operator resets CH 2's overlaps; while the reset waits for the box
    // to take its first line, the values are sent to the box as a project
    // load sends them. The box answers that line only once the push is
    // sending its own lines.
    state().CurrentChannel = 1;
    box->HoldReplies(0x3001, 1);
    tool->videoWall().ResetOverLap();
    ASSERT_TRUE(tool->videoWall().resetRunning());
    EXPECT_TRUE(tool->projectPush().SendValues());
    ASSERT_NE(ctx().Diverted(), nullptr);
    box->ReleaseHeld();
    // The reset does not wait for the push: its last three lines wait
    // behind it, each behind the acknowledgement of the one before.
    for (int step = 0; step < 100 && tool->videoWall().resetRunning(); ++step) {
        PumpReplies();
        timers.AdvanceToNextGap();
    }
    EXPECT_FALSE(tool->videoWall().resetRunning());
    EXPECT_TRUE(tool->runner().HasKind(BoxOperation::Kind::ProjectPush));
    ASSERT_TRUE(RunUntilIdle());
    ExpectNoFailure();

    // CH 2's overlap lines as the box took them.
    std::vector<std::string> overlaps;
    for (const TextLine& line : box->TextLines())
        if (line.channel == 1 && (line.mnemonic == "OLE" || line.mnemonic == "ORE" ||
                                  line.mnemonic == "OTE" || line.mnemonic == "OBE"))
            overlaps.push_back(line.text);
    const std::vector<std::string> wanted = {
        // The reset's first line, the push's four (the reset had put them
        // to 0 before the push recorded them), the reset's last three.
        "S00OLE+000", "S00OLE+000", "S00ORE+000", "S00OTE+000",
        "S00OBE+000", "S00ORE+000", "S00OTE+000", "S00OBE+000"};
    EXPECT_EQ(overlaps, wanted);
}

namespace {

// Text lines the box has received for a channel.
std::size_t LinesFor(const BoxSimulator& box, int channel)
{
    std::size_t n = 0;
    for (const auto& f : box.Received())
        n += CodeOf(f) == 0x3001 && f.bytes[9] == channel ? 1 : 0;
    return n;
}

} // namespace

TEST_F(ProjectPushPacingTest, AStoppedPushEndsAfterALineAndSaysWhatEachChannelHolds)
{
    box->ClearReceived();
    ASSERT_TRUE(tool->projects().LoadProject(dir.filePath("rig.zevir2")));
    // Until CH 2 has had three of its lines.
    for (int step = 0; step < 20000 && LinesFor(*box, 1) < 3; ++step) {
        PumpReplies();
        if (!timers.AdvanceToNextGap())
            timers.AdvanceToNext();
    }
    ASSERT_EQ(LinesFor(*box, 1), 3u);
    ASSERT_EQ(LinesFor(*box, 2), 0u);
    tool->projectPush().Stop();
    ASSERT_TRUE(RunUntilIdle());

    EXPECT_EQ(LinesFor(*box, 1), 3u) << "nothing of CH 2 after the stop";
    EXPECT_EQ(LinesFor(*box, 2), 0u);
    EXPECT_EQ(LinesFor(*box, 3), 0u);
    for (const char* line : Values[0].lines) {
        const auto kept = box->LastText(0, std::string(line).substr(3, 3));
        ASSERT_TRUE(kept.has_value()) << line;
        EXPECT_EQ(kept->text, line);
    }
    ASSERT_FALSE(view.outcomes.empty());
    EXPECT_EQ(view.outcomes.back().result, OperationResult::Failed);
    EXPECT_TRUE(view.outcomes.back().workLost);
    EXPECT_EQ(view.lastOutcome(), "Project push stopped: CH 1 holds the project's values; CH 2 "
                                  "holds some of them; CH 3 and CH 4 keep their values from "
                                  "before");
    EXPECT_FALSE(tool->projectPush().Running());
}

TEST_F(ProjectPushPacingTest, DisconnectingDuringAPushStillPausesBeforeTheLinkGoesDown)
{
    ASSERT_TRUE(tool->projects().LoadProject(dir.filePath("rig.zevir2")));
    for (int step = 0; step < 20000 && LinesFor(*box, 0) < 2; ++step) {
        PumpReplies();
        if (!timers.AdvanceToNextGap())
            timers.AdvanceToNext();
    }
    ASSERT_TRUE(tool->projectPush().Running());
    std::vector<int> pauses;
    ctx().pause = [&](int ms) { pauses.push_back(ms); };
    tool->link().LinkBtnClick();
    EXPECT_FALSE(state().connected());
    EXPECT_EQ(pauses, std::vector<int>{1000});
}
