/*
 * Checks the warp editor's button moves, cursor steps, range limits and undo, along with the
 * cursor writes sent to the box. A move changes the offset and position of the point under the
 * cursor, records the old state in the current channel's undo store and recomputes the tables,
 * which are uploaded if a box is connected. Connected tests must pump until the waiting bit clears
 * before the next move, or it returns Busy. Several tests write grids, flags or undo bytes
 * directly to reach states that are awkward to produce by moves.
 */
#include "ToolFixture.h"

#include "warp/UndoStore.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"
#include "warp/GridModes.h"

using namespace zevir;
using namespace zevir::test;
using Dir = WarpEditor::Direction;
using Result = WarpEditor::MoveResult;

namespace {

class EditorTest : public ToolFixture {
protected:
    void Prepare(int mode, int w = 1920, int h = 1080)
    {
        SetGridMode(state(), GridModeFrom(mode));
        SetOutputResolution(state(), w, h);
    }
    WarpEditor& editor() { return tool->warpEditor(); }
    ChannelState& ch() { return state().current(); }

    // The colour of the last cursor colour write: (red, green, blue).
    std::array<int, 3> LastColour()
    {
        // Searches a copy of the received frames from the newest back, so popping leaves the box's
        // own list alone. Byte 34 is the register bank; register numbers and values alternate
        // after it, which puts the three colour values at 36, 38 and 40.
        for (auto frames = box->Received(); !frames.empty(); frames.pop_back()) {
            const auto& f = frames.back();
            if (f.code() == proto::cmd::WriteRegisters && f.bytes[34] == 4)
                return {f.bytes[36], f.bytes[38], f.bytes[40]};
        }
        // No colour byte can be -1, so a comparison fails if no colour was written.
        return {-1, -1, -1};
    }
};

}  // namespace

TEST_F(EditorTest, CursorStepsOverControlLinesAndWraps)
{
    Prepare(2);  // 5x3
    // 5x3 has control columns 0, 4, 8, 12, 16 and control rows 0, 8, 16. The last case starts
    // between two lines: from column 5 a step right lands on 8, not on 9.
    const struct {
        bool column;
        int from, step, to;
    } cases[] = {{true, 12, 1, 16},  {true, 16, 1, 0},  {false, 8, 1, 16}, {false, 16, 1, 0},
                 {false, 0, -1, 16}, {true, 0, -1, 16}, {true, 16, -1, 12}, {true, 5, 1, 8}};
    for (const auto& c : cases) {
        if (c.column) {
            ch().CursorCol = c.from;
            editor().StepCursorCol(c.step);
            EXPECT_EQ(ch().CursorCol, c.to) << "column from " << c.from;
        } else {
            ch().CursorRow = c.from;
            editor().StepCursorRow(c.step);
            EXPECT_EQ(ch().CursorRow, c.to) << "row from " << c.from;
        }
    }
    SetGridMode(state(), GridMode::Grid9x9);  // 9x9: left from 2 gives 0, then 16
    ch().CursorCol = 2;
    editor().StepCursorCol(-1);
    EXPECT_EQ(ch().CursorCol, 0);
    editor().StepCursorCol(-1);
    EXPECT_EQ(ch().CursorCol, 16);
}

TEST_F(EditorTest, RangeCheckStopsTwoPixelsShortOfTheNeighbour)
{
    ConnectAndSettle();
    Prepare(6);
    ch().CursorCol = 8;
    ch().CursorRow = 8;
    ch().AdjustStep = 8;

    ASSERT_EQ(editor().MovePoint(Dir::Up), Result::Uploaded);
    EXPECT_EQ(ch().ControlGrid[8][8].y, 532.0f);
    EXPECT_EQ(ch().GridOffset[8][8].dy, -8);
    // Without this wait the next move would meet the waiting bit and return Busy.
    ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }));

    // Up until the point above (472) stops it at 474.
    Result r = Result::Uploaded;
    // From 532, seven steps of 8 reach 476 and the next is cut to 2 pixels, ending at 474. The
    // bound of 20 ends the loop should the limit never be reported.
    for (int i = 0; i < 20 && r != Result::Limited; ++i) {
        r = editor().MovePoint(Dir::Up);
        ASSERT_TRUE(PumpUntil([&] { return !state().waiting(); }));
    }
    EXPECT_EQ(r, Result::Limited);
    EXPECT_EQ(ch().ControlGrid[8][8].y, 474.0f);
    EXPECT_EQ(ch().GridOffset[8][8].dy, 474 - 540);
    // The limit also shows on screen: this is the colour that SetCursorColor(0) sends.
    EXPECT_EQ(LastColour(), (std::array<int, 3>{0xFF, 0x80, 0x00}));

    box->ClearReceived();
    const std::size_t undoDepth = ch().UndoPos;
    // A move with no room left adds no undo record and sends no mesh, so pressing on at a limit
    // does not fill the store with empty steps.
    EXPECT_EQ(editor().MovePoint(Dir::Up), Result::Limited);
    EXPECT_EQ(ch().UndoPos, undoDepth);
    EXPECT_TRUE(ReceivedWithCode(proto::cmd::MeshXPacket).empty());
}

