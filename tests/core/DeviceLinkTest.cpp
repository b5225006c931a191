#include <chrono>
#include <thread>

#include "BoxConfigs.h"
#include "ToolFixture.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono;

namespace {

class LinkTest : public ToolFixture {};

class TwoChannelLink : public ToolFixture {
protected:
    TwoChannelLink() : ToolFixture(ChannelsAt({0, 2})) {}
};

class OneChannelLink : public ToolFixture {
protected:
    OneChannelLink() : ToolFixture(ChannelsAt({1})) {}
};

}  // namespace

TEST_F(LinkTest, ConnectLogsIdsAndAsksForVersionThenInformation)
{
    box->SetLatency(milliseconds(0));
    ConnectAndSettle();
    ASSERT_GE(view.log.size(), 3u);
    EXPECT_EQ(view.log[0], "VID:0416 PID:FE01");
    EXPECT_EQ(view.log[1], "Dev->Caps.OutputReportByteLength:0201");
    EXPECT_EQ(view.log[2], "Ver :66051");
    EXPECT_TRUE(view.linkConnectedCaption);

    const auto received = box->Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].code(), proto::cmd::GetVersion);
    EXPECT_EQ(received[0].length, proto::ReportSize);
    EXPECT_EQ(received[1].code(), proto::cmd::GetInformation);
    EXPECT_GE(received[1].time - received[0].time, milliseconds(50));
    EXPECT_TRUE(tool->link().readerRunning());
    EXPECT_EQ(state().ActiveChannelMask, 0x0F);
}

TEST_F(TwoChannelLink, DisconnectReturnsTheActiveChannelsToNormalThenPauses)
{
    ConnectAndSettle();
    state().LinkFlags |= link_flag::Waiting;
    box->ClearReceived();

    const auto start = steady_clock::now();
    tool->link().LinkBtnClick();
    const auto end = steady_clock::now();

    const auto writes = ReceivedWithCode(proto::cmd::WriteRegisters);
    ASSERT_EQ(writes.size(), 2u);
    const std::uint8_t pairs[] = {0x00, 0x03, 0x1A, 0, 0x1B, 0, 0x1C, 0, 0x1D, 0, 0x40, 0x8A,
                                  0x00, 0x04, 0x38, 0xFF, 0x48, 0xFF, 0x58, 0xFF, 0x00, 0x05,
                                  0x52, 0x00, 0x00, 0x00};
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].bytes[9], i == 0 ? 0 : 2);
        EXPECT_EQ(writes[i].bytes[10], 13);
        for (std::size_t k = 0; k < sizeof pairs; ++k)
            EXPECT_EQ(writes[i].bytes[33 + k], pairs[k]) << "pair byte " << k;
    }
    EXPECT_GE(end - writes.back().time, milliseconds(1000));
    EXPECT_GE(end - start, milliseconds(1000));

    EXPECT_FALSE(state().connected());
    EXPECT_FALSE(state().waiting());
    EXPECT_FALSE(tool->link().readerRunning());
    EXPECT_FALSE(tool->link().hasDevice());
    EXPECT_EQ(view.resInfo, "^__^");
    EXPECT_EQ(view.inputRes, "----x----");
    EXPECT_EQ(view.outputRes, "----x----");
    EXPECT_FALSE(view.linkConnectedCaption);
    for (const auto& b : view.buttons) {
        EXPECT_FALSE(b.enabled);
        EXPECT_FALSE(b.down);
    }
    EXPECT_TRUE(view.edgeBlendVisible);
}

TEST_F(OneChannelLink, DisconnectWithOneChannelWritesNothingButStillPauses)
{
    ConnectAndSettle();
    box->ClearReceived();
    const auto start = steady_clock::now();
    tool->link().LinkBtnClick();
    EXPECT_GE(steady_clock::now() - start, milliseconds(1000));
    EXPECT_TRUE(ReceivedWithCode(proto::cmd::WriteRegisters).empty());
}

TEST_F(LinkTest, DisconnectEmptiesEveryUndoStoreAndClearsTheInspector)
{
    ConnectAndSettle();
    for (auto& ch : state().channels) {
        ch.UndoStore.assign(40, 1);
        ch.UndoPos = 40;
    }
    view.cells[3][4] = "7F";
    state().RegCommitPending = true;
    tool->link().LinkBtnClick();
    for (const auto& ch : state().channels)
        EXPECT_EQ(ch.UndoPos, 0u);
    EXPECT_EQ(view.cells[3][4], "00");
    EXPECT_FALSE(state().RegCommitPending);
}

TEST_F(LinkTest, UnpluggedBoxIsNotConnectedAndNothingIsWritten)
{
    box->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !view.linkEnabled; }));
    box->ClearReceived();
    tool->link().LinkBtnClick();
    EXPECT_FALSE(state().connected());
    EXPECT_FALSE(tool->link().hasDevice());
    EXPECT_FALSE(tool->link().readerRunning());
    EXPECT_EQ(box->ReceivedCount(), 0u);
    EXPECT_FALSE(view.linkConnectedCaption);
}

