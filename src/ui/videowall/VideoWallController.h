// The handlers of the Video Wall page (zoom, pan, overlap) and of the hidden
// Mask page's two sliders. Sliders store and show on every change and send
// once at the end of the operator's action.
#pragma once

#include <QObject>

#include "videowall/WallValues.h"
#include "widgets/SliderControl.h"

#include "widgets/PageController.h"

class QComboBox;

namespace zevir {

class MaskPage;
class Tool;
class VideoWall;
class VideoWallPage;
struct Context;

class VideoWallController : public QObject, public PageController {
    Q_OBJECT
  public:
    // mask and patternSel may be null.
    VideoWallController(Tool& tool, VideoWallPage& page, MaskPage* mask, QComboBox* patternSel,
                        QObject* parent = nullptr);

    // The change stores and shows; the scroll sends the position it ended at.
    void SBZoomChange(Axis axis, int position);
    void SBZoomScroll(Axis axis, int position);
    void SBPanChange(Axis axis, int position);
    void SBPanScroll(Axis axis, int position);
    void SBOverLapChange(Side side, int position);
    void SBOverLapScroll(Side side, int position);
    void BtnOverLapResetClick();
    void TabVideoWallShow();
    void SBMSKLRChange(int position);
    void SBMSKUDChange(int position);
    void SBMSKLRScroll(int position);
    void SBMSKUDScroll(int position);

    // PageController: the Video Wall page and the Mask page.
    std::vector<QWidget*> pages() const override;
    void PageShown(QWidget* page) override;
    // Zoom before pan (a zoom that changes sets its axis's pan to 0 first),
    // then the overlaps and the resolutions.
    void ShowChannel() override;

  private:
    using Slider = BoundSlider<ChannelValue>;
    template <typename Code>
    void ShowFamily(const CodeTable<Code, Slider>& sliders);

    Context& ctx_;
    VideoWall& wall_;
    VideoWallPage& page_;
    MaskPage* mask_;
    QComboBox* patternSel_;
    CodeTable<Axis, Slider> zooms_{};
    CodeTable<Axis, Slider> pans_{};
    CodeTable<Side, Slider> overLaps_{};
};

} // namespace zevir