TEST_F(EditorTest, EdgePointsAreLimitedOnlyOnTheirInnerSide)
{
    Prepare(6);
    ch().CursorCol = 0;
    ch().CursorRow = 0;
    // The argument and the result are distances from the present position, not coordinates. Row 0
    // has no neighbour above, so -500 comes back unchanged.
    EXPECT_EQ(editor().CheckYValueRange(-500), -500);
    // Row 1 lies at 67, so 100 down is cut to 65.
    EXPECT_EQ(editor().CheckYValueRange(100), 67 - 2);
    ch().CursorRow = 16;
    EXPECT_EQ(editor().CheckYValueRange(300), 300);
    // Row 15 lies at 1012; two pixels short of it is 1014, which is -66 from 1080.
    EXPECT_EQ(editor().CheckYValueRange(-100), 1012 + 2 - 1080);
    ch().CursorCol = 16;
    // The same rule across: column 15 at 1800 allows 1802, which is -118 from 1920.
    EXPECT_EQ(editor().CheckXValueRange(-200), 1800 + 2 - 1920);
    ch().CursorCol = 0;
    EXPECT_EQ(editor().CheckXValueRange(130), 120 - 2);
}

TEST_F(EditorTest, KeystoneCornerMovesWithoutRangeCheckAndFineStep)
{
    Prepare(0);
    // Column 16 with row 0 is corner 1, the top right one, at x = 1920 before the move.
    ch().CursorCol = 16;
    ch().CursorRow = 0;
    ch().AdjustStep = 8;
    EXPECT_EQ(editor().MovePoint(Dir::Left), Result::NotSent);
    EXPECT_EQ(ch().CornerOffset[1].dx, -8);
    EXPECT_EQ(ch().CornerPos[1].x, 1912.0f);

    Prepare(6);
    ch().AdjustStep = 32;
    ch().CursorCol = 8;
    ch().CursorRow = 8;
    // A set FineStep overrides AdjustStep: the point moves by 1 pixel, not by 32.
    state().FineStep = 1;
    editor().MovePoint(Dir::Right);
    state().FineStep = 0;
    EXPECT_EQ(ch().GridOffset[8][8].dx, 1);
}

TEST_F(EditorTest, MoveIsIgnoredWhileTheBoxIsBusy)
{
    Prepare(6);
    // The flags are set by hand, so the busy state needs no real upload. CursorRow is left at 0,
    // which is why the offset is read at [8][0].
    state().LinkFlags = link_flag::Connected | link_flag::Waiting;
    ch().CursorCol = 8;
    EXPECT_EQ(editor().MovePoint(Dir::Up), Result::Busy);
    // The busy check must come before the undo record is written, or a refused move would leave a
    // step that undoes nothing.
    EXPECT_EQ(ch().UndoPos, 0u);
    EXPECT_EQ(ch().GridOffset[8][0].dy, 0);
}

