// Editing the warp of the current channel: the adjust cursor, point and
// corner moves within the neighbour limits, grid modes, reset and undo.
#pragma once

#include "link/Context.h"
#include "warp/BoxCursor.h"
#include "warp/MeshUpload.h"
#include "warp/UndoStore.h"

namespace zevir {

class WarpEditor {
public:
    enum class Direction { Up, Down, Left, Right };
    enum class MoveResult { Busy, Limited, Uploaded, NotSent, MathFault };

    WarpEditor(Context& context, BoxCursor& cursor, MeshUpload& upload);

    void StepCursorCol(int d);
    void StepCursorRow(int d);
    void MoveCursor(int dc, int dr);
    // The cursor buttons: step, then the normal colour and the new position.
    void CursorButton(Direction direction);

    std::int32_t CheckXValueRange(std::int32_t dx) const;
    std::int32_t CheckYValueRange(std::int32_t dy) const;
    // The point-move buttons; a fault of the computation is caught here.
    MoveResult MovePoint(Direction direction);

    // Puts the cursor on the control point (in the 2x2 mode the keystone
    // corner) that shows nearest to output position (x, y), with the cursor
    // commands of the point-select buttons.
    void SelectNearestPoint(double x, double y);
    // Moves the point or corner under the cursor so that it shows at output
    // position (x, y), along the path of the point-move buttons: refused
    // while the box is busy, limited by the neighbours, an undo record (when
    // `recordUndo`), the computation and the upload. A drag records its
    // first step only, so one undo takes the whole drag back.
    MoveResult MovePointTo(double x, double y, bool recordUndo = true);
    // A drag step. While the box is busy only the newest target is kept, to
    // be applied by FlushPendingDrag; otherwise it is MovePointTo.
    MoveResult DragPointTo(double x, double y, bool recordUndo);
    // Applies the kept drag target once the box is free: one upload carries
    // the last position. Nothing when there is none, or when the channel, the
    // mode or the point under the cursor have changed since.
    void FlushPendingDrag();
    bool HasPendingDrag() const { return pending_.active; }

    // A mode button: cursor home, mode, offsets from the current points.
    void SelectMode(GridMode mode);
    void SetCursorVisible(bool visible);
    void SelectPattern(Pattern pattern);
    // Pattern, colour, position and visibility of the cursor for this page.
    void ShowPage();
    void Reset();
    void ResetBoxWarp();

    void Push_Undo_Data();
    // Throws WarpMathError when the restored warp cannot be computed.
    void Pop_Undo_Data();

private:
    void RestorePoint(const UndoRecord& rec);
    void RestoreWarp(const WarpSnapshot& warp);
    int EffectiveStep() const;
    MoveResult Recompute();

    struct PendingDrag {
        bool active = false;
        bool recordUndo = false;
        int channel = 0, mode = 0, col = 0, row = 0;
        double x = 0.0, y = 0.0;
    };
    PendingDrag pending_;

    Context& ctx_;
    BoxCursor& cursor_;
    MeshUpload& upload_;
};

}  // namespace zevir
