// The alignment as the window runs it, on the simulator and the virtual rig:
// the box shows the patterns on plain tables, a cancel at any moment puts
// back everything the box held, and an accepted result reaches the box.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "align/PatternSet.h"
#include "alignrun/AlignRun.h"
#include "alignrun/RigCameraSource.h"
#include "alignrun/RigOutputs.h"
#include "core/ToolFixture.h"
#include "rig/VirtualRig.h"

namespace zevir::test {
namespace {

BoxConfig SmallBox()
{
    BoxConfig config;
    config.output.fill({640, 360});
    config.input.fill({640, 360});
    return config;
}

// Everything the box keeps for its channels.
struct BoxRecord {
    std::array<std::array<std::uint16_t, MeshTable::Words>, 4> meshX, meshY;
    std::array<UniformityTables, 4> uniformity;
    std::array<std::uint8_t, 4> bank{};
    std::vector<std::uint8_t> registers;
    std::map<std::pair<int, std::string>, std::optional<int>> text;
    bool operator==(const BoxRecord&) const = default;
};

class AlignRunTest : public ToolFixture {
  protected:
    AlignRunTest()
        : ToolFixture(SmallBox())
        , rig(Options())
        , camera(rig, outputs,
                 [this](int ch) { return std::make_pair(box->MeshX(ch), box->MeshY(ch)); })
    {
        ctx().pause = [](int) {};
        camera.SetViewRate(0);
    }

    static rig::RigOptions Options()
    {
        rig::RigOptions o;
        o.seed = 3;
        o.output = {640, 360};
        o.camera = {960, 540};
        return o;
    }

    // The operator's values, different from what the capture needs, as the
    // box holds them before the alignment.
    void SetUpOperatorValues()
    {
        ConnectAndSettle();
        ToolState& s = state();
        s.channels[0].EdgeRight = 120;
        s.channels[1].EdgeLeft = 96;
        s.channels[1].UniEnable = 1;
        s.channels[1].UniGain[33] = 900;
        s.channels[2].PatternIndex = 2;
        s.channels[2].CursorVisible = 1;
        s.channels[3].HZoom = 3;
        s.channels[3].VPan = 2;
        s.channels[3].OverLapRight = 40;
        ASSERT_TRUE(tool->projectPush().SendValues());
        // A warp of its own on CH 1: its top left corner pulled in.
        s.CurrentChannel = 0;
        s.channels[0].CornerOffset[0] = {24, 16};
        s.channels[0].CornerPos[0] = {s.channels[0].CornerBase[0].x + 24,
                                      s.channels[0].CornerBase[0].y + 16};
        // The box holds every channel's warp, as after a Load Setting.
        for (int ch = 0; ch < 4; ++ch) {
            s.CurrentChannel = ch;
            CopyGridToWork(s);
            CalcWarpTable(s);
            tool->meshUpload().SendTable();
        }
        for (int ch = 0; ch < 4; ++ch) {
            s.CurrentChannel = ch;
            tool->cursor().ShowCursor(s.channels[static_cast<std::size_t>(ch)].CursorVisible);
            tool->cursor().EnablePattern(
                static_cast<Pattern>(s.channels[static_cast<std::size_t>(ch)].PatternIndex));
        }
        s.CurrentChannel = 0;
        ASSERT_TRUE(
            PumpUntil([&] { return !s.waiting() && !tool->meshUpload().running() && Drained(); }));
    }

    BoxRecord Record() const
    {
        BoxRecord r;
        for (int ch = 0; ch < 4; ++ch) {
            const auto i = static_cast<std::size_t>(ch);
            r.meshX[i] = box->MeshX(ch).words;
            r.meshY[i] = box->MeshY(ch).words;
            r.uniformity[i] = box->Uniformity(ch);
            r.bank[i] = box->SelectedBank(ch);
            for (int bank = 0; bank < BoxModel::BankCount; ++bank)
                for (int a = 0; a < 0x80; ++a)
                    r.registers.push_back(box->Register(ch, bank, a));
        }
        for (const TextLine& line : box->TextLines())
            if (line.value)
                r.text[{line.channel, line.mnemonic}] = box->TextValue(line.channel, line.mnemonic);
        return r;
    }

