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
#include "ui/videowall/VideoWallController.h"
#include "ui/videowall/VideoWallPage.h"
#include "ui/warp/WarpAdjustController.h"
#include "ui/warp/WarpAdjustPage.h"

namespace zevir {

namespace {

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
    UniformityPage& uni = *form_.TabUniformity;
    VideoWallPage& wall = *form_.TabVideoWall;

    // Adjust step, pattern and grid mode.
    warp_.ShowChannel();
    b1.CBMarker->setChecked(ch().Marker != 0);

    form_.EdgeBlendHandlers->ShowChannel();

    // The uniformity sliders show the point under the uniformity cursor,
    // kept within the grid of the current resolution as the cursor moves are.
    const UniPoint point = Uniformity::PointAtCursor(ch());
    uni.UniOffsetValue->setValue(point.offset);
    uni.UniGainValue->setValue(point.gain);
    uni.CBUniformityEnable->setChecked(ch().UniEnable != 0);
    uni.CBUniformityAutoUpdate->setChecked(ch().UniAutoUpdate != 0);

    form_.TabWarpAdjust->ResInfo->setText(Resolution(ch().OutputWidth, ch().OutputHeight));

    form_.VideoWallHandlers->ShowChannel();

    wall.STOutputRes->setText(Resolution(ch().OutputWidth, ch().OutputHeight));
    wall.STInputRes->setText(Resolution(ch().InputWidth, ch().InputHeight));
}

}  // namespace zevir
