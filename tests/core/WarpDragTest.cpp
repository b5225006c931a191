/*
 * Moves warp points by pointer and compares the result with the grid, the undo store and the
 * frames the test box received. A move acts on the point at CursorCol and CursorRow, so each test
 * sets these or calls SelectNearestPoint first. After ConnectAndSettle a move uploads and holds
 * the waiting bit until events are pumped; without a connection it changes the grid and returns
 * NotSent, which is enough to test the geometry.
 */
#include "ToolFixture.h"

#include <cmath>

#include "warp/UndoStore.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"
#include "warp/GridModes.h"

using namespace zevir;
using namespace zevir::test;
using Result = WarpEditor::MoveResult;

namespace {

class DragTest : public ToolFixture {
  protected:
    // At 1920 x 1080 the 17 lattice lines lie 120 pixels apart across and 67.5 down, so point
    // [8][8] starts at 960, 540.
    void Prepare(int mode)
    {
        SetGridMode(state(), GridModeFrom(mode));
        SetOutputResolution(state(), 1920, 1080);
    }
    WarpEditor& editor() { return tool->warpEditor(); }
    ChannelState& ch() { return state().current(); }
};

} // namespace

TEST_F(DragTest, DragDuringASlowUploadSendsOneMoreUploadWithTheLastPosition)
{
    ConnectAndSettle();
    Prepare(6);
    ch().CursorCol = 8;
    ch().CursorRow = 8;
    // The delay keeps the first upload outstanding while the next positions arrive; without it
    // they might not meet a busy box.
    box->SetLatency(std::chrono::milliseconds(3));
    // Connecting may already have committed, so the test counts from here.
    const int commitsBefore = box->CommitCount(0);
    box->ClearReceived();

    // The last argument is true for the first position of a drag and false for those that follow.
    ASSERT_EQ(editor().DragPointTo(980, 560, true), Result::Uploaded);
    ASSERT_TRUE(state().waiting());
    const double targets[][2] = {{990, 565}, {1000, 570}, {1012, 581}, {1020, 590}, {1031, 596}};
    for (const auto& t : targets)
        EXPECT_EQ(editor().DragPointTo(t[0], t[1], false), Result::Busy);
    // Nothing changes before the box is free again.
    EXPECT_EQ(ch().ControlGrid[8][8], (PointF{980, 560}));

    // A third upload would hold the waiting bit or add a commit.
    ASSERT_TRUE(PumpUntil(
        [&] { return box->CommitCount(0) == commitsBefore + 2 && !state().waiting(); }, 30000));
    // One for the first position and one for the last. Sending each of the six positions would
    // give 6 * 42 = 252 frames of the next code instead of 84.
    EXPECT_EQ(ReceivedWithCode(0x1003).size(), 2u);
    EXPECT_EQ(ReceivedWithCode(0x1001).size(), 2u * 42u);
    EXPECT_FALSE(editor().HasPendingDrag());
    EXPECT_EQ(ch().ControlGrid[8][8], (PointF{1031, 596}));
    // Offsets count from the lattice point: 1031 - 960 = 71 and 596 - 540 = 56.
    EXPECT_EQ(ch().GridOffset[8][8], (Offset{71, 56}));
    // Equal tables show that the last position reached the box and not just the local state.
    EXPECT_EQ(box->MeshX(0).words, state().MeshX.words);
    EXPECT_EQ(box->MeshY(0).words, state().MeshY.words);

    // The drag left one undo record: one undo takes it all back.
    box->SetLatency(std::chrono::milliseconds(0));
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().ControlGrid[8][8], (PointF{960, 540}));
    EXPECT_EQ(ch().UndoPos, 0u);
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }));
}

TEST_F(DragTest, ArrowButtonsStillRefuseWhileTheBoxIsBusy)
{
    ConnectAndSettle();
    Prepare(6);
    ch().CursorCol = 8;
    ch().CursorRow = 8;
    box->SetLatency(std::chrono::milliseconds(2));
    ASSERT_EQ(editor().MovePointTo(1000, 540), Result::Uploaded);
    // The refused moves leave the point at 1000, 540: neither one is applied on top of the
    // outstanding upload.
    EXPECT_EQ(editor().MovePoint(WarpEditor::Direction::Up), Result::Busy);
    EXPECT_EQ(editor().MovePointTo(1010, 540), Result::Busy);
    EXPECT_EQ(ch().ControlGrid[8][8], (PointF{1000, 540}));
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }, 10000));
}