TEST_F(LinkTest, ReplacedBoxReleasesTheOldDeviceAndTheNextConnectWorks)
{
    ConnectAndSettle();
    // Unplugged and plugged in again before the tool heard of either.
    box->Unplug();
    box->Replug();
    tool->link().HidCtlDeviceChange();
    EXPECT_FALSE(state().connected());
    EXPECT_FALSE(tool->link().readerRunning());
    EXPECT_FALSE(tool->link().hasDevice());
    EXPECT_EQ(view.resInfo, "^__^");
    EXPECT_TRUE(view.linkEnabled) << "the box is still there, so Connect is enabled again";

    view.log.clear();
    view.updates = 0;
    ConnectAndSettle();
    EXPECT_EQ(view.log[0], "VID:0416 PID:FE01");
    EXPECT_TRUE(tool->link().readerRunning());
}

TEST_F(LinkTest, AnotherDeviceArrivingOrLeavingChangesNothingDuringAnUpload)
{
    ConnectAndSettle();
    box->ClearReceived();
    box->SetLatency(std::chrono::milliseconds(1));
    tool->meshUpload().SendTable();
    ASSERT_TRUE(PumpUntil([&] { return box->ReceivedCount() >= 10; }));
    const int commits = box->CommitCount(0);
    backendPtr->otherDeviceChanged();
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }));
    EXPECT_TRUE(state().connected());
    EXPECT_TRUE(tool->link().readerRunning());
    EXPECT_EQ(box->ReceivedCount(), 85u);
    EXPECT_EQ(box->CommitCount(0), commits + 1);
    EXPECT_EQ(box->MeshX(0).words, state().MeshX.words);
}

TEST_F(LinkTest, UnplugRaisesDeviceChangeAndLeavesConnectDisabled)
{
    ConnectAndSettle();
    state().LinkFlags |= link_flag::Waiting;
    backendPtr->unplug();
    ASSERT_TRUE(PumpUntil([&] { return !state().connected(); }));
    EXPECT_FALSE(view.linkEnabled);
    EXPECT_FALSE(view.linkConnectedCaption);
    EXPECT_FALSE(state().waiting());
    EXPECT_FALSE(tool->link().readerRunning());

    backendPtr->replug();
    ASSERT_TRUE(PumpUntil([&] { return view.linkEnabled; }));
}

TEST_F(LinkTest, AWaitingBitLeftFromEarlierIsClearedAtConnect)
{
    state().LinkFlags = link_flag::Waiting;
    ConnectAndSettle();
    EXPECT_EQ(state().LinkFlags & link_flag::Waiting, 0);
}

TEST_F(LinkTest, StoppingTheReaderServesAHandOverAlreadyInFlight)
{
    ConnectAndSettle();
    view.log.clear();
    // The reader takes the report and blocks in its hand-over, because this
    // thread does not run the event loop meanwhile.
    InputReport version;
    version.setCode(proto::reply::Version);
    version[9] = 0;
    version[10] = 0;
    version[11] = 7;
    box->Inject(version);
    // Without the event loop: wait on the box until the reader has taken it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (box->QueuedReplies() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(box->QueuedReplies(), 0u);

    tool->link().LinkBtnClick();
    EXPECT_FALSE(tool->link().readerRunning());
    ASSERT_FALSE(view.log.empty());
    EXPECT_EQ(view.log.front(), "Ver :7");
}

TEST_F(LinkTest, TheBoxLeavingWhileAReportWaitsBehindTheChangeNoticeEndsTheLink)
{
    ConnectAndSettle();
    view.log.clear();
    // The change notice is queued first, then the reader hands a report over
    // and waits, then the box goes: the notice stops the reader while its
    // report is still queued behind it.
    backendPtr->otherDeviceChanged();
    InputReport version;
    version.setCode(proto::reply::Version);
    version[11] = 9;
    box->Inject(version);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (box->QueuedReplies() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(box->QueuedReplies(), 0u);
    box->Unplug();

    ASSERT_TRUE(PumpUntil([&] { return !state().connected(); }));
    EXPECT_FALSE(tool->link().readerRunning());
    EXPECT_FALSE(tool->link().hasDevice());
    EXPECT_NE(std::find(view.log.begin(), view.log.end(), "Ver :9"), view.log.end())
        << "the report was served while the reader stopped";
}

TEST_F(LinkTest, ClosingTheWindowWhileConnectedDisconnects)
{
    ConnectAndSettle();
    box->ClearReceived();
    tool->link().TntFormClose();
    EXPECT_FALSE(state().connected());
    EXPECT_FALSE(tool->link().readerRunning());
    EXPECT_EQ(ReceivedWithCode(proto::cmd::WriteRegisters).size(), 4u);
}

TEST_F(LinkTest, ClosingTheWindowWhileUnconnectedSendsNothing)
{
    tool->link().TntFormClose();
    EXPECT_EQ(box->ReceivedCount(), 0u);
}
