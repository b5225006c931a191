// The window is busy for seconds while the box answers: the reader takes the
// first answer and waits for the window, the rest queue behind it, and every
// silence limit runs out meanwhile. A box that answered is not a silent box.
#include <thread>

#include "ToolFixture.h"

#include "blend/BlendZones.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono;

namespace {

class BusyWindowTest : public ToolFixture {
  protected:
    void SetUp() override
    {
        ConnectAndSettle();
        ctx().pause = [](int) {};
        box->SetLatency(milliseconds(1));
        box->ClearReceived();
    }

    // The window handles nothing until the tool's reader holds the box's
    // first answer for it.
    void BusyUntilTheReaderHolds()
    {
        for (int i = 0; i < 20000 && !ctx().heldReply(); ++i)
            std::this_thread::sleep_for(milliseconds(1));
        ASSERT_TRUE(ctx().heldReply().has_value());
    }

    bool Idle()
    {
        return PumpUntil([&] {
            return !state().waiting() && tool->runner().running() == nullptr &&
                   box->QueuedReplies() == 0 && Drained();
        });
    }
};

TEST_F(BusyWindowTest, AnUploadWhoseRepliesQueueBehindAcknowledgementsIsCommitted)
{
    const int commits = box->CommitCount(0);
    // Two acknowledged lines, then an upload: the box answers the lines first.
    tool->blendZones().SetEdgeBlend(Side::Left, 100);
    tool->blendZones().SetEdgeBlend(Side::Right, 120);
    state().current().GridOffset[8][4].dx += 16;
    RenewGrid(state());
    CalcWarpTable(state());
    tool->meshUpload().SendTable();

    BusyUntilTheReaderHolds();
    // Three seconds of a busy window: the upload's and the lines' limits run out.
    timers.Advance(3000);
    ASSERT_TRUE(Idle());

    EXPECT_EQ(box->CommitCount(0), commits + 1);
    for (const OperationOutcome& o : view.outcomes) {
        EXPECT_EQ(o.result, OperationResult::Done) << o.text;
        EXPECT_FALSE(o.workLost) << o.text;
    }
    EXPECT_EQ(view.lastOutcome(), "Uploaded CH 1 mesh");
    // The lines were confirmed: nothing says otherwise.
    EXPECT_EQ(tool->runner().unconfirmed(), 0u);
}

TEST_F(BusyWindowTest, ABoxThatFallsSilentAfterTheHeldAnswersStillFails)
{
    // The line is answered; the upload's first packet (the second report) is not.
    box->SilentFromReport(2);
    tool->blendZones().SetEdgeBlend(Side::Left, 100);
    state().current().GridOffset[8][4].dx += 16;
    RenewGrid(state());
    CalcWarpTable(state());
    tool->meshUpload().SendTable();

    BusyUntilTheReaderHolds();
    timers.Advance(3000);
    PumpReplies();
    // The held acknowledgement re-armed the limit; with nothing more coming
    // it runs out again and the upload fails as it should.
    timers.Advance(2000);
    ASSERT_TRUE(Idle());
    EXPECT_NE(view.lastOutcome().find("the box did not answer"), std::string::npos)
        << view.lastOutcome();
    EXPECT_EQ(tool->runner().unconfirmed(), 1u);
}

} // namespace
