/*
 * Turns cursor, move, drag, reset and undo actions into changes of the current channel's warp
 * state and passes the result to the box. A move writes an undo record, then the offset, then the
 * position that follows from it; Recompute then rebuilds the mesh tables and uploads them when the
 * box is connected. Mode 0 edits the four corners, the other modes the grid points, and the cursor
 * names the point in both. While the state is waiting, moves are refused, but a drag keeps its
 * newest target, which the upload's committed hook applies later.
 */
#include "warp/WarpEditor.h"

#include <memory>

#include "link/ExchangeOperation.h"
#include "link/OperationRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "warp/GridModes.h"
#include "warp/InverseKeystone.h"
#include "warp/UndoStore.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"
#include "warp/WarpModel.h"

namespace zevir {

namespace {

constexpr int LastLine = GridSize - 1;
// A moved point stops this many pixels short of its neighbour.
constexpr int NeighbourGap = 2;

// Clamps a line number to 0..16, so a cursor or undo record outside the grid still indexes an
// existing column or row.
std::size_t Idx(int i)
{
    return static_cast<std::size_t>(std::clamp(i, 0, LastLine));
}

// The step along one axis that keeps a point NeighbourGap short of its two
// neighbours on that axis. `line` is the point's column or row, `lattice` its
// lattice position on the axis, `neighbour(line)` a neighbour's position. On
// the first line the limit is the position itself, not a step: the box's own
// editor has always moved the first line so.
template <typename Neighbour>
std::int32_t KeepFromNeighbours(int line, std::int32_t lattice, std::int32_t step,
                                Neighbour neighbour)
{
    // `step` is the whole offset from the lattice, not the increment of one key press, so `moved`
    // is the position the point would take.
    const std::int32_t moved = lattice + step;
    if (line == 0) {
        const std::int32_t next = neighbour(line + 1);
        return next > moved ? step : next - NeighbourGap;
    }
    if (line == LastLine) {
        const std::int32_t previous = neighbour(line - 1);
        return previous < moved ? step : previous + NeighbourGap - lattice;
    }
    const std::int32_t next = neighbour(line + 1);
    const std::int32_t previous = neighbour(line - 1);
    // With the lattice at 100, a step of 10 and the next line at 108, the point would land on 110;
    // the result is 108 - 2 - 100 = 6, which puts it at 106. The next line is tested first, so it
    // decides when both neighbours are in the way.
    if (next <= moved)
        return next - NeighbourGap - lattice;
    if (previous >= moved)
        return previous + NeighbourGap - lattice;
    return step;
}

// Bit 0 is the right side and bit 1 the bottom: (0, 0) gives 0, (16, 0) gives 1, (0, 16) gives 2
// and (16, 16) gives 3. Any column or row other than 0 counts as the far side.
int CornerIndex(int col, int row)
{
    return (col != 0 ? 1 : 0) + (row != 0 ? 2 : 0);
}

}  // namespace

WarpEditor::WarpEditor(Context& context, BoxCursor& cursor, MeshUpload& upload)
    : ctx_(context), cursor_(cursor), upload_(upload)
{
    // The hook holds a bare `this`, so the editor has to stay at its address for as long as the
    // upload may call it.
    upload_.SetCommittedHook([this] { FlushPendingDrag(); });
}

int WarpEditor::EffectiveStep() const
{
    // A FineStep other than 0 overrides the channel's own AdjustStep.
    return ctx_.state.FineStep != 0 ? ctx_.state.FineStep : ctx_.state.current().AdjustStep;
}

void WarpEditor::StepCursorCol(int d)
{
    ChannelState& ch = ctx_.state.current();
    ch.CursorCol += d;
    // Stepping off an edge wraps to the opposite edge line and stops there, without looking for a
    // control column.
    if (ch.CursorCol < 0) {
        ch.CursorCol = LastLine;
        return;
    }
    if (ch.CursorCol > LastLine) {
        ch.CursorCol = 0;
        return;
    }
    // Walks on in the direction of the step to the nearest control column. If 0, 8 and 16 are the
    // control columns, a step right from 0 reaches 1 and is carried on to 8.
    if (d > 0)
        while (ch.CursorCol < GridSize && !IsControlColumn(ch.GridMode, ch.CursorCol))
            ++ch.CursorCol;
    else
        while (ch.CursorCol > 0 && !IsControlColumn(ch.GridMode, ch.CursorCol))
            --ch.CursorCol;
    // The upward search ends at 17 when it finds no control column; this brings the cursor back to
    // 16.
    ch.CursorCol = std::min(ch.CursorCol, LastLine);
}

// The same walk as StepCursorCol, over the rows and their own control mask.
void WarpEditor::StepCursorRow(int d)
{
    ChannelState& ch = ctx_.state.current();
    ch.CursorRow += d;
    if (ch.CursorRow < 0) {
        ch.CursorRow = LastLine;
        return;
    }
    if (ch.CursorRow > LastLine) {
        ch.CursorRow = 0;
        return;
    }
    if (d > 0)
        while (ch.CursorRow < GridSize && !IsControlRow(ch.GridMode, ch.CursorRow))
            ++ch.CursorRow;
    else
        while (ch.CursorRow > 0 && !IsControlRow(ch.GridMode, ch.CursorRow))
            --ch.CursorRow;
    ch.CursorRow = std::min(ch.CursorRow, LastLine);
}

void WarpEditor::MoveCursor(int dc, int dr)
{
    // A zero step must not reach StepCursorCol: it would take the backward branch there and could
    // carry the cursor left to a control column.
    if (dc != 0)
        StepCursorCol(dc);
    if (dr != 0)
        StepCursorRow(dr);
}

void WarpEditor::CursorButton(Direction direction)
{
    switch (direction) {
    case Direction::Up: MoveCursor(0, -1); break;
    case Direction::Down: MoveCursor(0, 1); break;
    case Direction::Left: MoveCursor(-1, 0); break;
    case Direction::Right: MoveCursor(1, 0); break;
    }
    cursor_.SetCursorColor(1);
    cursor_.DrawCursor();
}

// The limits come from the rows directly above and below in ControlGrid, so points derived by
// interpolation hold the cursor's point back just as control points do. These are positions before
// the keystone, cut to whole pixels.
std::int32_t WarpEditor::CheckYValueRange(std::int32_t dy) const
{
    const ChannelState& ch = ctx_.state.current();
    const int c = static_cast<int>(Idx(ch.CursorCol));
    const int r = static_cast<int>(Idx(ch.CursorRow));
    return KeepFromNeighbours(r, ch.LatticeY[Idx(r)], dy, [&](int row) {
        return static_cast<std::int32_t>(ch.ControlGrid[Idx(c)][Idx(row)].y);
    });
}

std::int32_t WarpEditor::CheckXValueRange(std::int32_t dx) const
{
    const ChannelState& ch = ctx_.state.current();
    const int c = static_cast<int>(Idx(ch.CursorCol));
    const int r = static_cast<int>(Idx(ch.CursorRow));
    return KeepFromNeighbours(c, ch.LatticeX[Idx(c)], dx, [&](int col) {
        return static_cast<std::int32_t>(ch.ControlGrid[Idx(col)][Idx(r)].x);
    });
}

WarpEditor::MoveResult WarpEditor::MovePoint(Direction direction)
{
    // Refused before anything is touched, so a busy result leaves no undo record and no changed
    // offset.
    if (ctx_.state.waiting())
        return MoveResult::Busy;
    ChannelState& ch = ctx_.state.current();
    const int step = EffectiveStep();
    const bool vertical = direction == Direction::Up || direction == Direction::Down;
    const int sign = (direction == Direction::Up || direction == Direction::Left) ? -1 : 1;

    if (ch.GridMode != 0) {
        const std::size_t c = Idx(ch.CursorCol);
        const std::size_t r = Idx(ch.CursorRow);
        Offset& off = ch.GridOffset[c][r];
        const std::int32_t current = vertical ? off.dy : off.dx;
        const std::int32_t proposed = current + sign * step;
        const std::int32_t limited =
            vertical ? CheckYValueRange(proposed) : CheckXValueRange(proposed);
        // The limiter left nothing to move, so there is no undo record and no upload, only the
        // change of cursor color.
        if (limited == current) {
            cursor_.SetCursorColor(0);
            return MoveResult::Limited;
        }
        // Must come before the offset is written, since it reads the old offset from the channel
        // state.
        Push_Undo_Data();
        if (vertical) {
            off.dy = limited;
            // The tables are computed from ControlGrid, not from the offsets, so each change of an
            // offset has to be carried over to its position.
            ch.ControlGrid[c][r].y = static_cast<float>(ch.LatticeY[r] + off.dy);
        } else {
            off.dx = limited;
            ch.ControlGrid[c][r].x = static_cast<float>(ch.LatticeX[c] + off.dx);
        }
        cursor_.SetCursorColor(1);
    } else {
        Push_Undo_Data();
        const auto k = static_cast<std::size_t>(CornerIndex(ch.CursorCol, ch.CursorRow));
        if (vertical) {
            // Corners have no neighbour limit; the full step is applied to the offset from
            // CornerBase.
            ch.CornerOffset[k].dy += sign * step;
            ch.CornerPos[k].y = static_cast<float>(ch.CornerOffset[k].dy) + ch.CornerBase[k].y;
        } else {
            ch.CornerOffset[k].dx += sign * step;
            ch.CornerPos[k].x = static_cast<float>(ch.CornerOffset[k].dx) + ch.CornerBase[k].x;
        }
    }

    return Recompute();
}

WarpEditor::MoveResult WarpEditor::Recompute()
{
    try {
        // Runs without a connection too, so the work grid and mesh tables follow the edit even
        // when nothing can be sent.
        CalcWarpTable(ctx_.state);
    } catch (const WarpMathError& e) {
        // The move and its undo step stay; the box keeps its tables, and the
        // operator learns that it does.
        const int ch = ctx_.state.CurrentChannel & 3;
        ctx_.state.WarpDiffers[static_cast<std::size_t>(ch)] = true;
        ctx_.ui().ShowLinkState();
        ctx_.ui().ShowOperationOutcome(
            {OperationResult::Failed,
             "CH " + std::to_string(ch + 1) + ": the warp cannot be computed (" + e.what() +
                 "); the box keeps its previous warp",
             false});
        return MoveResult::MathFault;
    }
    if (!ctx_.state.connected())
        return MoveResult::NotSent;
    upload_.SendTable();
    return MoveResult::Uploaded;
}

void WarpEditor::SelectNearestPoint(double x, double y)
{
    ChannelState& ch = ctx_.state.current();
    double best = std::numeric_limits<double>::infinity();
    // Starting from the present cursor keeps it in place when no candidate compares nearer, as
    // with a NaN coordinate.
    int bestCol = ch.CursorCol, bestRow = ch.CursorRow;
    const auto consider = [&](int c, int r, double px, double py) {
        const double d = (px - x) * (px - x) + (py - y) * (py - y);
        // Squared distances are enough for comparing, and the strict test gives a tie to the point
        // met first.
        if (d < best) {
            best = d;
            bestCol = c;
            bestRow = r;
        }
    };
    if (ch.GridMode == 0) {
        for (int k = 0; k < CornerCount; ++k) {
            const PointF& p = ch.CornerPos[static_cast<std::size_t>(k)];
            // The inverse of CornerIndex: k = 2 gives column 0 and row 16, the bottom left corner.
            consider((k & 1) ? LastLine : 0, (k & 2) ? LastLine : 0, p.x, p.y);
        }
    } else {
        for (int c = 0; c < GridSize; ++c)
            for (int r = 0; r < GridSize; ++r)
                if (IsControlPoint(ch.GridMode, c, r)) {
                    // WorkGrid holds the points after the keystone, so the given position is
                    // compared with where they are shown, not with ControlGrid.
                    const PointF& p = ctx_.state.WorkGrid[Idx(c)][Idx(r)];
                    consider(c, r, p.x, p.y);
                }
    }
    ch.CursorCol = bestCol;
    ch.CursorRow = bestRow;
    cursor_.SetCursorColor(1);
    cursor_.DrawCursor();
}

WarpEditor::MoveResult WarpEditor::MovePointTo(double x, double y, bool recordUndo)
{
    if (ctx_.state.waiting())
        return MoveResult::Busy;
    ChannelState& ch = ctx_.state.current();
    if (!std::isfinite(x) || !std::isfinite(y))
        return MoveResult::Limited;
    // Offsets are whole pixels; a target this far out is no position at all.
    static constexpr double Far = 1 << 20;
    const auto whole = [](double v) {
        // Clamping comes before rounding so that the result fits 32 bits. Halves round away from
        // zero: 10.5 gives 11 and -10.5 gives -11.
        return static_cast<std::int32_t>(std::lround(std::clamp(v, -Far, Far)));
    };

    if (ch.GridMode == 0) {
        const auto k = static_cast<std::size_t>(CornerIndex(ch.CursorCol, ch.CursorRow));
        const Offset wanted{whole(x - ch.CornerBase[k].x), whole(y - ch.CornerBase[k].y)};
        // A drag that stays within the same whole pixel ends here, without an undo record or an
        // upload.
        if (wanted == ch.CornerOffset[k])
            return MoveResult::Limited;
        if (recordUndo)
            Push_Undo_Data();
        ch.CornerOffset[k] = wanted;
        ch.CornerPos[k] = {static_cast<float>(wanted.dx) + ch.CornerBase[k].x,
                           static_cast<float>(wanted.dy) + ch.CornerBase[k].y};
        return Recompute();
    }

    // The grid point shows where the keystone takes it: undo that first.
    const std::optional<PointD> at = InverseKeystone(ch, x, y);
    if (!at)
        return MoveResult::Limited;
    const std::size_t c = Idx(ch.CursorCol);
    const std::size_t r = Idx(ch.CursorRow);
    Offset& off = ch.GridOffset[c][r];
    // The rounded target becomes an offset from the lattice: a target of 131.6 over a lattice
    // position of 128 gives 132 - 128 = 4.
    const std::int32_t dx = whole(at->x) - ch.LatticeX[c];
    const std::int32_t dy = whole(at->y) - ch.LatticeY[r];
    if (dx == off.dx && dy == off.dy)
        return MoveResult::Limited;
    // An axis whose offset does not change skips the limiter, which could otherwise shift it when
    // the point already stands close to a neighbour. A purely sideways drag thus leaves y alone.
    const std::int32_t limitedX = dx == off.dx ? off.dx : CheckXValueRange(dx);
    const std::int32_t limitedY = dy == off.dy ? off.dy : CheckYValueRange(dy);
    if (limitedX == off.dx && limitedY == off.dy) {
        cursor_.SetCursorColor(0);
        return MoveResult::Limited;
    }
    if (recordUndo)
        Push_Undo_Data();
    off = {limitedX, limitedY};
    ch.ControlGrid[c][r] = {static_cast<float>(ch.LatticeX[c] + off.dx),
                            static_cast<float>(ch.LatticeY[r] + off.dy)};
    cursor_.SetCursorColor(1);
    return Recompute();
}

WarpEditor::MoveResult WarpEditor::DragPointTo(double x, double y, bool recordUndo)
{
    if (!ctx_.state.waiting()) {
        pending_.active = false;
        return MovePointTo(x, y, recordUndo);
    }
    const ChannelState& ch = ctx_.state.current();
    // An older target that never reached the box still owes the drag its undo record.
    const bool owed = pending_.active && pending_.recordUndo;
    pending_.active = true;
    pending_.recordUndo = recordUndo || owed;
    pending_.channel = ctx_.state.CurrentChannel;
    pending_.mode = ch.GridMode;
    pending_.col = ch.CursorCol;
    pending_.row = ch.CursorRow;
    pending_.x = x;
    pending_.y = y;
    return MoveResult::Busy;
}

void WarpEditor::FlushPendingDrag()
{
    // A target that meets a state still waiting is kept for a later call.
    if (!pending_.active || ctx_.state.waiting())
        return;
    const PendingDrag drag = pending_;
    // Cleared before the checks, so a target that no longer fits is dropped instead of being tried
    // again at the next commit.
    pending_.active = false;
    const ChannelState& ch = ctx_.state.current();
    // The target belongs to the point that was being dragged; after a change of channel, mode or
    // cursor it would move a different one.
    if (drag.channel != ctx_.state.CurrentChannel || drag.mode != ch.GridMode ||
        drag.col != ch.CursorCol || drag.row != ch.CursorRow)
        return;
    MovePointTo(drag.x, drag.y, drag.recordUndo);
}

void WarpEditor::SelectMode(GridMode mode)
{
    ChannelState& ch = ctx_.state.current();
    // The old cursor position need not be a control point in the new mode, so the cursor starts
    // again at the first point.
    ch.CursorCol = 0;
    ch.CursorRow = 0;
    SetGridMode(ctx_.state, mode);
    UpdateGrid(ctx_.state);
    cursor_.DrawCursor();
    cursor_.SetCursorColor(1);
}

void WarpEditor::SetCursorVisible(bool visible)
{
    ctx_.state.current().CursorVisible = visible ? 1 : 0;
    cursor_.ShowCursor(ctx_.state.current().CursorVisible);
}

void WarpEditor::SelectPattern(Pattern pattern)
{
    ctx_.state.current().PatternIndex = static_cast<std::int32_t>(Index(pattern));
    cursor_.EnablePattern(pattern);
    cursor_.SetCursorColor(1);
}

void WarpEditor::ShowPage()
{
    const ChannelState& ch = ctx_.state.current();
    // PatternIndex is a plain number in the state; one that matches no pattern falls back to Off.
    cursor_.EnablePattern(CodeFrom<Pattern>(ch.PatternIndex).value_or(Pattern::Off));
    cursor_.SetCursorColor(1);
    cursor_.DrawCursor();
    cursor_.ShowCursor(ch.CursorVisible);
}

void WarpEditor::Reset()
{
    InitLattice(ctx_.state);
    ResetGridToLattice(ctx_.state);
    ResetBoxWarp();
    // Only the current channel's steps are dropped. They hold offsets from before the reset, and
    // with them gone the reset cannot be undone.
    ClearUndo(ctx_.state.current());
}

void WarpEditor::ResetBoxWarp()
{
    // Without a link or a runner the reset stays local.
    if (ctx_.state.LinkFlags == 0 || ctx_.runner == nullptr)
        return;
    // An upload of the old warp that has not been committed ends without its
    // commit first, so the box never commits it over the reset.
    const auto channel = static_cast<std::uint8_t>(ctx_.state.CurrentChannel & 3);
    ctx_.runner->Submit(std::make_unique<ExchangeOperation>(
        ctx_, BoxOperation::Kind::ResetWarp, "Reset",
        std::vector<ExchangeOperation::Exchange>{{[channel](OutputReport& r) {
                                                      PutChannelCommand(
                                                          r, proto::cmd::ResetBoxWarp, channel);
                                                      return true;
                                                  },
                                                  0, nullptr}},
        channel));
}

void WarpEditor::Push_Undo_Data()
{
    const ChannelState& ch = ctx_.state.current();
    // The record holds the old offset itself, not the difference, so undoing writes it back
    // without knowing how far the move went.
    UndoRecord r{ch.GridMode, ch.CursorCol, ch.CursorRow, 0, 0};
    if (ch.GridMode != 0) {
        const Offset& off = ch.GridOffset[Idx(ch.CursorCol)][Idx(ch.CursorRow)];
        r.dx = off.dx;
        r.dy = off.dy;
    } else {
        const Offset& off =
            ch.CornerOffset[static_cast<std::size_t>(CornerIndex(ch.CursorCol, ch.CursorRow))];
        r.dx = off.dx;
        r.dy = off.dy;
    }
    PushUndoRecord(ctx_.state.current(), r);
}

void WarpEditor::Pop_Undo_Data()
{
    ChannelState& ch = ctx_.state.current();
    const std::optional<UndoStep> step = PopUndoStep(ch);
    if (!step)
        return;
    if (const auto* whole = std::get_if<WarpSnapshot>(&*step))
        RestoreWarp(*whole);
    else
        RestorePoint(std::get<UndoRecord>(*step));
}

void WarpEditor::RestorePoint(const UndoRecord& rec)
{
    ChannelState& ch = ctx_.state.current();
    // The cursor follows the undone point, so the operator sees which one changed.
    ch.CursorCol = static_cast<std::int32_t>(Idx(rec.col));
    ch.CursorRow = static_cast<std::int32_t>(Idx(rec.row));
    const std::size_t c = Idx(rec.col);
    const std::size_t r = Idx(rec.row);
    // The mode in the record, not the present one, tells whether the step belongs to a grid point
    // or to a corner.
    if (rec.mode != 0) {
        ch.GridOffset[c][r] = {rec.dx, rec.dy};
        ch.ControlGrid[c][r] = {static_cast<float>(ch.LatticeX[c] + rec.dx),
                                static_cast<float>(ch.LatticeY[r] + rec.dy)};
    } else {
        const auto k = static_cast<std::size_t>(CornerIndex(ch.CursorCol, ch.CursorRow));
        ch.CornerOffset[k] = {rec.dx, rec.dy};
        ch.CornerPos[k] = {static_cast<float>(rec.dx) + ch.CornerBase[k].x,
                           static_cast<float>(rec.dy) + ch.CornerBase[k].y};
    }
    // The mode decides which points FillDerivedPoints interpolates, so the tables are computed in
    // the mode the move was made in. The operator's present mode is put back once the table has
    // been handed to the upload.
    const GridMode remembered = GridModeFrom(ch.GridMode);
    SetGridMode(ctx_.state, GridModeFrom(rec.mode));
    cursor_.DrawCursor();
    try {
        CalcWarpTable(ctx_.state);
    } catch (...) {
        // The operator's mode stays in force even when the computation fails.
        SetGridMode(ctx_.state, remembered);
        // Unlike in Recompute, the error goes on to the caller; by then the old offset is in place
        // and the step is off the store.
        throw;
    }
    upload_.SendTable();
    SetGridMode(ctx_.state, remembered);
    cursor_.SetCursorColor(1);
}

void WarpEditor::RestoreWarp(const WarpSnapshot& warp)
{
    // The whole warp as it was, in its own mode: the mode is part of what
    // the step took back. The cursor goes home as on a mode change.
    ChannelState& ch = ctx_.state.current();
    // CalcWarpTable reads positions, not offsets, so the order matters: offsets first, then the
    // mode, then the renewed grid, and only then the tables.
    ch.GridOffset = warp.gridOffset;
    ch.CornerOffset = warp.cornerOffset;
    ch.CursorCol = 0;
    ch.CursorRow = 0;
    SetGridMode(ctx_.state, GridModeFrom(warp.mode));
    RenewGrid(ctx_.state);
    CopyGridToWork(ctx_.state);
    cursor_.DrawCursor();
    CalcWarpTable(ctx_.state);
    upload_.SendTable();
    cursor_.SetCursorColor(1);
}

}  // namespace zevir