TEST_F(EditorTest, MathFaultKeepsTheMoveAndSendsNothing)
{
    ConnectAndSettle();
    Prepare(6);
    // Column 9 on column 8 makes two equal knots in every row.
    for (int r = 0; r < GridSize; ++r) {
        // Written straight into ControlGrid, with no offset to match: column 9 normally stands at
        // 1080, and at 960 it coincides with column 8.
        ch().ControlGrid[9][static_cast<std::size_t>(r)].x = 960;
        ch().GridOffset[9][static_cast<std::size_t>(r)].dx = 0;
    }
    ch().CursorCol = 8;
    ch().CursorRow = 3;
    box->ClearReceived();
    EXPECT_EQ(editor().MovePoint(Dir::Up), Result::MathFault);
    EXPECT_EQ(ch().GridOffset[8][3].dy, -8);
    // The record is kept although the computation failed, so the move that stays in the grid can
    // still be undone.
    EXPECT_EQ(ch().UndoPos, UndoRecordSize);
    EXPECT_TRUE(ReceivedWithCode(proto::cmd::MeshXPacket).empty());
    EXPECT_FALSE(state().waiting());
    // The operator is told, and the channel stays marked until its warp can
    // be computed and sent again.
    ASSERT_FALSE(view.outcomes.empty());
    EXPECT_EQ(view.outcomes.back().result, OperationResult::Failed);
    EXPECT_EQ(view.outcomes.back().text.rfind("CH 1: the warp cannot be computed (", 0), 0u)
        << view.outcomes.back().text;
    EXPECT_TRUE(state().WarpDiffers[0]);
    // A Save to Box would store the older warp the box holds: refused, and said.
    box->ClearReceived();
    // Refused before anything goes out, as the received count of 0 shows.
    tool->saveToBox().BtnSaveMapClick(2);
    EXPECT_EQ(box->ReceivedCount(), 0u);
    EXPECT_EQ(view.lastOutcome(),
              "Not saved: the warp shown cannot be computed, the box holds an older one");
    // Back to a warp that computes: sent, and the mark goes.
    for (int r = 0; r < GridSize; ++r)
        ch().ControlGrid[9][static_cast<std::size_t>(r)].x = 1080;
    // With column 9 at 1080 again the knots differ, so the tables compute. The mark is gone as
    // soon as the upload has started; the test does not wait for its end.
    EXPECT_EQ(editor().MovePoint(Dir::Down), Result::Uploaded);
    EXPECT_FALSE(state().WarpDiffers[0]);
}

TEST_F(EditorTest, UndoTakesBackMovesOneAtATime)
{
    Prepare(6);
    ch().CursorCol = 4;
    ch().CursorRow = 4;
    editor().MovePoint(Dir::Down);
    editor().MovePoint(Dir::Down);
    EXPECT_EQ(ch().GridOffset[4][4].dy, 16);
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().GridOffset[4][4].dy, 8);
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().GridOffset[4][4].dy, 0);
    EXPECT_EQ(ch().ControlGrid[4][4].y, static_cast<float>(ch().LatticeY[4]));
    // The store is empty by now, and a further undo must change nothing.
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().GridOffset[4][4].dy, 0);

    // A move after an undo replaces the undone record.
    editor().MovePoint(Dir::Down);
    editor().MovePoint(Dir::Down);
    editor().MovePoint(Dir::Down);
    editor().Pop_Undo_Data();
    // Three moves and one undo leave dy at 16 with two records. The move below takes the place of
    // the third, so the undos after it give back first dx in column 6, then dy from 16 to 8.
    ch().CursorCol = 6;
    editor().MovePoint(Dir::Right);
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().GridOffset[6][4].dx, 0);
    EXPECT_EQ(ch().CursorCol, 6);
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().GridOffset[4][4].dy, 8);
    // Undo also brings the cursor back to the point of its record.
    EXPECT_EQ(ch().CursorCol, 4);
}

TEST_F(EditorTest, UndoComputesInTheRecordsModeAndRestoresTheCurrentMode)
{
    Prepare(5);
    ch().CursorCol = 2;
    ch().CursorRow = 2;
    editor().MovePoint(Dir::Right);
    editor().SelectMode(GridMode::Grid5x5);
    editor().Pop_Undo_Data();
    // The record was made in 9x9, but the channel stays in the 5x5 chosen since. The cursor
    // returns to [2][2] even though 5x5 has no control line there.
    EXPECT_EQ(ch().GridMode, 3);
    EXPECT_EQ(ch().CursorCol, 2);
    EXPECT_EQ(ch().CursorRow, 2);
    EXPECT_EQ(ch().GridOffset[2][2].dx, 0);

    Prepare(0);
    ch().CursorCol = 0;
    ch().CursorRow = 16;
    editor().MovePoint(Dir::Right);
    editor().MovePoint(Dir::Right);
    // Column 0 with row 16 is corner 2. In 2x2 the record carries the corner's offset, so one undo
    // goes from 16 to 8.
    EXPECT_EQ(ch().CornerOffset[2].dx, 16);
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().CornerOffset[2].dx, 8);
    EXPECT_EQ(ch().CornerPos[2].x, ch().CornerBase[2].x + 8);
}

