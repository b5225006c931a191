// The handlers of the two edge-blend pages: blend zones, gamma, black-level
// offsets and colour. Each slider stores and shows on every change and sends
// once at the end of the operator's action; values set from code send nothing.
#pragma once

#include <QObject>
#include <QString>

#include "blend/BlendValues.h"
#include "widgets/SliderControl.h"

#include "widgets/PageController.h"

class QComboBox;

namespace zevir {

class BlendGamma;
class BlendZones;
class ColourAdjust;
class EdgeBlend1Page;
class EdgeBlend2Page;
class Tool;
struct Context;

class EdgeBlendController : public QObject, public PageController {
    Q_OBJECT
  public:
    // patternSel: the Warp Adjust page's pattern selector, which the show
    // handlers set to the channel's pattern (may be null).
    EdgeBlendController(Tool& tool, EdgeBlend1Page& page1, EdgeBlend2Page& page2,
                        QComboBox* patternSel, QObject* parent = nullptr);

    // Tenths as the window shows them: the user's decimal separator and no
    // trailing zero ("2.2" or "2,2", "3" for 30).
    static QString TenthsLabel(int tenths) { return zevir::TenthsLabel(tenths); }

    // Slider handlers by family: the change stores and shows, the scroll sends.
    void SBEdgeChange(Side side, int position);
    void SBEdgeScroll(Side side);
    void SBEdgeShiftChange(Side side, int position);
    void SBEdgeShiftScroll(Side side);
    void SBCornerChange(Corner corner, int position);
    void SBCornerScroll(Corner corner);
    void SCGammaChange(GammaLine line, int position);
    void SCGammaScroll(GammaLine line);
    void SBOffsetChange(BlendArea area, Colour colour, int position);
    void SBOffsetScroll(BlendArea area, Colour colour);
    void SCColorGainChange(Colour colour, int position);
    void SCColorGainScroll(Colour colour);
    void SCColorOffsetChange(Colour colour, int position);
    void SCColorOffsetScroll(Colour colour);

    void BtnEdgeResetClick();
    void BtnShiftRstClick();
    void BtnCornerRstClick();
    void BtnGmaResetClick();
    void BtnOffetNtRstClick();
    void BtnOffsetTRstClick();
    void BtnColorGainRstClick();
    void BtnColorOffsetRstClick();
    void CBMarkerClick(bool checked);

    void TabEdgeBlend1Show();
    void TabEdgeBlend2Show();

    // PageController
    std::vector<QWidget*> pages() const override;
    void PageShown(QWidget* page) override;
    // Marker, edges, shifts, gamma, corners, offsets, colour: in this order.
    void ShowChannel() override;

  private:
    using Slider = BoundSlider<ChannelValue>;
    template <typename Code>
    using Sliders = CodeTable<Code, Slider>;

    template <typename Code, typename Page>
    static Sliders<Code> Collect(Page& page, const CodeTable<Code, SliderControl<Page>>& controls,
                                 const CodeTable<Code, ChannelValue>& values);
    template <typename Code>
    void Connect(const Sliders<Code>& sliders, void (EdgeBlendController::*change)(Code, int),
                 void (EdgeBlendController::*scroll)(Code));
    void BindSliders();
    void ShowPattern();
    // Puts each slider of a family at its stored field (its change handler
    // runs when the position moves) and sets its text.
    template <typename Code>
    void ShowFamily(const Sliders<Code>& sliders);

    Context& ctx_;
    BlendZones& zones_;
    BlendGamma& gamma_;
    ColourAdjust& colour_;
    EdgeBlend1Page& page1_;
    EdgeBlend2Page& page2_;
    QComboBox* patternSel_;

    Sliders<Side> edges_{};
    Sliders<Side> shifts_{};
    Sliders<Corner> corners_{};
    Sliders<GammaLine> gammaLines_{};
    CodeTable<BlendArea, Sliders<Colour>> offsets_{};
    Sliders<Colour> colourGains_{};
    Sliders<Colour> colourOffsets_{};
};

} // namespace zevir
