/*
 * Runs mesh uploads and Save to Box against a simulated box and inspects the reports it received.
 * Both operations are chains: a report goes out, the state waits, and the box's reply releases the
 * next one, so a missing reply stops everything behind it. The tests pump until a condition holds,
 * because sending returns before the chain has finished, and they make the operation timer run out
 * by hand to reach the failure paths. Waiting must be cleared however a chain ends.
 */
#include "ToolFixture.h"

#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono;

namespace {

class UploadTest : public ToolFixture {
protected:
    // Connecting comes first and its traffic and log lines are then discarded, so that frame 0 and
    // the report counts in each test refer to that test's own actions.
    void SetUp() override
    {
        ConnectAndSettle();
        box->ClearReceived();
        view.log.clear();
    }

    // Payload words start at byte 33, low byte first: word 1 is byte 35 plus byte 36 shifted left
    // by 8.
    std::uint16_t Word(const ReceivedReport& f, int k) const
    {
        return static_cast<std::uint16_t>(f.bytes[33 + 2 * k] | (f.bytes[34 + 2 * k] << 8));
    }

    // Looks at the newest log line only, so an earlier success followed by a failure does not
    // count. The empty check must come first, since back() on an empty container is undefined.
    bool UploadDone() const
    {
        return !view.log.empty() && view.log.back() == "Write Done!";
    }
};

}  // namespace

TEST_F(UploadTest, FullUploadIs42XPackets42YPacketsAndACommit)
{
    state().CurrentChannel = 2;
    SetGridMode(state(), GridMode::Grid17x17);
    // Moving a point makes the tables differ from the identity, so the comparison with the box's
    // copy at the end covers warped data too. The tables have to be computed before they are sent.
    state().current().ControlGrid[3][4].x += 40;
    CalcWarpTable(state());
    tool->meshUpload().SendTable();
    EXPECT_TRUE(state().waiting());
    ASSERT_TRUE(PumpUntil([&] { return UploadDone(); }));

    const auto codes = box->ReceivedCodes();
    // The 125 columns travel three at a time: 41 full packets and one with two columns, for X and
    // again for Y, plus the commit, make 85.
    ASSERT_EQ(codes.size(), 85u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), proto::cmd::MeshXPacket), 42);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), proto::cmd::MeshYPacket), 42);
    EXPECT_EQ(codes.back(), proto::cmd::MeshCommit);

    const auto frames = box->Received();
    for (int p = 0; p < 42; ++p) {
        // Byte 9 is the packet's first column and byte 10 its column count, so the last packet
        // starts at 123 and carries 2.
        EXPECT_EQ(frames[static_cast<std::size_t>(p)].bytes[9], 3 * p);
        EXPECT_EQ(frames[static_cast<std::size_t>(p)].bytes[10], p == 41 ? 2 : 3);
    }
    // In the commit, byte 9 holds the channel instead of a column.
    EXPECT_EQ(frames.back().bytes[9], 2);
    EXPECT_EQ(box->MeshX(2).words, state().MeshX.words);
    EXPECT_EQ(box->MeshY(2).words, state().MeshY.words);
    EXPECT_FALSE(state().waiting());
}

TEST_F(UploadTest, IdentityPacketsCarryTheColumnsInOrder)
{
    InitIdentityTables(state());
    tool->meshUpload().SendTable();
    ASSERT_TRUE(PumpUntil([&] { return UploadDone(); }));
    const auto frames = box->Received();
    const auto& firstX = frames[0];
    const auto& firstY = frames[42];
    // A packet holds three columns of 78 rows, one column after another. Word 80 is column 1, row
    // 2, so X reads 256 and Y reads 512.
    for (int k = 0; k < 234; ++k) {
        EXPECT_EQ(Word(firstX, k), (k / 78) * 256) << k;
        EXPECT_EQ(Word(firstY, k), (k % 78) * 256) << k;
    }
    const auto& lastX = frames[41];
    EXPECT_EQ(Word(lastX, 0), 123 * 256);
    EXPECT_EQ(Word(lastX, 78), 124 * 256);
    for (int k = 156; k < 234; ++k)
        EXPECT_EQ(Word(lastX, k), 0) << "past the table";
}

TEST_F(UploadTest, NoUploadWithoutLink)
{
    tool->link().LinkBtnClick();
    box->ClearReceived();
    // Taken after the link is dropped, so any change seen below, such as a Waiting bit left set,
    // comes from SendTable.
    const auto flags = state().LinkFlags;
    tool->meshUpload().SendTable();
    EXPECT_EQ(state().LinkFlags, flags);
    EXPECT_EQ(box->ReceivedCount(), 0u);
}