TEST_F(EditorTest, UndoTablesAreThoseOfTheRecordsMode)
{
    // A moved point that is a control point in 9x9 and 5x5, so that the point
    // [2][2] (control in 9x9, derived in 5x5) is placed differently by the two.
    Prepare(5);
    ch().CursorCol = 4;
    ch().CursorRow = 4;
    editor().MovePoint(Dir::Down);
    editor().MovePoint(Dir::Down);
    ch().CursorCol = 2;
    ch().CursorRow = 2;
    editor().MovePoint(Dir::Right);
    editor().SelectMode(GridMode::Grid5x5);
    editor().Pop_Undo_Data();
    ASSERT_EQ(ch().GridMode, 3);

    // Two copies of the state after the undo give reference tables, one computed in 9x9 and one in
    // the current 5x5.
    auto inRecordMode = std::make_unique<ToolState>(state());
    SetGridMode(*inRecordMode, GridMode::Grid9x9);
    CalcWarpTable(*inRecordMode);
    auto inCurrentMode = std::make_unique<ToolState>(state());
    CalcWarpTable(*inCurrentMode);
    // If both modes gave the same tables, the two checks below would prove nothing.
    ASSERT_NE(inRecordMode->MeshY.words, inCurrentMode->MeshY.words);
    EXPECT_EQ(state().MeshX.words, inRecordMode->MeshX.words);
    EXPECT_EQ(state().MeshY.words, inRecordMode->MeshY.words);
}

TEST_F(EditorTest, AWholeWarpStepSitsAmongPointMovesAndTakesBackMode)
{
    // The operator's warp: 9x9 with one point moved down.
    Prepare(5);
    ch().CursorCol = 4;
    ch().CursorRow = 4;
    editor().MovePoint(Dir::Down);
    CalcWarpTable(state());
    // Taken after the tables are computed, so that the undo of the whole warp can be compared word
    // for word.
    const auto tablesX = state().MeshX.words, tablesY = state().MeshY.words;
    const Grid<Offset> offsets = ch().GridOffset;
    // The point move's record keeps its 20 bytes: mode 5, column 4, row 4,
    // dx 0, dy 0, little-endian.
    const std::vector<std::uint8_t> pointRecord = {5, 0, 0, 0, 4, 0, 0, 0, 4, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(ch().UndoStore, pointRecord);

    // A whole warp replaces it (17x17, every point moved, a corner pulled in).
    const WarpSnapshots before = TakeWarpSnapshots(state());
    SetGridMode(state(), GridMode::Grid17x17);
    for (auto& column : ch().GridOffset)
        for (Offset& o : column)
            o = {3, -2};
    ch().CornerOffset[3] = {-20, -12};
    // Offsets and corners were set directly, so the grid is rebuilt first and the tables are
    // computed from it.
    RenewGrid(state());
    CalcWarpTable(state());
    PushChangedWarps(state(), before);
    // Only the channel whose warp changed has a step.
    EXPECT_EQ(state().channels[1].UndoPos, 0u);
    // The whole-warp step goes on top and leaves the 20 bytes of the earlier point record
    // untouched.
    EXPECT_EQ(std::vector<std::uint8_t>(ch().UndoStore.begin(), ch().UndoStore.begin() + 20),
              pointRecord);

    // A move on the new warp, then three undos: the move, the whole warp
    // (mode, points, corners, tables as before, cursor home), the first move.
    ch().CursorCol = 3;
    ch().CursorRow = 3;
    editor().MovePoint(Dir::Right);
    editor().Pop_Undo_Data();
    // The move had taken dx from 3 to 11; its undo returns to the offset of the new warp, not to
    // zero.
    EXPECT_EQ(ch().GridOffset[3][3], (Offset{3, -2}));
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().GridMode, 5);
    EXPECT_EQ(ch().GridOffset, offsets);
    EXPECT_EQ(ch().CornerOffset[3], (Offset{0, 0}));
    EXPECT_EQ(ch().CornerPos[3].x, ch().CornerBase[3].x);
    EXPECT_EQ(ch().ControlGrid[4][4].y, static_cast<float>(ch().LatticeY[4] + 8));
    EXPECT_EQ(ch().CursorCol, 0);
    EXPECT_EQ(state().MeshX.words, tablesX);
    EXPECT_EQ(state().MeshY.words, tablesY);
    // The point record at the bottom still works after the larger step above it is gone: dy goes
    // from 8 to 0 and the store is empty.
    editor().Pop_Undo_Data();
    EXPECT_EQ(ch().GridOffset[4][4].dy, 0);
    EXPECT_EQ(ch().UndoPos, 0u);
}

