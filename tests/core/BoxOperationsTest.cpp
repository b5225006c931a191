// Requests that arrive while an operation runs on the box: whatever the
// operator or the box does at any phase, the box ends up holding what the tool
// computed, no slot holds tables that match nothing, and the waiting bit ends
// clear.
#include <QTemporaryDir>
#include <QTimer>

#include <thread>

#include "ToolFixture.h"

#include "sim/BoxRecords.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono;

namespace {

enum class Running { MeshUpload, SaveToBox };
enum class Request {
    ChannelSwitch,
    Undo,
    Reset,
    LoadSetting,
    SliderLine,
    SaveAgain,
    NewResolution,
    Unplug,
    // The box misbehaves instead: the next reply is lost, doubled or late, or
    // a limit runs out (the operation's, or an acknowledged line's).
    LostReply,
    DoubledReply,
    LateReply,
    OperationLimit,
    TextAckLimit,
    // The window is busy for three seconds while the box answers: every limit
    // runs out with the answers queued behind the one the reader holds.
    BusyWindow,
};

const char* Name(Request r)
{
    switch (r) {
    case Request::ChannelSwitch:
        return "channel switch";
    case Request::Undo:
        return "undo";
    case Request::Reset:
        return "reset";
    case Request::LoadSetting:
        return "load setting";
    case Request::SliderLine:
        return "slider line";
    case Request::SaveAgain:
        return "save to box again";
    case Request::NewResolution:
        return "0x0005 from the box";
    case Request::Unplug:
        return "unplug";
    case Request::LostReply:
        return "lost reply";
    case Request::DoubledReply:
        return "doubled reply";
    case Request::LateReply:
        return "late reply";
    case Request::OperationLimit:
        return "operation limit runs out";
    case Request::TextAckLimit:
        return "line acknowledgement limit runs out";
    case Request::BusyWindow:
        return "window busy for 3 s";
    }
    return "?";
}

class OperationsTest : public ToolFixture {
  protected:
    void SetUp() override
    {
        ConnectAndSettle();
        ctx().pause = [](int) {};
        box->SetLatency(milliseconds(1));
        tool->warpEditor().SelectMode(GridMode::Grid17x17);
        Cursor(8, 4);
        ASSERT_EQ(Move(WarpEditor::Direction::Up), WarpEditor::MoveResult::Uploaded);
        Idle();
        for (std::size_t i = 0; i < UniEntries; ++i)
            state().channels[0].UniGain[i] = static_cast<std::int32_t>(8000 + i);
        ASSERT_TRUE(tool->settings().SaveSetting(dir.filePath("file.pxw")));
    }

    void Cursor(int col, int row)
    {
        state().current().CursorCol = col;
        state().current().CursorRow = row;
    }
    WarpEditor::MoveResult Move(WarpEditor::Direction d) { return tool->warpEditor().MovePoint(d); }
    void Idle()
    {
        ASSERT_TRUE(PumpUntil(
            [&] {
                return !state().waiting() && tool->runner().running() == nullptr &&
                       box->QueuedReplies() == 0;
            },
            20000));
    }

    // The box holds the tables the tool computes for the channel, over the
    // part the computation writes (the rest keeps what an earlier one left).
    void ExpectCommittedAsComputed(int channel)
    {
        const auto [x, y] = Computed(channel);
        const ChannelState& ch = state().channels[static_cast<std::size_t>(channel)];
        const MeshTable bx = box->MeshX(channel), by = box->MeshY(channel);
        for (int i = 0; i <= ch.LastMeshCol; ++i)
            for (int j = 0; j <= ch.LastMeshRow; ++j) {
                ASSERT_EQ(bx.at(i, j), x.at(i, j))
                    << "CH " << channel + 1 << " x " << i << "," << j;
                ASSERT_EQ(by.at(i, j), y.at(i, j))
                    << "CH " << channel + 1 << " y " << i << "," << j;
            }
    }

