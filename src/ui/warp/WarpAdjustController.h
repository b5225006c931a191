// The handlers of the Warp Adjust page: grid modes, the adjust cursor, point
// and corner moves, step, reset, undo, the test pattern and Save to Box.
#pragma once

#include <QObject>

#include "warp/WarpEditor.h"
#include "widgets/PageController.h"

namespace zevir {

class Tool;
class WarpAdjustPage;

class WarpAdjustController : public QObject, public PageController {
    Q_OBJECT
public:
    WarpAdjustController(Tool& tool, WarpAdjustPage& page, QObject* parent = nullptr);

    // Modes 0..6, as the buttons WP2x2Btn .. WP17x17Btn.
    void WPModeBtnClick(int mode);
    void CursorButtonClick(WarpEditor::Direction direction);
    void GridButtonClick(WarpEditor::Direction direction);
    void TBAdjustStepChange(int position);
    void CBSowCursorClick(bool checked);
    void CBPatternSelChange(int index);
    void BtnResetClick();
    void BtnUndoClick();
    void BtnSaveMapClick(int slot);
    void TabWarpAdjustShow();

    // PageController
    std::vector<QWidget*> pages() const override;
    void PageShown(QWidget* page) override;
    // Adjust step, pattern, grid mode and the output resolution.
    void ShowChannel() override;

private:
    Tool& tool_;
    WarpAdjustPage& page_;
};

}  // namespace zevir
