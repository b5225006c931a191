// Editing the warp of the current channel: the adjust cursor, point and
// corner moves within the neighbour limits, grid modes, reset and undo.
#pragma once

#include "core/Context.h"
#include "warp/BoxCursor.h"
#include "warp/MeshUpload.h"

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

    // A mode button: cursor home, mode, offsets from the current points.
    void SelectMode(int mode);
    void SetCursorVisible(bool visible);
    void SelectPattern(int index);
    // Pattern, colour, position and visibility of the cursor for this page.
    void ShowPage();
    void Reset();
    void ResetBoxWarp();

    void Push_Undo_Data();
    // Throws WarpMathError when the restored warp cannot be computed.
    void Pop_Undo_Data();

private:
    int EffectiveStep() const;

    Context& ctx_;
    BoxCursor& cursor_;
    MeshUpload& upload_;
};

}  // namespace zevir