    bool Settled(AlignRun& run)
    {
        return PumpUntil(
            [&] {
                return run.phase() == AlignRun::Phase::Done && !state().waiting() &&
                       !tool->meshUpload().running() && Drained();
            },
            120000);
    }

    AlignPlan Plan() const
    {
        AlignPlan plan;
        plan.settleMs = 0;
        return plan;
    }

    rig::VirtualRig rig;
    RigOutputs outputs;
    RigCameraSource camera;
};

enum class CancelAt { Preparing, FirstFrame, MidCapture, AllCaptured, Solving };

class AlignCancelTest : public AlignRunTest, public ::testing::WithParamInterface<CancelAt> {};

TEST_P(AlignCancelTest, PutsBackEverythingTheBoxAndTheToolHeld)
{
    SetUpOperatorValues();
    const BoxRecord before = Record();
    const auto channelsBefore = state().channels;
    // The text lines the operator's values were sent as, written out.
    ASSERT_EQ(box->TextValue(0, "REB"), 120);
    ASSERT_EQ(box->TextValue(3, "ORE"), 40);

    AlignRun run(*tool, camera, outputs);
    bool accepted = true;
    int finishedCount = 0;
    QObject::connect(&run, &AlignRun::finished, [&](bool a) {
        accepted = a;
        ++finishedCount;
    });
    ASSERT_EQ(run.Start(Plan()).toStdString(), "");
    const int total = run.framesTotal();
    ASSERT_GT(total, 4 * 20);

    switch (GetParam()) {
    case CancelAt::Preparing:
        ASSERT_TRUE(PumpUntil([&] { return box->TextValue(0, "REB") == 0; }));
        EXPECT_EQ(run.phase(), AlignRun::Phase::Preparing);
        break;
    case CancelAt::FirstFrame:
        ASSERT_TRUE(PumpUntil([&] { return run.framesCaptured() >= 1; }));
        // While the camera looks: no blend, no zoom, no overlap, no pattern.
        EXPECT_EQ(box->TextValue(0, "REB"), 0);
        EXPECT_EQ(box->TextValue(1, "LEB"), 0);
        EXPECT_EQ(box->TextValue(3, "HZM"), 0);
        EXPECT_EQ(box->TextValue(3, "ORE"), 0);
        EXPECT_EQ(box->Uniformity(1).enable, 0);
        EXPECT_NE(box->MeshX(0).words, before.meshX[0]);
        break;
    case CancelAt::MidCapture:
        ASSERT_TRUE(PumpUntil([&] { return run.framesCaptured() >= total / 2; }, 120000));
        break;
    case CancelAt::AllCaptured:
        ASSERT_TRUE(PumpUntil([&] { return run.phase() == AlignRun::Phase::Captured; }, 240000));
        EXPECT_EQ(run.framesCaptured(), total);
        break;
    case CancelAt::Solving:
        ASSERT_TRUE(PumpUntil([&] { return run.phase() == AlignRun::Phase::Captured; }, 240000));
        run.Solve(std::nullopt);
        EXPECT_EQ(run.phase(), AlignRun::Phase::Solving);
        break;
    }
    run.Cancel();
    ASSERT_TRUE(Settled(run));
    // A solve left behind ends on its own and changes nothing.
    ASSERT_TRUE(PumpUntil([&] { return !run.solverRunning(); }, 240000));
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(Record() == before);
    EXPECT_EQ(box->TextValue(0, "REB"), 120);
    EXPECT_EQ(box->TextValue(3, "HZM"), 3);
    EXPECT_EQ(box->Uniformity(1).enable, 1);
    for (std::size_t ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(state().channels[ch].EdgeRight, channelsBefore[ch].EdgeRight);
        EXPECT_EQ(state().channels[ch].CornerOffset, channelsBefore[ch].CornerOffset);
        EXPECT_EQ(state().channels[ch].ControlGrid, channelsBefore[ch].ControlGrid);
        EXPECT_EQ(state().channels[ch].UniGain, channelsBefore[ch].UniGain);
    }
    // Every output shows its input picture again.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_TRUE(outputs.picture(ch).isNull());
}

std::string MomentName(const ::testing::TestParamInfo<CancelAt>& info)
{
    static const char* const names[] = {"Preparing", "FirstFrame", "MidCapture", "AllCaptured",
                                        "Solving"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Moments, AlignCancelTest,
                         ::testing::Values(CancelAt::Preparing, CancelAt::FirstFrame,
                                           CancelAt::MidCapture, CancelAt::AllCaptured,
                                           CancelAt::Solving),
                         MomentName);

TEST_F(AlignRunTest, AcceptedResultReachesTheBoxAndKeepsTheOtherValues)
{
    SetUpOperatorValues();
    const BoxRecord before = Record();
    AlignRun run(*tool, camera, outputs);
    bool accepted = false;
    QObject::connect(&run, &AlignRun::finished, [&](bool a) { accepted = a; });
    ASSERT_EQ(run.Start(Plan()).toStdString(), "");
    ASSERT_TRUE(PumpUntil([&] { return run.phase() == AlignRun::Phase::Captured; }, 240000));

    // The white frames show the screen lit by all four projectors.
    const QImage view = run.WhiteView();
    ASSERT_EQ(view.size(), QSize(960, 540));

    align::Corners corners;
    const auto truth = rig.ScreenCornersInCamera();
    for (std::size_t i = 0; i < 4; ++i)
        corners[i] = cv::Point2d(truth[i].x(), truth[i].y());
    run.Solve(corners);
    EXPECT_EQ(run.phase(), AlignRun::Phase::Solving);
    ASSERT_TRUE(PumpUntil([&] { return run.phase() == AlignRun::Phase::Solved; }, 240000));
    ASSERT_TRUE(run.result().ok()) << run.result().error;

    // While the result is read, the operator changes CH 2's blend gamma.
    const std::string gammaLine(proto::mn::GammaTransition);
    ASSERT_EQ(box->TextValue(1, gammaLine), 22);
    state().CurrentChannel = 1;
    tool->blendGamma().StoreGamma(GammaLine::Transition, 28);
    tool->blendGamma().SetEdgeBlendGamma(GammaLine::Transition, 28);
    state().CurrentChannel = 0;
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting() && Drained(); }));
    ASSERT_EQ(box->TextValue(1, gammaLine), 28);

