#include "ui/blend/EdgeBlendController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "widgets/ScrollAction.h"
#include "blend/BlendGamma.h"
#include "blend/BlendZones.h"
#include "blend/ColourAdjust.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "ui/blend/EdgeBlendControls.h"
#include "tool/Tool.h"

namespace zevir {

EdgeBlendController::EdgeBlendController(Tool& tool, EdgeBlend1Page& page1, EdgeBlend2Page& page2,
                                         QComboBox* patternSel, QObject* parent)
    : QObject(parent)
    , ctx_(tool.context())
    , zones_(tool.blendZones())
    , gamma_(tool.blendGamma())
    , colour_(tool.colourAdjust())
    , page1_(page1)
    , page2_(page2)
    , patternSel_(patternSel)
{
    namespace controls = blend_controls;
    namespace values = blend_values;
    edges_ = Collect(page1, controls::Edges, values::Edges);
    shifts_ = Collect(page2, controls::Shifts, values::Shifts);
    corners_ = Collect(page2, controls::Corners, values::Corners);
    gammaLines_ = Collect(page1, controls::Gamma, values::Gamma);
    for (const BlendArea area : AllCodes<BlendArea>())
        offsets_.values[Index(area)] =
            Collect(page1, controls::Offsets[area], values::Offsets[area]);
    colourGains_ = Collect(page2, controls::ColourGains, values::ColourGains);
    colourOffsets_ = Collect(page2, controls::ColourOffsets, values::ColourOffsets);
    BindSliders();

    connect(page1.BtnEdgeReset, &QPushButton::clicked, this,
            &EdgeBlendController::BtnEdgeResetClick);
    connect(page1.BtnGmaReset, &QPushButton::clicked, this, &EdgeBlendController::BtnGmaResetClick);
    connect(page1.BtnOffetNtRst, &QPushButton::clicked, this,
            &EdgeBlendController::BtnOffetNtRstClick);
    connect(page1.BtnOffsetTRst, &QPushButton::clicked, this,
            &EdgeBlendController::BtnOffsetTRstClick);
    connect(page2.BtnShiftRst, &QPushButton::clicked, this, &EdgeBlendController::BtnShiftRstClick);
    connect(page2.BtnCornerRst, &QPushButton::clicked, this,
            &EdgeBlendController::BtnCornerRstClick);
    connect(page2.BtnColorGainRst, &QPushButton::clicked, this,
            &EdgeBlendController::BtnColorGainRstClick);
    connect(page2.BtnColorOffsetRst, &QPushButton::clicked, this,
            &EdgeBlendController::BtnColorOffsetRstClick);
    // toggled: the hidden box changes only from code, and that must run the handler.
    connect(page1.CBMarker, &QCheckBox::toggled, this, &EdgeBlendController::CBMarkerClick);

}

template <typename Code, typename Page>
EdgeBlendController::Sliders<Code>
EdgeBlendController::Collect(Page& page, const CodeTable<Code, SliderControl<Page>>& controls,
                             const CodeTable<Code, ChannelValue>& values)
{
    Sliders<Code> sliders{};
    for (const Code code : AllCodes<Code>())
        sliders.values[Index(code)] = BindSlider(page, controls[code], values[code]);
    return sliders;
}

template <typename Code>
void EdgeBlendController::Connect(const Sliders<Code>& sliders,
                                  void (EdgeBlendController::*change)(Code, int),
                                  void (EdgeBlendController::*scroll)(Code))
{
    for (const Code code : AllCodes<Code>())
        ScrollAction::Bind(
            sliders[code].bar, [this, change, code](int p) { (this->*change)(code, p); },
            [this, scroll, code](int) { (this->*scroll)(code); });
}

void EdgeBlendController::BindSliders()
{
    Connect(edges_, &EdgeBlendController::SBEdgeChange, &EdgeBlendController::SBEdgeScroll);
    Connect(shifts_, &EdgeBlendController::SBEdgeShiftChange,
            &EdgeBlendController::SBEdgeShiftScroll);
    Connect(corners_, &EdgeBlendController::SBCornerChange, &EdgeBlendController::SBCornerScroll);
    Connect(gammaLines_, &EdgeBlendController::SCGammaChange, &EdgeBlendController::SCGammaScroll);
    for (const BlendArea area : AllCodes<BlendArea>())
        for (const Colour c : AllCodes<Colour>())
            ScrollAction::Bind(
                offsets_[area][c].bar, [this, area, c](int p) { SBOffsetChange(area, c, p); },
                [this, area, c](int) { SBOffsetScroll(area, c); });
    Connect(colourGains_, &EdgeBlendController::SCColorGainChange,
            &EdgeBlendController::SCColorGainScroll);
    Connect(colourOffsets_, &EdgeBlendController::SCColorOffsetChange,
            &EdgeBlendController::SCColorOffsetScroll);
}

void EdgeBlendController::SBEdgeChange(Side side, int position)
{
    edges_[side].show(zones_.StoreEdge(side, position));
}

void EdgeBlendController::SBEdgeScroll(Side side)
{
    zones_.SetEdgeBlend(side, zones_.Edge(side));
}

void EdgeBlendController::SBEdgeShiftChange(Side side, int position)
{
    shifts_[side].show(zones_.StoreShift(side, position));
}

void EdgeBlendController::SBEdgeShiftScroll(Side side)
{
    zones_.SetEdgeBlendShift(side, zones_.Shift(side));
}

void EdgeBlendController::SBCornerChange(Corner corner, int position)
{
    corners_[corner].show(zones_.StoreCorner(corner, position));
}

void EdgeBlendController::SBCornerScroll(Corner corner)
{
    zones_.SetBiasEdge(corner, zones_.Corner(corner));
}

void EdgeBlendController::SCGammaChange(GammaLine line, int position)
{
    gammaLines_[line].show(position);
    gamma_.StoreGamma(line, position);
}

void EdgeBlendController::SCGammaScroll(GammaLine line)
{
    gamma_.SetEdgeBlendGamma(line, gamma_.GammaValue(line));
}

void EdgeBlendController::SBOffsetChange(BlendArea area, Colour c, int position)
{
    offsets_[area][c].show(gamma_.StoreOffset(area, c, position));
}

void EdgeBlendController::SBOffsetScroll(BlendArea area, Colour c)
{
    gamma_.SetEdgeBlendOffset(area, c, gamma_.Offset(area, c));
}

void EdgeBlendController::SCColorGainChange(Colour c, int position)
{
    colourGains_[c].show(colour_.StoreGain(c, position));
}

void EdgeBlendController::SCColorGainScroll(Colour c)
{
    colour_.SetColorGain(c, colour_.Gain(c));
}

void EdgeBlendController::SCColorOffsetChange(Colour c, int position)
{
    colourOffsets_[c].show(colour_.StoreOffset(c, position));
}

void EdgeBlendController::SCColorOffsetScroll(Colour c)
{
    colour_.SetColorBias(c, colour_.Offset(c));
}

template <typename Code>
void EdgeBlendController::ShowFamily(const Sliders<Code>& sliders)
{
    for (const Code code : AllCodes<Code>()) {
        const Slider& s = sliders[code];
        // Read afresh: the handler a move runs stores into the same channel.
        const int field = s.row->in(ctx_.state.current());
        s.bar->setValue(field);
        s.show(s.showsField ? field : s.bar->value());
    }
}

void EdgeBlendController::ShowChannel()
{
    page1_.CBMarker->setChecked(ctx_.state.current().Marker != 0);
    ShowFamily(edges_);
    ShowFamily(shifts_);
    ShowFamily(gammaLines_);
    ShowFamily(corners_);
    ShowFamily(offsets_[BlendArea::Transition]);
    ShowFamily(offsets_[BlendArea::NonTransition]);
    ShowFamily(colourGains_);
    ShowFamily(colourOffsets_);
}

// Each reset shows the values it left; position 0 of an edge slider lands on
// its minimum, the "off" position.
void EdgeBlendController::BtnEdgeResetClick()
{
    zones_.ResetEdges();
    ShowFamily(edges_);
}

void EdgeBlendController::BtnShiftRstClick()
{
    zones_.ResetShifts();
    ShowFamily(shifts_);
}

void EdgeBlendController::BtnCornerRstClick()
{
    zones_.ResetCorners();
    ShowFamily(corners_);
}

void EdgeBlendController::BtnGmaResetClick()
{
    gamma_.ResetGamma();
    ShowFamily(gammaLines_);
}

void EdgeBlendController::BtnOffetNtRstClick()
{
    gamma_.ResetNonTransOffsets();
    ShowFamily(offsets_[BlendArea::NonTransition]);
}

void EdgeBlendController::BtnOffsetTRstClick()
{
    gamma_.ResetTransOffsets();
    ShowFamily(offsets_[BlendArea::Transition]);
}

void EdgeBlendController::BtnColorGainRstClick()
{
    colour_.ResetGains();
    ShowFamily(colourGains_);
}

void EdgeBlendController::BtnColorOffsetRstClick()
{
    colour_.ResetOffsets();
    ShowFamily(colourOffsets_);
}

void EdgeBlendController::CBMarkerClick(bool checked)
{
    zones_.SetMarkerFlag(checked);
}

void EdgeBlendController::ShowPattern()
{
    if (patternSel_ == nullptr)
        return;
    const int index = ctx_.state.current().PatternIndex;
    if (index < 0 || index >= patternSel_->count())
        return;
    // Showing the stored pattern is not a pick: the selector's handler must not run.
    const QSignalBlocker blocker(patternSel_);
    patternSel_->setCurrentIndex(index);
}

void EdgeBlendController::TabEdgeBlend1Show()
{
    ShowPattern();
    zones_.EdgeBlendTabShown();
}

void EdgeBlendController::TabEdgeBlend2Show()
{
    ShowPattern();
    zones_.EdgeBlendTabShown();
}

std::vector<QWidget*> EdgeBlendController::pages() const
{
    return {&page1_, &page2_};
}

void EdgeBlendController::PageShown(QWidget* page)
{
    if (page == &page1_)
        TabEdgeBlend1Show();
    else if (page == &page2_)
        TabEdgeBlend2Show();
}

} // namespace zevir