    void Apply(Request r)
    {
        switch (r) {
        case Request::ChannelSwitch:
            tool->channelSwitch().BtnChClick(1);
            break;
        case Request::Undo:
            tool->warpEditor().Pop_Undo_Data();
            break;
        case Request::Reset:
            tool->warpEditor().Reset();
            break;
        case Request::LoadSetting:
            ASSERT_TRUE(tool->settings().LoadSetting(dir.filePath("file.pxw")));
            break;
        case Request::SliderLine:
            ctx().SendTextCommand(proto::mn::EdgeLeft, 60, Context::Ack::Awaited);
            break;
        case Request::SaveAgain:
            tool->saveToBox().BtnSaveMapClick(5);
            break;
        case Request::NewResolution:
            box->SendOutputResolution(0);
            break;
        case Request::Unplug:
            backendPtr->unplug();
            break;
        case Request::LostReply:
            box->DropNextReplies(1);
            // Lost, or nothing was left to answer; the wait ends at its limit.
            ASSERT_TRUE(
                PumpUntil([&] { return box->PendingDrops() == 0 || !tool->runner().Busy(); }));
            PumpUntil([&] { return Drained(); });
            timers.operation().RunOut();
            timers.textAck().RunOut();
            box->DropNextReplies(0);
            break;
        case Request::DoubledReply:
            box->DuplicateNextReplies(1);
            break;
        case Request::LateReply:
            box->HoldReplies(0, 1);
            ASSERT_TRUE(
                PumpUntil([&] { return box->HeldReplies() == 1 || !tool->runner().Busy(); }));
            PumpUntil([&] { return Drained(); });
            timers.operation().RunOut();
            timers.textAck().RunOut();
            box->HoldReplies(0, 0);
            box->ReleaseHeld();
            break;
        case Request::OperationLimit:
            // The box falls silent; once everything it sent is handled, every
            // running limit runs out, the operation's first.
            box->SetSilent(true);
            PumpUntil([&] { return Drained(); });
            timers.operation().RunOut();
            timers.textAck().RunOut();
            timers.registers().RunOut();
            box->SetSilent(false);
            break;
        case Request::BusyWindow:
            // What the box sent so far is handled; then a line, and the window
            // takes nothing more for three seconds.
            PumpUntil([&] { return Drained(); });
            ctx().SendTextCommand(proto::mn::EdgeLeft, 60, Context::Ack::Awaited);
            // Until the tool's reader holds the box's next answer for the window.
            for (int i = 0; i < 20000 && !ctx().heldReply() && tool->runner().Busy(); ++i)
                std::this_thread::sleep_for(milliseconds(1));
            timers.Advance(3000);
            break;
        case Request::TextAckLimit:
            // The same with an acknowledged line due, whose limit runs out first.
            box->SetSilent(true);
            ctx().SendTextCommand(proto::mn::EdgeLeft, 60, Context::Ack::Awaited);
            PumpUntil([&] { return Drained(); });
            timers.textAck().RunOut();
            timers.operation().RunOut();
            timers.registers().RunOut();
            box->SetSilent(false);
            break;
        }
    }

    // Whether the operator was told this, word for word.
    bool Told(const std::string& text) const
    {
        return std::any_of(view.outcomes.begin(), view.outcomes.end(),
                           [&](const OperationOutcome& o) { return o.text == text; });
    }
    // Whether some outcome told of lost work with these words in it.
    bool ToldLost(const std::string& words) const
    {
        return std::any_of(view.outcomes.begin(), view.outcomes.end(),
                           [&](const OperationOutcome& o) {
                               return o.workLost && o.text.find(words) != std::string::npos;
                           });
    }

    QTemporaryDir dir;
    int saves = 0;
};

} // namespace

