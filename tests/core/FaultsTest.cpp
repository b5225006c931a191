// A box that misbehaves at any step of any chain: unplugged, silent, or
// answering out of turn. The tool never crashes, never waits for ever, never
// writes without a device, keeps what it holds, and connects again.
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>

#include "ToolFixture.h"

#include "persistence/SettingFile.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono;

namespace {

class FaultTest : public ToolFixture {
protected:
    void SetUp() override
    {
        ConnectAndSettle();
        box->ClearReceived();
    }

    // Until the running operation waits for the reply to the last frame the
    // box took (or has ended): then a silent box has left it nothing to take.
    void UntilAwaitingTheLastFrame()
    {
        ASSERT_TRUE(PumpUntil([&] {
            const BoxOperation* op = tool->runner().running();
            return op == nullptr ||
                   static_cast<std::size_t>(op->progress().done) + 1 == box->ReceivedCount();
        }));
    }

    // Lets the box take `n` reports, then applies the fault.
    void AfterReports(std::size_t n, const std::function<void()>& fault)
    {
        ASSERT_TRUE(PumpUntil([&] { return box->ReceivedCount() >= n; }));
        fault();
    }

    bool UploadDone() const
    {
        return std::count(view.log.begin(), view.log.end(), std::string("Write Done!")) > 0;
    }

    // After a fault: the link can be made again and a whole upload goes through.
    void ExpectRecovery()
    {
        if (!box->IsPlugged()) {
            backendPtr->replug();
            ASSERT_TRUE(PumpUntil([&] { return view.linkEnabled; }));
        }
        box->SetSilent(false);
        if (!state().connected()) {
            view.updates = 0;
            ConnectAndSettle();
        }
        view.log.clear();
        CalcWarpTable(state());
        tool->meshUpload().SendTable();
        ASSERT_TRUE(PumpUntil([&] { return UploadDone(); }));
    }
};

}  // namespace

TEST_F(FaultTest, UnplugAtAnyStepOfTheMeshUpload)
{
    for (std::size_t step : {1u, 21u, 42u, 43u, 84u, 85u}) {
        box->SetLatency(milliseconds(2));
        box->ClearReceived();
        tool->meshUpload().SendTable();
        AfterReports(step, [&] { backendPtr->unplug(); });
        ASSERT_TRUE(PumpUntil([&] { return !state().connected(); })) << step;
        const auto written = box->ReceivedCount();
        ASSERT_TRUE(PumpUntil([&] { return LinkReleased(); })) << step;
        EXPECT_EQ(box->ReceivedCount(), written) << "no write without a device, step " << step;
        EXPECT_FALSE(state().waiting()) << step;
        EXPECT_FALSE(tool->meshUpload().running()) << step;
        box->SetLatency(milliseconds(0));
        ExpectRecovery();
    }
}

TEST_F(FaultTest, SilenceAtAnyStepOfTheMeshUploadEndsIt)
{
    for (std::size_t step : {1u, 30u, 42u, 43u, 85u}) {
        box->ClearReceived();
        box->SetLatency(milliseconds(2));
        box->SilentFromReport(step);
        tool->meshUpload().SendTable();
        AfterReports(step, [] {});
        UntilAwaitingTheLastFrame();
        timers.operation().RunOut();
        EXPECT_FALSE(tool->meshUpload().running()) << step;
        EXPECT_FALSE(state().waiting()) << step;
        EXPECT_TRUE(state().connected());
        box->SetLatency(milliseconds(0));
        ExpectRecovery();
    }
}

TEST_F(FaultTest, SilenceOrUnplugAtAnyStepOfSaveToBox)
{
    for (std::size_t step : {1u, 6u, 7u, 12u, 13u}) {
        for (bool unplug : {false, true}) {
            box->ClearReceived();
            box->SetLatency(milliseconds(2));
            view.messages.clear();
            if (!unplug)
                box->SilentFromReport(step);
            tool->saveToBox().BtnSaveMapClick(4);
            AfterReports(step, [&] {
                if (unplug)
                    backendPtr->unplug();
            });
            if (!unplug) {
                UntilAwaitingTheLastFrame();
                // The box may take its time to write the slot, not a packet.
                if (tool->saveToBox().running()) {
                    EXPECT_EQ(timers.operation().limitMs(), step == 13 ? 15000 : 2000) << step;
                }
                timers.operation().RunOut();
            }
            ASSERT_TRUE(PumpUntil([&] { return !tool->saveToBox().running(); }))
                << step << (unplug ? " unplugged" : " silent");
            EXPECT_FALSE(state().waiting());
            // The last step's reply may have been taken before the fault.
            if (step < 13) {
                EXPECT_TRUE(view.messages.empty()) << step;
            }
            box->SetLatency(milliseconds(0));
            ExpectRecovery();
        }
    }
}