TEST_F(UploadTest, SilentBoxEndsTheChainAndALateReplySendsNothing)
{
    box->SetSilent(true);
    tool->meshUpload().SendTable();
    ASSERT_TRUE(state().waiting());
    EXPECT_EQ(timers.operation().limitMs(), 2000);
    timers.operation().RunOut();
    EXPECT_FALSE(state().waiting());
    EXPECT_FALSE(tool->meshUpload().running());
    ASSERT_FALSE(view.log.empty());
    EXPECT_NE(view.log.back().find("did not answer"), std::string::npos);
    ASSERT_FALSE(view.outcomes.empty());
    EXPECT_EQ(view.outcomes.back().result, OperationResult::Failed);
    EXPECT_TRUE(view.outcomes.back().workLost);
    // Progress counts confirmed reports: the first one reached the box but was never answered,
    // hence 0 of 85.
    EXPECT_NE(view.lastOutcome().find("CH 1: mesh upload stopped after 0 of 85 reports"),
              std::string::npos)
        << view.lastOutcome();
    EXPECT_EQ(box->ReceivedCount(), 1u);

    box->SetSilent(false);
    // The chain has already ended, so this acknowledgement must not be taken as the go-ahead for a
    // second packet.
    InputReport late;
    late.setCode(proto::reply::MeshXTaken);
    box->Inject(late);
    // The reader has handed the late reply over and the tool has handled it.
    ASSERT_TRUE(PumpUntil([&] { return Drained(); }));
    EXPECT_EQ(box->QueuedReplies(), 0u);
    EXPECT_EQ(box->ReceivedCount(), 1u);

    // The next move uploads normally.
    tool->meshUpload().SendTable();
    ASSERT_TRUE(PumpUntil([&] { return UploadDone(); }));
}

TEST_F(UploadTest, DroppedAcknowledgementEndsTheChain)
{
    box->DropNextReplies(1);
    tool->meshUpload().SendTable();
    // Once the drop is used up, the box has taken the packet and swallowed its reply; only then is
    // the timeout forced. The count of one below shows that the packet is not sent again.
    ASSERT_TRUE(PumpUntil([&] { return box->PendingDrops() == 0; }));
    timers.operation().RunOut();
    EXPECT_FALSE(state().waiting());
    EXPECT_EQ(box->ReceivedCount(), 1u);
}

TEST_F(UploadTest, UnplugDuringUploadEndsItWithoutWrites)
{
    // The delay keeps the 85-report chain busy long enough for the unplug to land in the middle of
    // it.
    box->SetLatency(milliseconds(5));
    tool->meshUpload().SendTable();
    ASSERT_TRUE(PumpUntil([&] { return box->ReceivedCount() > 10; }));
    backendPtr->unplug();
    ASSERT_TRUE(PumpUntil([&] { return !state().connected(); }));
    // Counted once the tool has noticed the loss, as reports may still arrive before that; from
    // here until the link is released the number must not grow.
    const auto count = box->ReceivedCount();
    ASSERT_TRUE(PumpUntil([&] { return LinkReleased(); }));
    EXPECT_EQ(box->ReceivedCount(), count);
    EXPECT_FALSE(tool->meshUpload().running());
    EXPECT_FALSE(state().waiting());
}

TEST_F(UploadTest, SaveToBoxSendsUniformityTablesSavesAndLoadsTheWarpProgram)
{
    tool->saveToBox().BtnSaveMapClick(9);
    ASSERT_TRUE(PumpUntil([&] { return !view.messages.empty(); }));
    EXPECT_EQ(view.messages.back(), "ZEVIR 2: Data was saved!");

    const auto frames = box->Received();
    // Six gain packets, six offset packets, the save command and a text command make 14, in that
    // order.
    ASSERT_EQ(frames.size(), 14u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].code(), proto::cmd::UniGainPacket);
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].bytes[9], i);
        EXPECT_EQ(frames[static_cast<std::size_t>(6 + i)].code(), proto::cmd::UniOffsetPacket);
        EXPECT_EQ(frames[static_cast<std::size_t>(6 + i)].bytes[9], i);
    }
    EXPECT_EQ(frames[12].code(), proto::cmd::SaveWarpMap);
    // The save command carries the zero-based slot in byte 10, not in byte 9 where the table
    // packets have their index.
    EXPECT_EQ(frames[12].bytes[10], 9);
    EXPECT_EQ(frames[13].code(), proto::cmd::TextCommand);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&frames[13].bytes[33]), 10),
              "S00WPM+015");
    ASSERT_TRUE(box->Slot(9).has_value());
    EXPECT_EQ(box->Slot(9)->uniformity.gain[0], 8191);
}

TEST_F(UploadTest, SaveToBoxWhileWaitingDoesNothing)
{
    // Setting the flag by hand imitates another operation that still awaits its reply.
    state().LinkFlags |= link_flag::Waiting;
    tool->saveToBox().BtnSaveMapClick(0);
    // Refused on the spot: nothing runs or waits its turn, and no reply is on its way.
    EXPECT_EQ(tool->runner().running(), nullptr);
    EXPECT_EQ(tool->runner().queued(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return Drained(); }));
    EXPECT_EQ(box->ReceivedCount(), 0u);
}

TEST_F(UploadTest, SilentBoxEndsSaveToBox)
{
    box->SetSilent(true);
    tool->saveToBox().BtnSaveMapClick(3);
    ASSERT_TRUE(state().waiting());
    timers.operation().RunOut();
    EXPECT_FALSE(state().waiting());
    EXPECT_FALSE(tool->saveToBox().running());
    EXPECT_TRUE(view.messages.empty());
    // Slots are numbered from zero in the call but from one in the message, so 3 is reported as
    // slot 4.
    EXPECT_EQ(view.lastOutcome(),
              "Save to Box: the box did not confirm — slot 4 may be unchanged");
}