TEST_F(OperationsTest, EveryRequestAtEveryPhaseLeavesTheBoxHoldingWhatTheToolComputed)
{
    const struct {
        Running running;
        std::vector<std::size_t> phases; // reports the box has taken when the request comes
    } operations[] = {{Running::MeshUpload, {1, 43, 84, 85}},
                      {Running::SaveToBox, {1, 6, 7, 12, 13}}};
    const Request requests[] = {
        Request::ChannelSwitch, Request::Undo,       Request::Reset,
        Request::LoadSetting,   Request::SliderLine, Request::SaveAgain,
        Request::NewResolution, Request::Unplug,     Request::LostReply,
        Request::DoubledReply,  Request::LateReply,  Request::OperationLimit,
        Request::TextAckLimit,  Request::BusyWindow};

    for (const auto& op : operations) {
        for (const std::size_t phase : op.phases) {
            for (const Request request : requests) {
                const std::string where =
                    std::string(op.running == Running::MeshUpload ? "mesh upload" : "save to box") +
                    " after " + std::to_string(phase) + ", " + Name(request);
                SCOPED_TRACE(where);
                if (!state().connected()) {
                    backendPtr->replug();
                    ASSERT_TRUE(PumpUntil([&] { return view.linkEnabled; }));
                    view.updates = 0;
                    ConnectAndSettle();
                    ctx().pause = [](int) {};
                    // Connecting puts the current channel back on its lattice
                    // in the tool only: give the box the tool's warp again.
                    tool->warpEditor().SelectMode(GridMode::Grid17x17);
                    Cursor(8, 4);
                    ASSERT_EQ(Move(WarpEditor::Direction::Up), WarpEditor::MoveResult::Uploaded);
                    Idle();
                }
                if (state().CurrentChannel != 0) {
                    tool->channelSwitch().BtnChClick(0);
                    Idle();
                }
                const MeshTable beforeX = box->MeshX(0), beforeY = box->MeshY(0);
                // Each save writes content the slot does not hold yet.
                state().channels[0].UniGain[0] = static_cast<std::int32_t>(3000 + ++saves);
                const auto gainAtClick = state().channels[0].UniGain;
                const auto slotBefore = box->Slot(2);
                box->ClearReceived();
                view.outcomes.clear();

                MeshTable opX{}, opY{};
                if (op.running == Running::MeshUpload) {
                    Cursor(8, 4);
                    ASSERT_NE(Move(WarpEditor::Direction::Right), WarpEditor::MoveResult::Busy);
                    opX = state().MeshX;
                    opY = state().MeshY;
                } else {
                    tool->saveToBox().BtnSaveMapClick(2);
                }
                ASSERT_TRUE(state().waiting());
                ASSERT_TRUE(PumpUntil([&] { return box->ReceivedCount() >= phase; }));
                Apply(request);

                if (request == Request::Unplug) {
                    ASSERT_TRUE(PumpUntil([&] { return !state().connected(); }));
                    const auto written = box->ReceivedCount();
                    EXPECT_FALSE(state().waiting());
                    EXPECT_EQ(box->ReceivedCount(), written) << "no write without a device";
                    // The operator hears that the work did not reach the box,
                    // unless it had all been confirmed already.
                    if (op.running == Running::SaveToBox) {
                        EXPECT_TRUE(ToldLost(
                            "Save to Box ended: the link went down — slot 3 may be unchanged"));
                    } else if (phase < 85) {
                        EXPECT_TRUE(ToldLost("CH 1: mesh upload stopped after") &&
                                    ToldLost("the link went down"));
                    }
                    // Committed whole or not at all.
                    const bool old = box->MeshX(0).words == beforeX.words &&
                                     box->MeshY(0).words == beforeY.words;
                    const bool whole = op.running == Running::MeshUpload &&
                                       box->MeshX(0).words == opX.words &&
                                       box->MeshY(0).words == opY.words;
                    EXPECT_TRUE(old || whole);
                    continue;
                }
                if (request == Request::LostReply || request == Request::LateReply ||
                    request == Request::OperationLimit || request == Request::TextAckLimit) {
                    Idle();
                    EXPECT_FALSE(state().waiting());
                    if (request == Request::TextAckLimit) {
                        // Named first, with any line due beside it counted.
                        EXPECT_TRUE(Told("The box did not confirm S00LEB+060 on CH 1") ||
                                    Told("The box did not confirm S00LEB+060 on CH 1 (and 1 more)"))
                            << (view.outcomes.empty() ? "" : view.outcomes.back().text);
                    }
                    // Ended at its limit: told, and the box keeps a whole warp
                    // (the old one, or the new one where the commit got through).
                    if (op.running == Running::MeshUpload) {
                        const bool old = box->MeshX(0).words == beforeX.words;
                        const bool whole =
                            box->MeshX(0).words == opX.words && box->MeshY(0).words == opY.words;
                        EXPECT_TRUE(old || whole);
                        if (phase < 85) {
                            EXPECT_TRUE(ToldLost("the box did not answer"));
                        }
                    } else {
                        const auto slot = box->Slot(2);
                        const bool same =
                            slotBefore.has_value() == slot.has_value() &&
                            (!slot || slot->uniformity.gain == slotBefore->uniformity.gain);
                        const bool saved = slot && slot->uniformity.gain == gainAtClick;
                        EXPECT_TRUE(same || saved);
                        EXPECT_TRUE(ToldLost("slot 3 may be unchanged") ||
                                    (saved && Told("Saved to slot 3")));
                    }
                    // The next case starts from a box that holds the tool's warp.
                    ASSERT_EQ(Move(WarpEditor::Direction::Left), WarpEditor::MoveResult::Uploaded);
                    Idle();
                    ASSERT_EQ(Move(WarpEditor::Direction::Right), WarpEditor::MoveResult::Uploaded);
                    Idle();
                    continue;
                }
                Idle();
                EXPECT_FALSE(state().waiting());
                if (request == Request::BusyWindow) {
                    // A box that answered is not a silent box.
                    for (const OperationOutcome& o : view.outcomes)
                        EXPECT_NE(o.result, OperationResult::Failed) << o.text;
                }
                if (request == Request::NewResolution) {
                    // The operator sees the box's resolution and hears truly
                    // whether the upload was committed.
                    EXPECT_EQ(view.outputRes, "1920x1080");
                    EXPECT_EQ(view.resInfo, "1920x1080");
                    if (op.running == Running::SaveToBox) {
                        EXPECT_TRUE(Told("Saved to slot 3"));
                    } else if (phase == 85) {
                        EXPECT_TRUE(Told("Uploaded CH 1 mesh"));
                    } else {
                        EXPECT_TRUE(Told("CH 1 mesh not committed: its warp was replaced"));
                    }
                }

                // Save to Box stores the warp the box held and the uniformity
                // the tool held when it was clicked, on its own channel.
                if (op.running == Running::SaveToBox) {
                    const auto slot = box->Slot(2);
                    ASSERT_TRUE(slot.has_value());
                    EXPECT_EQ(slot->channel, 0);
                    EXPECT_EQ(slot->meshX.words, beforeX.words);
                    EXPECT_EQ(slot->meshY.words, beforeY.words);
                    EXPECT_EQ(slot->uniformity.gain, gainAtClick);
                    EXPECT_EQ(slot->uniformity.enable, state().channels[0].UniEnable);
                    EXPECT_FALSE(box->Slot(5).has_value()) << "refused while the box is busy";
                }

                // The committed mesh of every channel the tool worked on.
                if (request == Request::Reset) {
                    EXPECT_EQ(box->MeshX(0).words, IdentityMeshX().words);
                    EXPECT_EQ(box->MeshY(0).words, IdentityMeshY().words);
                } else if (request == Request::NewResolution) {
                    // The box keeps a warp it had: the one before, or the upload
                    // that was committed before the report came.
                    const bool old = box->MeshX(0).words == beforeX.words;
                    const bool committed = op.running == Running::MeshUpload && phase == 85 &&
                                           box->MeshX(0).words == opX.words;
                    EXPECT_TRUE(old || committed);
                } else {
                    ExpectCommittedAsComputed(0);
                }
                if (request == Request::ChannelSwitch)
                    ExpectCommittedAsComputed(1);
                if (request == Request::Reset || request == Request::NewResolution) {
                    // Back to a known warp on channel 0 for the next case.
                    tool->warpEditor().SelectMode(GridMode::Grid17x17);
                    Cursor(8, 4);
                    ASSERT_EQ(Move(WarpEditor::Direction::Up), WarpEditor::MoveResult::Uploaded);
                    Idle();
                }
            }
        }
    }
}

