/*
 * Ties the zoom, pan and overlap sliders to the VideoWall object and the current channel's state.
 * Each slider has two paths: a change updates its label and stores the value, and the end of a
 * scroll action sends it. Zoom and pan are linked, as a changed zoom resets the pan of its axis
 * and sets how far it can go. ShowFamily moves the sliders from code, which runs the change
 * handlers too. The optional Mask page adds two sliders whose changes update just their labels.
 */
#include "ui/videowall/VideoWallController.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "tool/Tool.h"
#include "ui/videowall/MaskPage.h"
#include "ui/videowall/VideoWallControls.h"
#include "ui/videowall/VideoWallPage.h"
#include "videowall/VideoWall.h"
#include "widgets/ScrollAction.h"

namespace zevir {

VideoWallController::VideoWallController(Tool& tool, VideoWallPage& page, MaskPage* mask,
                                         QComboBox* patternSel, QObject* parent)
    : QObject(parent)
    , ctx_(tool.context())
    , wall_(tool.videoWall())
    , page_(page)
    , mask_(mask)
    , patternSel_(patternSel)
{
    // A bound slider must be in its table before ScrollAction::Bind uses its bar. The lambdas
    // capture the axis by value, since the loop variable is gone when they run.
    for (const Axis axis : AllCodes<Axis>()) {
        zooms_.values[Index(axis)] =
            BindSlider(page, wall_controls::Zooms[axis], wall_values::Zooms[axis]);
        pans_.values[Index(axis)] =
            BindSlider(page, wall_controls::Pans[axis], wall_values::Pans[axis]);
        ScrollAction::Bind(
            zooms_[axis].bar, [this, axis](int p) { SBZoomChange(axis, p); },
            [this, axis](int p) { SBZoomScroll(axis, p); });
        ScrollAction::Bind(
            pans_[axis].bar, [this, axis](int p) { SBPanChange(axis, p); },
            [this, axis](int p) { SBPanScroll(axis, p); });
    }
    for (const Side side : AllCodes<Side>()) {
        overLaps_.values[Index(side)] =
            BindSlider(page, wall_controls::OverLaps[side], wall_values::OverLaps[side]);
        ScrollAction::Bind(
            overLaps_[side].bar, [this, side](int p) { SBOverLapChange(side, p); },
            [this, side](int p) { SBOverLapScroll(side, p); });
    }
    connect(page.BtnOverLapReset, &QPushButton::clicked, this,
            &VideoWallController::BtnOverLapResetClick);

    // Without a Mask page its sliders are simply not bound; the handlers below test the pointer
    // again because they are public.
    if (mask_ != nullptr) {
        ScrollAction::Bind(
            mask_->SBMSKLR, [this](int p) { SBMSKLRChange(p); },
            [this](int p) { SBMSKLRScroll(p); });
        ScrollAction::Bind(
            mask_->SBMSKUD, [this](int p) { SBMSKUDChange(p); },
            [this](int p) { SBMSKUDScroll(p); });
    }
}

void VideoWallController::SBZoomChange(Axis axis, int position)
{
    zooms_[axis].show(position);
    // The returned zoom, not the raw position, becomes the upper end of the pan.
    const int zoom = wall_.StoreZoom(axis, position);
    // The pan of the axis starts again at 0 and can go as far as the zoom.
    QScrollBar* pan = pans_[axis].bar;
    // Going to 0 before the range shrinks avoids a stray value: with the pan at 40 and a new zoom
    // of 10, lowering the maximum first would move the bar to 10 and store that before the 0.
    pan->setValue(0);
    pan->setMaximum(zoom);
}

// Sends without storing or showing, which SBZoomChange does; the pan and overlap handlers are
// split the same way.
void VideoWallController::SBZoomScroll(Axis axis, int position)
{
    wall_.SendZoomCoommamd(axis, position);
}

void VideoWallController::SBPanChange(Axis axis, int position)
{
    pans_[axis].show(position);
    wall_.StorePan(axis, position);
}

void VideoWallController::SBPanScroll(Axis axis, int position)
{
    wall_.SendPanCoommamd(axis, position);
}

void VideoWallController::SBOverLapChange(Side side, int position)
{
    overLaps_[side].show(position);
    wall_.StoreOverLap(side, position);
}

void VideoWallController::SBOverLapScroll(Side side, int position)
{
    wall_.SendOverLapCoommamd(side, position);
}

// Loads one family of sliders from the current channel, in the order of its codes.
template <typename Code>
void VideoWallController::ShowFamily(const CodeTable<Code, Slider>& sliders)
{
    for (const Code code : AllCodes<Code>()) {
        const Slider& s = sliders[code];
        // Read afresh: a zoom's handler has just put its pan to 0.
        const int field = s.row->in(ctx_.state.current());
        s.bar->setValue(field);
        // Called directly because setValue emits nothing when the position stays the same. The bar
        // also limits the field to its range: for a field of 12 on a bar ending at 10, showsField
        // decides between showing 12 and 10.
        s.show(s.showsField ? field : s.bar->value());
    }
}

void VideoWallController::ShowChannel()
{
    // The order matters: pans loaded before the zooms would be put back to 0 by any zoom that
    // changes, and would be limited by the old maximum.
    ShowFamily(zooms_);
    ShowFamily(pans_);
    ShowFamily(overLaps_);
    const ChannelState& ch = ctx_.state.current();
    page_.STOutputRes->setText(QStringLiteral("%1x%2").arg(ch.OutputWidth).arg(ch.OutputHeight));
    page_.STInputRes->setText(QStringLiteral("%1x%2").arg(ch.InputWidth).arg(ch.InputHeight));
}

void VideoWallController::BtnOverLapResetClick()
{
    // A second click while the reset runs is ignored.
    if (wall_.resetRunning())
        return;
    wall_.ResetOverLap();
    // The sliders show what the reset left: 0 once it has started, the
    // values as they were when it was refused (a project is being sent).
    ShowFamily(overLaps_);
}

void VideoWallController::TabVideoWallShow()
{
    if (patternSel_ != nullptr) {
        const int index = ctx_.state.current().PatternIndex;
        // An index outside the list leaves the selection alone; setting -1 would clear it. The
        // blocker keeps the selector's own handlers from running on this update.
        if (index >= 0 && index < patternSel_->count()) {
            const QSignalBlocker blocker(patternSel_);
            patternSel_->setCurrentIndex(index);
        }
    }
    wall_.VideoWallTabShown();
}

void VideoWallController::SBMSKLRChange(int position)
{
    if (mask_ != nullptr)
        mask_->LBMSKLR->setText(QString::number(position));
}

void VideoWallController::SBMSKUDChange(int position)
{
    if (mask_ != nullptr)
        mask_->LBMSKUD->setText(QString::number(position));
}

// The Mask page stays hidden; both of its sliders send the vertical zoom line.
void VideoWallController::SBMSKLRScroll(int position)
{
    wall_.SendZoomCoommamd(Axis::Vertical, position);
}

void VideoWallController::SBMSKUDScroll(int position)
{
    wall_.SendZoomCoommamd(Axis::Vertical, position);
}

std::vector<QWidget*> VideoWallController::pages() const
{
    // The null pointer must not get into the list, where callers expect widgets.
    if (mask_ == nullptr)
        return {&page_};
    return {&page_, mask_};
}

void VideoWallController::PageShown(QWidget* page)
{
    if (page == &page_)
        TabVideoWallShow();
}

} // namespace zevir