    const auto warpBefore = state().channels[2].GridOffset;
    run.Accept();
    // The new warps are worked out on a thread: nothing has changed yet.
    EXPECT_EQ(run.phase(), AlignRun::Phase::Applying);
    EXPECT_EQ(state().channels[2].GridOffset, warpBefore);
    ASSERT_TRUE(Settled(run));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(run.outcome().toStdString(), "The new alignment is in the box.");
    EXPECT_TRUE(run.notInBox().empty());
    // The change made meanwhile stays, in the tool and in the box.
    EXPECT_EQ(state().channels[1].GammaTrans, 28);
    EXPECT_EQ(box->TextValue(1, gammaLine), 28);
    for (int ch = 0; ch < 4; ++ch) {
        const auto& aligned = run.result().channels[static_cast<std::size_t>(ch)];
        ASSERT_TRUE(aligned.aligned);
        // The box holds what the channel's new warp computes to.
        const auto [x, y] = Computed(ch);
        EXPECT_EQ(box->MeshX(ch).words, x.words) << "CH " << ch + 1;
        EXPECT_EQ(box->MeshY(ch).words, y.words) << "CH " << ch + 1;
        EXPECT_EQ(box->TextValue(ch, "LEB"), aligned.blend[align::Left]);
        EXPECT_EQ(box->TextValue(ch, "REB"), aligned.blend[align::Right]);
    }
    // The values the alignment does not touch are the operator's again.
    EXPECT_EQ(box->TextValue(3, "HZM"), 3);
    EXPECT_EQ(box->TextValue(3, "VPN"), 2);
    EXPECT_EQ(box->TextValue(3, "ORE"), 40);
    EXPECT_EQ(box->Uniformity(1).enable, 1);
    EXPECT_EQ(state().channels[1].UniGain[33], 900);