TEST_F(FaultTest, UnplugDuringLoadSettingEndsItAndKeepsWhatWasLoaded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.pxw");
    for (int ch = 0; ch < ChannelCount; ++ch) {
        state().CurrentChannel = ch;
        SetGridMode(state(), GridMode::Grid17x17);
        state().current().GridOffset[5][5] = {ch + 1, 0};
        RenewGrid(state());
    }
    state().CurrentChannel = 0;
    ASSERT_TRUE(tool->settings().SaveSetting(path));
    for (int ch = 0; ch < ChannelCount; ++ch) {
        state().CurrentChannel = ch;
        SetOutputResolution(state(), 1920, 1080);
    }
    state().CurrentChannel = 0;

    box->SetLatency(milliseconds(1));
    // The uploads go out behind each other, channel 0 (the current one) last:
    // unplugged while channel 2's tables are on their way.
    const int commits1 = box->CommitCount(1), commits2 = box->CommitCount(2),
              commits0 = box->CommitCount(0);
    ASSERT_TRUE(tool->settings().LoadSetting(path));
    EXPECT_EQ(state().CurrentChannel, 0);
    AfterReports(100, [&] { backendPtr->unplug(); });
    ASSERT_TRUE(PumpUntil([&] { return !state().connected(); }));
    EXPECT_FALSE(state().waiting());
    EXPECT_EQ(box->CommitCount(1), commits1 + 1);
    EXPECT_EQ(box->CommitCount(2), commits2);
    EXPECT_EQ(box->CommitCount(0), commits0);
    ASSERT_FALSE(view.outcomes.empty());
    EXPECT_EQ(view.outcomes.back().result, OperationResult::Aborted);
    EXPECT_NE(view.lastOutcome().find("CH 3: mesh upload stopped after"), std::string::npos)
        << view.lastOutcome();
    EXPECT_NE(view.lastOutcome().find("not sent: CH 4 CH 1"), std::string::npos)
        << view.lastOutcome();
    for (int ch = 0; ch < ChannelCount; ++ch)
        EXPECT_EQ(state().channels[static_cast<std::size_t>(ch)].GridOffset[5][5].dx, ch + 1)
            << "every record is in memory, uploaded or not";
    box->SetLatency(milliseconds(0));
    ExpectRecovery();
}

TEST_F(FaultTest, RepliesOutOfTurnSendNothing)
{
    for (std::uint32_t code : {proto::reply::MeshXTaken, proto::reply::MeshYTaken,
                               proto::reply::UniGainTaken, proto::reply::UniOffsetTaken,
                               proto::reply::SaveDone, proto::reply::RegistersWritten,
                               proto::reply::RegistersRead, proto::reply::MeshCommitted}) {
        InputReport r;
        r.setCode(code);
        r[10] = 200;
        box->Inject(r);
    }
    // Every one of them has been handed over and handled.
    ASSERT_TRUE(PumpUntil([&] { return Drained(); }));
    EXPECT_EQ(box->QueuedReplies(), 0u);
    EXPECT_EQ(box->ReceivedCount(), 0u);
    EXPECT_TRUE(view.messages.empty());
    ExpectRecovery();
}

namespace {

BoxConfig Oversized()
{
    BoxConfig c;
    c.output[0] = {3840, 2160};
    c.output[1] = {0, 0};
    c.output[2] = {0, 0};
    c.output[3] = {0, 0};
    return c;
}

class OversizedBox : public ToolFixture {
protected:
    OversizedBox() : ToolFixture(Oversized()) {}
};

}  // namespace

TEST_F(OversizedBox, AResolutionBeyondTheTablesIsSampledAsFarAsTheyGo)
{
    ConnectAndSettle();
    EXPECT_EQ(state().current().OutputWidth, 3840);
    EXPECT_LE(state().current().LastMeshCol, MeshTable::Cols - 1);
    EXPECT_LE(state().current().LastMeshRow, MeshTable::Rows - 1);
    tool->warpEditor().SelectMode(GridMode::Grid17x17);
    state().current().CursorCol = 8;
    state().current().CursorRow = 8;
    box->ClearReceived();
    ASSERT_EQ(tool->warpEditor().MovePoint(WarpEditor::Direction::Up),
              WarpEditor::MoveResult::Uploaded);
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }));
    EXPECT_EQ(box->MeshX(0).words, state().MeshX.words);
    // The uniformity cursor stays inside its table however large the output.
    for (int i = 0; i < 40; ++i)
        tool->uniformity().MoveCursor(Uniformity::Move::Right, {8191, 0});
    EXPECT_LT(state().current().UniCursorX, UniRowStride);
}