TEST_F(OperationsTest, ADroppedAcknowledgementEndsItsWaitAtItsLimitAndTheViewIsTold)
{
    box->DropNextReplies(1);
    ASSERT_TRUE(ctx().SendTextCommand(proto::mn::EdgeTop, 80, Context::Ack::Awaited));
    EXPECT_TRUE(state().waiting());
    EXPECT_EQ(Move(WarpEditor::Direction::Up), WarpEditor::MoveResult::Busy);
    ASSERT_TRUE(PumpUntil([&] { return box->PendingDrops() == 0 && box->QueuedReplies() == 0; }));
    EXPECT_TRUE(state().waiting());
    timers.textAck().RunOut();
    EXPECT_FALSE(state().waiting());
    ASSERT_FALSE(view.outcomes.empty());
    EXPECT_EQ(view.outcomes.back().result, OperationResult::Failed);
    EXPECT_EQ(view.lastOutcome(), "The box did not confirm S00TEB+080 on CH 1");
    EXPECT_EQ(Move(WarpEditor::Direction::Up), WarpEditor::MoveResult::Uploaded);
}

TEST_F(OperationsTest, ASlotWriteThatOutlastsTheWaitIsStillConfirmedWhenItComes)
{
    box->SetSilent(true);
    tool->saveToBox().BtnSaveMapClick(3);
    ASSERT_TRUE(PumpUntil([&] { return box->ReceivedCount() >= 1; }));
    // Silent from the first packet: fed by hand up to 0x0401.
    for (std::uint32_t code = proto::reply::UniGainTaken; code <= proto::reply::UniOffsetTaken;
         ++code)
        for (int i = 0; i < 6; ++i) {
            InputReport r;
            r.setCode(code);
            tool->dispatcher().ProcessReply(r);
        }
    ASSERT_EQ(box->ReceivedCodes().back(), proto::cmd::SaveWarpMap);
    EXPECT_EQ(timers.operation().limitMs(), 15000);
    timers.operation().RunOut();
    EXPECT_FALSE(state().waiting());
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.outcomes.back().workLost);

    box->SetSilent(false);
    box->ClearReceived();
    InputReport late;
    late.setCode(proto::reply::SaveDone);
    tool->dispatcher().ProcessReply(late);
    // The message opens once the reply's handling has returned.
    EXPECT_TRUE(view.messages.empty());
    ASSERT_TRUE(PumpUntil([&] { return !view.messages.empty(); }));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages.back(), "ZEVIR 2: Data was saved!");
    EXPECT_EQ(view.lastOutcome(), "Saved to slot 4");
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&frames[0].bytes[33]), 10), "S00WPM+009");

    // Only once.
    tool->dispatcher().ProcessReply(late);
    EXPECT_EQ(view.messages.size(), 1u);
}