TEST_F(EditorTest, AStoreWhoseTopIsNotAStepItWroteGivesNothing)
{
    Prepare(6);
    const Grid<Offset> offsets = ch().GridOffset;
    // A whole-warp mark with a wrong length, and one with too little under it.
    const std::vector<std::vector<std::uint8_t>> stores = {
        {0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // The second store gives its length as 0x2C, 9, that is 0x092C = 2348. The length is right,
    // but 20 bytes cannot hold such a step. The four 0xFF bytes stand where a point record has its
    // mode.
    ASSERT_EQ(WarpSnapshotSize, 2348u);
    for (const auto& store : stores) {
        ch().UndoStore = store;
        ch().UndoPos = store.size();
        // Neither store may be read as a point move: the offsets stay, and so does the position,
        // as nothing was taken off.
        editor().Pop_Undo_Data();
        EXPECT_EQ(ch().GridOffset, offsets);
        EXPECT_EQ(ch().UndoPos, store.size());
    }
}

TEST_F(EditorTest, UndoStoresArePerChannelAndResetEmptiesOne)
{
    Prepare(6);
    ch().CursorCol = 8;
    editor().MovePoint(Dir::Down);
    // From here ch() and the editor work on channel 1, and channel 0 keeps its one record.
    state().CurrentChannel = 1;
    Prepare(6);
    ch().CursorCol = 8;
    editor().MovePoint(Dir::Down);
    editor().Reset();
    EXPECT_EQ(ch().UndoPos, 0u);
    editor().Pop_Undo_Data();
    // Reset cleared the offset along with the store, so the undo before this line had nothing to
    // bring back.
    EXPECT_EQ(ch().GridOffset[8][0].dy, 0);
    EXPECT_EQ(state().channels[0].UndoPos, UndoRecordSize);
}

TEST_F(EditorTest, ModeButtonSendsOnlyCursorWrites)
{
    ConnectAndSettle();
    box->ClearReceived();
    editor().SelectMode(GridMode::Grid9x5);
    const auto codes = box->ReceivedCodes();
    // The exact count matters: a mode change that also uploaded the warp would add mesh packets
    // here.
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], proto::cmd::WriteRegisters);
    EXPECT_EQ(codes[1], proto::cmd::WriteRegisters);
    EXPECT_EQ(ch().GridMode, 4);
}

TEST_F(EditorTest, CursorPositionAndColourWrites)
{
    ConnectAndSettle();
    // The written position is the lattice point less one pixel per column and row: 960 - 8 = 952,
    // 540 - 8 = 532, 1920 - 16 = 1904 and 1080 - 16 = 1064.
    const struct {
        int col, row, x, y;
    } cases[] = {{0, 0, 0, 0}, {8, 8, 952, 532}, {16, 16, 1904, 1064}};
    for (const auto& c : cases) {
        box->ClearReceived();
        ch().CursorCol = c.col;
        ch().CursorRow = c.row;
        tool->cursor().DrawCursor();
        const auto f = box->Received().at(0);
        // The value is split into a low and a high byte, each after its register number: 0xB8 and
        // 3 give 952.
        EXPECT_EQ(f.bytes[36] | (f.bytes[38] << 8), c.x);
        EXPECT_EQ(f.bytes[40] | (f.bytes[42] << 8), c.y);
    }
    // With argument 1 the colour depends on the pattern, white on pattern 0 and red on pattern 2.
    // With argument 0, tried on pattern 2, it is the colour of a point at its limit.
    ch().PatternIndex = 0;
    tool->cursor().SetCursorColor(1);
    EXPECT_EQ(LastColour(), (std::array<int, 3>{0xFF, 0xFF, 0xFF}));
    ch().PatternIndex = 2;
    tool->cursor().SetCursorColor(1);
    EXPECT_EQ(LastColour(), (std::array<int, 3>{0xFF, 0x00, 0x00}));
    tool->cursor().SetCursorColor(0);
    EXPECT_EQ(LastColour(), (std::array<int, 3>{0xFF, 0x80, 0x00}));
}
