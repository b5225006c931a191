/*
 * Turns clicks and slider moves on the warp page into calls on the tool's warp editor and
 * save-to-box objects, and copies channel state back into the widgets. The constructor makes the
 * connections, the handlers act on the current channel, and ShowChannel runs the other way, from
 * ChannelState to the page. Most refreshes raise no handler because the connected signals report
 * user actions; the step slider is the exception.
 */
#include "ui/warp/WarpAdjustController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <optional>

#include "widgets/TBitBtnEZ.h"
#include "tool/Tool.h"
#include "warp/GridModes.h"
#include "warp/WarpMathError.h"
#include "ui/warp/WarpAdjustPage.h"

namespace zevir {

// The tool and the page are held by reference and must outlive this object's handlers. Passing
// this as the context of each connection makes Qt drop it when the controller is destroyed.
WarpAdjustController::WarpAdjustController(Tool& tool, WarpAdjustPage& page, QObject* parent)
    : QObject(parent), tool_(tool), page_(page)
{
    using Dir = WarpEditor::Direction;
    // idClicked reports clicks and not setChecked, so the handlers below can check a button
    // without selecting the mode again.
    connect(page.GridModeButtons, &QButtonGroup::idClicked, this,
            &WarpAdjustController::WPModeBtnClick);
    // Each row ties the cursor arrow and the grid arrow of one direction together, so both get the
    // same Direction.
    const struct {
        QAbstractButton* cursor;
        QAbstractButton* grid;
        Dir direction;
    } arrows[] = {{page.BtnCursorLeft, page.BtnGridLeft, Dir::Left},
                  {page.BtnCursorUp, page.BtnGridUp, Dir::Up},
                  {page.BtnCursorDown, page.BtnGridDown, Dir::Down},
                  {page.BtnCursorRight, page.BtnGridRight, Dir::Right}};
    // The lambdas copy the direction, because the arrows table is gone once the constructor
    // returns.
    for (const auto& a : arrows) {
        connect(a.cursor, &QAbstractButton::clicked, this,
                [this, d = a.direction] { CursorButtonClick(d); });
        connect(a.grid, &QAbstractButton::clicked, this,
                [this, d = a.direction] { GridButtonClick(d); });
    }
    // valueChanged also fires when code changes the value, and ShowChannel relies on this to
    // refresh the step label.
    connect(page.TBAdjustStep, &QSlider::valueChanged, this,
            &WarpAdjustController::TBAdjustStepChange);
    connect(page.CBSowCursor, &QCheckBox::clicked, this, &WarpAdjustController::CBSowCursorClick);
    // activated: only the operator's choice; the view refresh sets the item quietly.
    connect(page.CBPatternSel, &QComboBox::activated, this,
            &WarpAdjustController::CBPatternSelChange);
    connect(page.BtnReset, &QPushButton::clicked, this, &WarpAdjustController::BtnResetClick);
    connect(page.BtnUndo, &QPushButton::clicked, this, &WarpAdjustController::BtnUndoClick);
    for (int slot = 0; slot < WarpAdjustPage::SaveSlotCount; ++slot)
        connect(page.BtnSaveMap[static_cast<std::size_t>(slot)], &QPushButton::clicked, this,
                [this, slot] { BtnSaveMapClick(slot); });
}

void WarpAdjustController::WPModeBtnClick(int mode)
{
    // An id that is no GridMode gives an empty optional, and the call ends with no change.
    const std::optional<GridMode> code = CodeFrom<GridMode>(mode);
    if (!code)
        return;
    tool_.warpEditor().SelectMode(*code);
    // Needed when the mode was not chosen by clicking its button. The group is exclusive, so
    // checking this one releases the previous one.
    if (QAbstractButton* button = page_.GridModeButtons->button(mode))
        button->setChecked(true);
}

void WarpAdjustController::CursorButtonClick(WarpEditor::Direction direction)
{
    tool_.warpEditor().CursorButton(direction);
}

void WarpAdjustController::GridButtonClick(WarpEditor::Direction direction)
{
    tool_.warpEditor().MovePoint(direction);
}

void WarpAdjustController::TBAdjustStepChange(int position)
{
    // The step is only stored for the current channel and shown; no editor call is made here.
    tool_.state().current().AdjustStep = position;
    page_.STAdjustValue->setText(QString::number(position));
}

void WarpAdjustController::CBSowCursorClick(bool checked)
{
    tool_.warpEditor().SetCursorVisible(checked);
}

void WarpAdjustController::CBPatternSelChange(int index)
{
    // An empty selector reports -1: that is no pattern.
    const int item = std::clamp(index, 0, BoxCursor::PatternCount - 1);
    // An index above the last pattern was bounded to the last one, and a number that is no Pattern
    // code falls back to Off.
    tool_.warpEditor().SelectPattern(CodeFrom<Pattern>(item).value_or(Pattern::Off));
}

void WarpAdjustController::BtnResetClick()
{
    tool_.warpEditor().Reset();
}

void WarpAdjustController::BtnUndoClick()
{
    // A failed computation is reported to the operator and does not leave the handler, so the mode
    // button below is still brought in line with the channel.
    try {
        tool_.warpEditor().Pop_Undo_Data();
    } catch (const WarpMathError& e) {
        tool_.context().ui().ShowError(std::string("The warp cannot be computed: ") + e.what());
    }
    // Taking back a whole warp brings back its mode as well.
    const ChannelState& ch = tool_.state().current();
    // A stored mode outside the valid range leaves the checked button as it is.
    if (IsValidGridMode(ch.GridMode))
        if (QAbstractButton* button = page_.GridModeButtons->button(ch.GridMode))
            button->setChecked(true);
}

void WarpAdjustController::BtnSaveMapClick(int slot)
{
    // The slot counts from 0, while the button captions count from 1.
    tool_.saveToBox().BtnSaveMapClick(slot);
}

void WarpAdjustController::TabWarpAdjustShow()
{
    tool_.warpEditor().ShowPage();
    tool_.blendZones().SetEdgeBlendMarker(0);
}

void WarpAdjustController::ShowChannel()
{
    const ChannelState& ch = tool_.state().current();
    // If this changes the slider, TBAdjustStepChange runs at once, updates the label and writes
    // the slider's value back to the channel. Qt bounds a step outside the slider's range, so the
    // bounded value is what gets stored.
    page_.TBAdjustStep->setValue(ch.AdjustStep);
    page_.CBPatternSel->setCurrentIndex(ch.PatternIndex);
    if (IsValidGridMode(ch.GridMode))
        if (QAbstractButton* button = page_.GridModeButtons->button(ch.GridMode))
            button->setChecked(true);
}

std::vector<QWidget*> WarpAdjustController::pages() const
{
    return {&page_};
}

void WarpAdjustController::PageShown(QWidget* page)
{
    // A page other than this controller's own is ignored.
    if (page == &page_)
        TabWarpAdjustShow();
}

}  // namespace zevir