TEST_F(OperationsTest, ABoxThatTakesFiveSecondsToWriteTheSlotSavesIt)
{
    // Real timers here: the production limits against a slow box.
    tool->runner().SetTimerFactory(MakeQtSilenceTimer);
    box->SetLatency(milliseconds(0));
    box->SetLatencyFor(proto::reply::SaveDone, seconds(5));
    tool->saveToBox().BtnSaveMapClick(0);
    ASSERT_TRUE(PumpUntil([&] { return !view.messages.empty(); }, 30000));
    EXPECT_EQ(view.messages.back(), "ZEVIR 2: Data was saved!");
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }));
    const auto texts = ReceivedWithCode(proto::cmd::TextCommand);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&texts[0].bytes[33]), 10), "S00WPM+006");
}

TEST_F(OperationsTest, ResetDuringAnUploadEndsItUncommittedBeforeTheBoxResets)
{
    Cursor(8, 4);
    box->ClearReceived();
    ASSERT_EQ(Move(WarpEditor::Direction::Right), WarpEditor::MoveResult::Uploaded);
    ASSERT_TRUE(PumpUntil([&] { return box->ReceivedCount() >= 20; }));
    const int commits = box->CommitCount(0);
    tool->warpEditor().Reset();
    Idle();
    EXPECT_EQ(box->CommitCount(0), commits) << "the old warp is never committed";
    const auto codes = box->ReceivedCodes();
    EXPECT_EQ(codes.back(), proto::cmd::ResetBoxWarp);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), proto::cmd::MeshCommit), 0);
    EXPECT_EQ(box->MeshX(0).words, IdentityMeshX().words);
}

TEST_F(OperationsTest, UploadsAskedForDuringOneGoOutAfterItNewestTablesOnly)
{
    Cursor(8, 4);
    box->ClearReceived();
    ASSERT_EQ(Move(WarpEditor::Direction::Right), WarpEditor::MoveResult::Uploaded);
    // Three more computations of channel 0 while the first upload runs.
    for (int k = 1; k <= 3; ++k) {
        state().current().GridOffset[8][4].dx += 4;
        RenewGrid(state());
        CalcWarpTable(state());
        tool->meshUpload().SendTable();
    }
    Idle();
    const auto codes = box->ReceivedCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), proto::cmd::MeshCommit), 2)
        << "one further upload carries the newest tables";
    EXPECT_EQ(std::count(codes.begin(), codes.end(), proto::cmd::MeshXPacket), 2 * 42);
    EXPECT_EQ(box->MeshX(0).words, state().MeshX.words);
    EXPECT_EQ(box->MeshY(0).words, state().MeshY.words);
}
