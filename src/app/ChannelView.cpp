#include "app/ChannelView.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>

#include "app/TMainForm.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "ui/blend/EdgeBlendController.h"
#include "tool/Tool.h"
#include "uniformity/Uniformity.h"
#include "ui/uniformity/UniformityPage.h"
#include "ui/videowall/VideoWallPage.h"
#include "ui/warp/WarpAdjustController.h"
#include "ui/warp/WarpAdjustPage.h"

namespace zevir {

namespace {

void Show(QAbstractSlider* slider, QLabel* label, int field)
{
    slider->setValue(field);
    label->setText(QString::number(field));
}

QString Resolution(int width, int height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

}  // namespace

void ChannelView::UpdataChannelData()
{
    ToolState& state = form_.tool().state();
    // The handlers that run here store into the same channel, so each step
    // reads the field afresh.
    const auto ch = [&state]() -> const ChannelState& { return state.current(); };
    EdgeBlend1Page& b1 = *form_.TabEdgeBlend1;
    EdgeBlend2Page& b2 = *form_.TabEdgeBlend2;
    UniformityPage& uni = *form_.TabUniformity;
    VideoWallPage& wall = *form_.TabVideoWall;

    // Adjust step, pattern and grid mode.
    warp_.ShowChannel();
    b1.CBMarker->setChecked(ch().Marker != 0);

    Show(b1.SBEdgeLeft, b1.STEdgeLeftVal, ch().EdgeLeft);
    Show(b1.SBEdgeRight, b1.STEdgeRightVal, ch().EdgeRight);
    Show(b1.SBEdgeTop, b1.STEdgeTopVal, ch().EdgeTop);
    Show(b1.SBEdgeBottom, b1.STEdgeBottomVal, ch().EdgeBottom);

    Show(b2.SBEdgeLeftShift, b2.STEdgeLeftShiftVal, ch().EdgeLeftShift);
    Show(b2.SBEdgeRightShift, b2.STEdgeRightShiftVal, ch().EdgeRightShift);
    Show(b2.SBEdgeTopShift, b2.STEdgeTopShiftVal, ch().EdgeTopShift);
    Show(b2.SBEdgeBottomShift, b2.STEdgeBottomShiftVal, ch().EdgeBottomShift);

    b1.SCGammaTrans->setValue(ch().GammaTrans);
    b1.STGammaTransVal->setText(EdgeBlendController::TenthsLabel(b1.SCGammaTrans->value()));
    b1.SCGammaGain->setValue(ch().GammaGain);
    b1.STGammaGainVal->setText(QString::number(b1.SCGammaGain->value()));
    b1.SCBias->setValue(ch().Bias);
    b1.STBiasVal->setText(EdgeBlendController::TenthsLabel(b1.SCBias->value()));

    Show(b2.SBCornerTL, b2.STCornerTLVal, ch().CornerTL);
    Show(b2.SBCornerTR, b2.STCornerTRVal, ch().CornerTR);
    Show(b2.SBCornerBL, b2.STCornerBLVal, ch().CornerBL);
    Show(b2.SBCornerBR, b2.STCornerBRVal, ch().CornerBR);

    Show(b1.SBTransOffsetR, b1.STTransOffsetRVal, ch().TransOffsetR);
    Show(b1.SBTransOffsetG, b1.STTransOffsetGVal, ch().TransOffsetG);
    Show(b1.SBTransOffsetB, b1.STTransOffsetBVal, ch().TransOffsetB);
    Show(b1.SBNonTransOffsetR, b1.STNonTransOffsetRVal, ch().NonTransOffsetR);
    Show(b1.SBNonTransOffsetG, b1.STNonTransOffsetGVal, ch().NonTransOffsetG);
    Show(b1.SBNonTransOffsetB, b1.STNonTransOffsetBVal, ch().NonTransOffsetB);

    Show(b2.SCColorGainR, b2.STColorGainRVal, ch().ColorGainR);
    Show(b2.SCColorGainG, b2.STColorGainGVal, ch().ColorGainG);
    Show(b2.SCColorGainB, b2.STColorGainBVal, ch().ColorGainB);
    Show(b2.SCColorOffsetR, b2.STColorOffsetRVal, ch().ColorOffsetR);
    Show(b2.SCColorOffsetG, b2.STColorOffsetGVal, ch().ColorOffsetG);
    Show(b2.SCColorOffsetB, b2.STColorOffsetBVal, ch().ColorOffsetB);

    // The uniformity sliders show the point under the uniformity cursor,
    // kept within the grid of the current resolution as the cursor moves are.
    const UniPoint point = Uniformity::PointAtCursor(ch());
    uni.UniOffsetValue->setValue(point.offset);
    uni.UniGainValue->setValue(point.gain);
    uni.CBUniformityEnable->setChecked(ch().UniEnable != 0);
    uni.CBUniformityAutoUpdate->setChecked(ch().UniAutoUpdate != 0);

    form_.TabWarpAdjust->ResInfo->setText(Resolution(ch().OutputWidth, ch().OutputHeight));

    // Zoom before pan: a zoom that changes sets its axis's pan to 0 first.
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

    wall.STOutputRes->setText(Resolution(ch().OutputWidth, ch().OutputHeight));
    wall.STInputRes->setText(Resolution(ch().InputWidth, ch().InputHeight));
}

}  // namespace zevir