TEST_F(DragTest, DraggedPointStopsAtTheNeighbourLimits)
{
    Prepare(6);
    ch().CursorCol = 8;
    ch().CursorRow = 8;
    // Far right and far up: 2 pixels short of the right neighbour (1080) and the one above (472).
    EXPECT_EQ(editor().MovePointTo(5000, -3000), Result::NotSent);
    EXPECT_EQ(ch().ControlGrid[8][8], (PointF{1078, 474}));
    // Already at both limits: nothing moves and nothing is recorded.
    const std::size_t undo = ch().UndoPos;
    // The call before was cut short too, but it still moved the point, so it gave NotSent; Limited
    // here means no movement at all.
    EXPECT_EQ(editor().MovePointTo(5000, -3000), Result::Limited);
    EXPECT_EQ(ch().UndoPos, undo);
    // An edge point moves outwards without limit, as with the buttons.
    ch().CursorCol = 16;
    ch().CursorRow = 16;
    EXPECT_EQ(editor().MovePointTo(2100, 1150), Result::NotSent);
    EXPECT_EQ(ch().ControlGrid[16][16], (PointF{2100, 1150}));
}

TEST_F(DragTest, DraggedPointShowsAtThePointerThroughAKeystone)
{
    Prepare(3); // 5x5
    ch().CornerOffset[0] = {120, 60};
    ch().CornerOffset[3] = {-90, -70};
    // The corner offsets were written directly, so the grids must be rebuilt before WorkGrid is
    // read below.
    RenewGrid(state());
    CalcWarpTable(state());

    // Column 4 and row 12 are both control lines in 5x5; a click 9 pixels right and 7 above must
    // still find their crossing.
    editor().SelectNearestPoint(state().WorkGrid[4][12].x + 9, state().WorkGrid[4][12].y - 7);
    EXPECT_EQ(ch().CursorCol, 4);
    EXPECT_EQ(ch().CursorRow, 12);
    const struct {
        double x, y;
    } targets[] = {{560, 800}, {520, 760}, {600, 830}};
    for (const auto& t : targets) {
        ASSERT_EQ(editor().MovePointTo(t.x, t.y), Result::NotSent);
        // WorkGrid holds the position after the keystone, the one to compare with the pointer. One
        // pixel is left for rounding.
        EXPECT_LE(std::fabs(state().WorkGrid[4][12].x - t.x), 1.0) << t.x;
        EXPECT_LE(std::fabs(state().WorkGrid[4][12].y - t.y), 1.0) << t.y;
    }
}

TEST_F(DragTest, In2x2TheNearestCornerFollowsThePointer)
{
    Prepare(0);
    editor().SelectNearestPoint(1900, 1000);
    EXPECT_EQ(ch().CursorCol, 16);
    EXPECT_EQ(ch().CursorRow, 16);
    EXPECT_EQ(editor().MovePointTo(1850, 1010), Result::NotSent);
    // In 2x2 the move goes into the corner, not the grid: 1850 - 1920 = -70 and 1010 - 1080 = -70.
    EXPECT_EQ(ch().CornerOffset[3], (Offset{-70, -70}));
    EXPECT_EQ(ch().CornerPos[3], (PointF{1850, 1010}));
    editor().SelectNearestPoint(10, 1070);
    EXPECT_EQ(ch().CursorCol, 0);
    EXPECT_EQ(ch().CursorRow, 16);
}

TEST_F(DragTest, ClickSendsTheCursorCommandsOfThePointSelectButtons)
{
    ConnectAndSettle();
    Prepare(6);
    box->ClearReceived();
    editor().SelectNearestPoint(955, 530);
    EXPECT_EQ(ch().CursorCol, 8);
    EXPECT_EQ(ch().CursorRow, 8);

    const auto writes = ReceivedWithCode(0x2001);
    ASSERT_EQ(writes.size(), 2u);
    // White cursor colour (bank 4), then the position 952, 532 (bank 3).
    const std::vector<std::uint8_t> colour = {0x00, 0x04, 0x38, 0xFF, 0x48,
                                              0xFF, 0x58, 0xFF, 0x00, 0x00};
    // Low byte before high byte: 0x03B8 = 952 and 0x0214 = 532, each 8 less than the point at 960,
    // 540.
    const std::vector<std::uint8_t> position = {0x00, 0x03, 0x42, 0xB8, 0x43, 0x03,
                                                0x44, 0x14, 0x45, 0x02, 0x00, 0x00};
    EXPECT_EQ(
        std::vector<std::uint8_t>(writes[0].bytes.begin() + 33, writes[0].bytes.begin() + 33 + 10),
        colour);
    EXPECT_EQ(
        std::vector<std::uint8_t>(writes[1].bytes.begin() + 33, writes[1].bytes.begin() + 33 + 12),
        position);
    EXPECT_FALSE(state().waiting()) << "selecting uploads nothing";
}
