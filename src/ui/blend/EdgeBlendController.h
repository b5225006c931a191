// The handlers of the two edge-blend pages: blend zones, gamma, black-level
// offsets and colour. Each slider stores and shows on every change and sends
// once at the end of the operator's action; values set from code send nothing.
#pragma once

#include <QObject>
#include <QString>

#include <array>

#include "widgets/PageController.h"

class QAbstractSlider;
class QComboBox;
class QLabel;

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
    static QString TenthsLabel(int tenths);

    // Slider handlers by family; side and corner codes as BlendZones takes them.
    void SBEdgeChange(int side, int position);
    void SBEdgeScroll(int side);
    void SBEdgeShiftChange(int side, int position);
    void SBEdgeShiftScroll(int side);
    void SBCornerChange(int corner, int position);
    void SBCornerScroll(int corner);
    void SCGammaTransChange(int position);
    void SCGammaTransScroll();
    void SCGammaGainChange(int position);
    void SCGammaGainScroll();
    void SCBiasChange(int position);
    void SCBiasScroll();
    // area: transition when not 0.
    void SBOffsetChange(int area, int colour, int position);
    void SBOffsetScroll(int area, int colour);
    void SCColorGainChange(int colour, int position);
    void SCColorGainScroll(int colour);
    void SCColorOffsetChange(int colour, int position);
    void SCColorOffsetScroll(int colour);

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
    struct Row {
        QAbstractSlider* slider = nullptr;
        QLabel* label = nullptr;
    };

    void BindRows();
    void ShowPattern();
    // Puts a stored value on a slider (its change handler runs when the
    // position moves) and the stored value's text on the label.
    static void ShowValue(const Row& row, int value, const QString& text);

    Context& ctx_;
    BlendZones& zones_;
    BlendGamma& gamma_;
    ColourAdjust& colour_;
    EdgeBlend1Page& page1_;
    EdgeBlend2Page& page2_;
    QComboBox* patternSel_;

    std::array<Row, 4> edges_{};
    std::array<Row, 4> shifts_{};
    std::array<Row, 4> corners_{};
    Row gammaTrans_, gammaGain_, bias_;
    std::array<Row, 3> transOffsets_{};
    std::array<Row, 3> nonTransOffsets_{};
    std::array<Row, 3> colourGains_{};
    std::array<Row, 3> colourOffsets_{};
};

} // namespace zevir
