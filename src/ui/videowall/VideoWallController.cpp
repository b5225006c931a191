#include "ui/videowall/VideoWallController.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "widgets/ScrollAction.h"
#include "tool/Tool.h"
#include "videowall/VideoWall.h"
#include "ui/videowall/MaskPage.h"
#include "ui/videowall/VideoWallPage.h"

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
    ScrollAction::Bind(
        page.SBHZoom, [this](int p) { SBHZoomChange(p); }, [this](int p) { SBHZoomScroll(p); });
    ScrollAction::Bind(
        page.SBVZoom, [this](int p) { SBVZoomChange(p); }, [this](int p) { SBVZoomScroll(p); });
    ScrollAction::Bind(
        page.SBHPan, [this](int p) { SBHPanChange(p); }, [this](int p) { SBHPanScroll(p); });
    ScrollAction::Bind(
        page.SBVPan, [this](int p) { SBVPanChange(p); }, [this](int p) { SBVPanScroll(p); });
    const std::array<QScrollBar*, 4> overlaps{page.SBOverLapLeft, page.SBOverLapRight,
                                              page.SBOverLapTop, page.SBOverLapBottom};
    for (int side = wall_side::Left; side <= wall_side::Bottom; ++side)
        ScrollAction::Bind(
            overlaps[static_cast<std::size_t>(side)],
            [this, side](int p) { SBOverLapChange(side, p); },
            [this, side](int p) { SBOverLapScroll(side, p); });
    connect(page.BtnOverLapReset, &QPushButton::clicked, this,
            &VideoWallController::BtnOverLapResetClick);

    if (mask_ != nullptr) {
        ScrollAction::Bind(
            mask_->SBMSKLR, [this](int p) { SBMSKLRChange(p); },
            [this](int p) { SBMSKLRScroll(p); });
        ScrollAction::Bind(
            mask_->SBMSKUD, [this](int p) { SBMSKUDChange(p); },
            [this](int p) { SBMSKUDScroll(p); });
    }
}

void VideoWallController::ZoomChange(int axis, int position)
{
    const bool h = axis == wall_axis::Horizontal;
    (h ? page_.STHZoomVal : page_.STVZoomVal)->setText(QString::number(position + 1));
    const int zoom = wall_.StoreZoom(axis, position);
    // The pan of the axis starts again at 0 and can go as far as the zoom.
    QScrollBar* pan = h ? page_.SBHPan : page_.SBVPan;
    pan->setValue(0);
    pan->setMaximum(zoom);
}

void VideoWallController::PanChange(int axis, int position)
{
    const bool h = axis == wall_axis::Horizontal;
    (h ? page_.STHPanVal : page_.STVPanVal)->setText(QString::number(position + 1));
    wall_.StorePan(axis, position);
}

void VideoWallController::SBHZoomChange(int position)
{
    ZoomChange(wall_axis::Horizontal, position);
}

void VideoWallController::SBVZoomChange(int position)
{
    ZoomChange(wall_axis::Vertical, position);
}

void VideoWallController::SBHPanChange(int position)
{
    PanChange(wall_axis::Horizontal, position);
}

void VideoWallController::SBVPanChange(int position)
{
    PanChange(wall_axis::Vertical, position);
}

void VideoWallController::SBHZoomScroll(int position)
{
    wall_.SendZoomCoommamd(wall_axis::Horizontal, position);
}

void VideoWallController::SBVZoomScroll(int position)
{
    wall_.SendZoomCoommamd(wall_axis::Vertical, position);
}

void VideoWallController::SBHPanScroll(int position)
{
    wall_.SendPanCoommamd(wall_axis::Horizontal, position);
}

void VideoWallController::SBVPanScroll(int position)
{
    wall_.SendPanCoommamd(wall_axis::Vertical, position);
}

void VideoWallController::SBOverLapChange(int side, int position)
{
    const std::array<QLabel*, 4> labels{page_.STOverLapLeftVal, page_.STOverLapRightVal,
                                        page_.STOverLapTopVal, page_.STOverLapBottomVal};
    if (side < wall_side::Left || side > wall_side::Bottom)
        return;
    labels[static_cast<std::size_t>(side)]->setText(QString::number(position));
    wall_.StoreOverLap(side, position);
}

void VideoWallController::SBOverLapScroll(int side, int position)
{
    wall_.SendOverLapCoommamd(side, position);
}

void VideoWallController::BtnOverLapResetClick()
{
    // The reset handles events while it waits; a second click meanwhile is ignored.
    if (wall_.resetRunning())
        return;
    page_.SBOverLapLeft->setValue(0);
    page_.SBOverLapRight->setValue(0);
    page_.SBOverLapTop->setValue(0);
    page_.SBOverLapBottom->setValue(0);
    wall_.ResetOverLap();
}

void VideoWallController::TabVideoWallShow()
{
    if (patternSel_ != nullptr) {
        const int index = ctx_.state.current().PatternIndex;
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
    wall_.SendZoomCoommamd(wall_axis::Vertical, position);
}

void VideoWallController::SBMSKUDScroll(int position)
{
    wall_.SendZoomCoommamd(wall_axis::Vertical, position);
}

std::vector<QWidget*> VideoWallController::pages() const
{
    if (mask_ == nullptr)
        return {&page_};
    return {&page_, mask_};
}

void VideoWallController::PageShown(QWidget* page)
{
    if (page == &page_)
        TabVideoWallShow();
}

void VideoWallController::ShowChannel()
{
    const auto ch = [this]() -> const ChannelState& { return ctx_.state.current(); };
    const auto resolution = [](int width, int height) {
        return QStringLiteral("%1x%2").arg(width).arg(height);
    };
    VideoWallPage& wall = page_;
    wall.SBHZoom->setValue(ch().HZoom);
    wall.STHZoomVal->setText(QString::number(wall.SBHZoom->value() + 1));
    wall.SBVZoom->setValue(ch().VZoom);
    wall.STVZoomVal->setText(QString::number(wall.SBVZoom->value() + 1));
    wall.SBHPan->setValue(ch().HPan);
    wall.STHPanVal->setText(QString::number(wall.SBHPan->value() + 1));
    wall.SBVPan->setValue(ch().VPan);
    wall.STVPanVal->setText(QString::number(wall.SBVPan->value() + 1));

    wall.SBOverLapLeft->setValue(ch().OverLapLeft);
    wall.STOverLapLeftVal->setText(QString::number(wall.SBOverLapLeft->value()));
    wall.SBOverLapRight->setValue(ch().OverLapRight);
    wall.STOverLapRightVal->setText(QString::number(wall.SBOverLapRight->value()));
    wall.SBOverLapTop->setValue(ch().OverLapTop);
    wall.STOverLapTopVal->setText(QString::number(wall.SBOverLapTop->value()));
    wall.SBOverLapBottom->setValue(ch().OverLapBottom);
    wall.STOverLapBottomVal->setText(QString::number(wall.SBOverLapBottom->value()));

    wall.STOutputRes->setText(resolution(ch().OutputWidth, ch().OutputHeight));
    wall.STInputRes->setText(resolution(ch().InputWidth, ch().InputHeight));
}

} // namespace zevir
