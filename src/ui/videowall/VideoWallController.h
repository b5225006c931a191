// The handlers of the Video Wall page (zoom, pan, overlap) and of the hidden
// Mask page's two sliders. Sliders store and show on every change and send
// once at the end of the operator's action.
#pragma once

#include <QObject>

#include <array>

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

    void SBHZoomChange(int position);
    void SBVZoomChange(int position);
    void SBHPanChange(int position);
    void SBVPanChange(int position);
    void SBHZoomScroll(int position);
    void SBVZoomScroll(int position);
    void SBHPanScroll(int position);
    void SBVPanScroll(int position);
    // side 0..3: left, right, top, bottom.
    void SBOverLapChange(int side, int position);
    void SBOverLapScroll(int side, int position);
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
    void ZoomChange(int axis, int position);
    void PanChange(int axis, int position);

    Context& ctx_;
    VideoWall& wall_;
    VideoWallPage& page_;
    MaskPage* mask_;
    QComboBox* patternSel_;
};

} // namespace zevir