    // One undo per channel takes its aligned warp back: the box holds the
    // tables it held before the run, CH 1 its pulled-in corner again.
    for (int ch = 0; ch < 4; ++ch) {
        state().CurrentChannel = ch;
        tool->warpEditor().Pop_Undo_Data();
        ASSERT_TRUE(PumpUntil(
            [&] { return !state().waiting() && !tool->meshUpload().running() && Drained(); }));
        const auto i = static_cast<std::size_t>(ch);
        EXPECT_EQ(box->MeshX(ch).words, before.meshX[i]) << "CH " << ch + 1;
        EXPECT_EQ(box->MeshY(ch).words, before.meshY[i]) << "CH " << ch + 1;
        EXPECT_EQ(state().channels[i].UndoPos, 0u) << "CH " << ch + 1;
    }
    EXPECT_EQ(state().channels[0].CornerOffset[0], (Offset{24, 16}));
}

TEST_F(AlignRunTest, CancelLeavesTheWindowOnTheChannelTheToolWorksOn)
{
    SetUpOperatorValues();
    AlignRun run(*tool, camera, outputs);
    ASSERT_EQ(run.Start(Plan()).toStdString(), "");
    tool->channelSwitch().BtnChClick(2);
    ASSERT_EQ(view.shownChannel, 2);
    view.shownChannel = -1;
    run.Cancel();
    ASSERT_TRUE(Settled(run));
    EXPECT_EQ(state().CurrentChannel, 2);
    EXPECT_EQ(view.shownChannel, 2) << "the window shows the channel its sliders write into";
}

// Putting the box back can fail: the link goes down, or the box stops
// answering. The run then says so and names the channels, never "as it was".
enum class BoxGone { Unplugged, Silent };

class AlignRestoreFailsTest : public AlignRunTest, public ::testing::WithParamInterface<BoxGone> {};

TEST_P(AlignRestoreFailsTest, EndsAsAFailureNamingTheChannels)
{
    SetUpOperatorValues();
    AlignRun run(*tool, camera, outputs);
    bool accepted = true;
    QObject::connect(&run, &AlignRun::finished, [&](bool a) { accepted = a; });
    ASSERT_EQ(run.Start(Plan()).toStdString(), "");
    ASSERT_TRUE(PumpUntil([&] { return run.framesCaptured() >= 1; }));
    if (GetParam() == BoxGone::Unplugged) {
        backendPtr->unplug();
        ASSERT_TRUE(PumpUntil([&] { return !state().connected(); }));
    } else {
        box->SetSilent(true);
    }
    run.Cancel();
    // Each limit that the silent box lets run out.
    ASSERT_TRUE(PumpUntil(
        [&] {
            timers.Advance(2500);
            return run.phase() == AlignRun::Phase::Done;
        },
        120000));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(run.notInBox(), (BoxStepQueue::Failed{0, 1, 2, 3}));
    EXPECT_EQ(run.outcome().toStdString(),
              "Cancelled, but CH 1, CH 2, CH 3 and CH 4 could not be put back (the link went "
              "down or the box did not confirm): the box may still show the camera's set-up "
              "there.");
    ASSERT_FALSE(view.outcomes.empty());
    EXPECT_EQ(view.outcomes.back().result, OperationResult::Failed);
    EXPECT_EQ(view.lastOutcome(), run.outcome().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Ways, AlignRestoreFailsTest,
                         ::testing::Values(BoxGone::Unplugged, BoxGone::Silent),
                         [](const auto& info) {
                             return std::string(info.param == BoxGone::Unplugged ? "Unplugged"
                                                                                 : "Silent");
                         });

TEST_F(AlignRunTest, RefusesAPlanWithoutChannelsOrWithAMissingOutput)
{
    ConnectAndSettle();
    AlignRun run(*tool, camera, outputs);
    AlignPlan none = Plan();
    none.outputOf.fill(-1);
    EXPECT_EQ(run.Start(none).toStdString(), "Choose an output for at least one channel.");
    AlignPlan missing = Plan();
    missing.outputOf[2] = 7;
    EXPECT_EQ(run.Start(missing).toStdString(), "CH 3: there is no display output 8.");
    EXPECT_EQ(run.phase(), AlignRun::Phase::Idle);
}

} // namespace
} // namespace zevir::test
