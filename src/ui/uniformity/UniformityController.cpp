/*
 * Joins the Uniformity page to the Uniformity object of the tool. Moving a slider changes nothing
 * but its label; the values leave the page when Update or an arrow is clicked, and the point that
 * an arrow or Reset returns is put back on the sliders. Setting a slider from code runs its label
 * handler through valueChanged, so the labels follow without extra calls. ShowChannel loads the
 * page from the current channel's state, and PageShown runs the work due when the page comes up.
 */
#include "ui/uniformity/UniformityController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "widgets/TBitBtnEZ.h"
#include "tool/Tool.h"
#include "uniformity/Uniformity.h"
#include "ui/uniformity/UniformityPage.h"

namespace zevir {

UniformityController::UniformityController(Tool& tool, UniformityPage& page, QComboBox* patternSel,
                                           QObject* parent)
    : QObject(parent)
    , ctx_(tool.context())
    , uni_(tool.uniformity())
    , page_(page)
    , patternSel_(patternSel)
{
    connect(page.UniGainValue, &QSlider::valueChanged, this,
            &UniformityController::UniGainValueChange);
    connect(page.UniOffsetValue, &QSlider::valueChanged, this,
            &UniformityController::UniOffsetValueChange);
    connect(page.BtnUniformityUpdate, &QPushButton::clicked, this,
            &UniformityController::BtnUniformityUpdateClick);
    connect(page.BtnUniCurLeft, &QPushButton::clicked, this,
            &UniformityController::BtnUniCurLeftClick);
    connect(page.BtnUniCurCurUp, &QPushButton::clicked, this,
            &UniformityController::BtnUniCurCurUpClick);
    connect(page.BtnUniCurRight, &QPushButton::clicked, this,
            &UniformityController::BtnUniCurRightClick);
    connect(page.BtnUniCurDown, &QPushButton::clicked, this,
            &UniformityController::BtnUniCurDownClick);
    connect(page.BtnResetUniformity, &QPushButton::clicked, this,
            &UniformityController::BtnResetUniformityClick);
    // toggled: the view refresh sets the boxes from code and their handlers must run.
    connect(page.CBUniformityEnable, &QCheckBox::toggled, this,
            &UniformityController::CBUniformityEnableClick);
    connect(page.CBUniformityAutoUpdate, &QCheckBox::toggled, this,
            &UniformityController::CBUniformityAutoUpdateClick);
}

// The added 1 keeps the factor above zero and makes the middle exact: position 0 gives "0.000122",
// 8191 gives "1.000000" and 16383 gives "2.000000".
QString UniformityController::GainFactorText(int position)
{
    // QString::number ignores the locale: always a point.
    return QString::number((position + 1) / 8192.0, 'f', 6);
}

void UniformityController::UniGainValueChange(int position)
{
    page_.STUnGainVal->setText(GainFactorText(position));
}

void UniformityController::UniOffsetValueChange(int position)
{
    page_.STUnOffsetVal->setText(QString::number(position));
}

// Passes on both slider positions as they stand, gain first; the gain is the raw position, not the
// factor shown in the label.
void UniformityController::BtnUniformityUpdateClick()
{
    uni_.Update({page_.UniGainValue->value(), page_.UniOffsetValue->value()});
}

// The slider values go along with the direction, and the returned point replaces them on the page.
// The four arrow handlers differ in the direction alone.
void UniformityController::MoveCursor(Uniformity::Move move)
{
    const UniPoint shown =
        uni_.MoveCursor(move, {page_.UniGainValue->value(), page_.UniOffsetValue->value()});
    ShowPoint(shown.gain, shown.offset);
}

void UniformityController::BtnUniCurLeftClick()
{
    MoveCursor(Uniformity::Move::Left);
}

void UniformityController::BtnUniCurCurUpClick()
{
    MoveCursor(Uniformity::Move::Up);
}

void UniformityController::BtnUniCurRightClick()
{
    MoveCursor(Uniformity::Move::Right);
}

void UniformityController::BtnUniCurDownClick()
{
    MoveCursor(Uniformity::Move::Down);
}

void UniformityController::CBUniformityEnableClick(bool checked)
{
    uni_.SetEnableFlag(checked);
}

void UniformityController::CBUniformityAutoUpdateClick(bool checked)
{
    uni_.SetAutoUpdate(checked);
}

// The sliders are moved to the point that Reset returns, so the page does not go on showing values
// from before it.
void UniformityController::BtnResetUniformityClick()
{
    const UniPoint p = uni_.Reset();
    ShowPoint(p.gain, p.offset);
}

// setValue emits valueChanged only when the position really changes, and that signal refreshes the
// label. A value outside the slider's range is cut to its nearest end.
void UniformityController::ShowPoint(int gain, int offset)
{
    page_.UniOffsetValue->setValue(offset);
    page_.UniGainValue->setValue(gain);
}

void UniformityController::TabUniformityShow()
{
    // Runs before the selector is set, so PatternIndex is read after the pattern has been switched
    // off. A null or empty selector is skipped.
    uni_.UniformityTabShown();
    if (patternSel_ != nullptr && patternSel_->count() > 0) {
        // The pattern is switched off here; the selector's handler must not run.
        const QSignalBlocker blocker(patternSel_);
        patternSel_->setCurrentIndex(ctx_.state.current().PatternIndex);
    }
}

std::vector<QWidget*> UniformityController::pages() const
{
    return {&page_};
}

// The widget is compared with this controller's own page; a call for another one does nothing.
void UniformityController::PageShown(QWidget* page)
{
    if (page == &page_)
        TabUniformityShow();
}

void UniformityController::ShowChannel()
{
    // Kept within the grid of the current resolution, as the cursor moves are.
    const UniPoint point = Uniformity::PointAtCursor(ctx_.state.current());
    page_.UniOffsetValue->setValue(point.offset);
    page_.UniGainValue->setValue(point.gain);
    // toggled fires on a change of the box, so SetEnableFlag runs when the channel's flag differs
    // from what the box showed, and not when they agree. The same holds for the auto update box
    // below.
    page_.CBUniformityEnable->setChecked(ctx_.state.current().UniEnable != 0);
    page_.CBUniformityAutoUpdate->setChecked(ctx_.state.current().UniAutoUpdate != 0);
}

} // namespace zevir
