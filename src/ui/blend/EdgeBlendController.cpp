#include "ui/blend/EdgeBlendController.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "widgets/ScrollAction.h"
#include "blend/BlendGamma.h"
#include "blend/BlendZones.h"
#include "blend/ColourAdjust.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "tool/Tool.h"

namespace zevir {

namespace {

constexpr std::array<int, 4> SideCodes{blend_side::Left, blend_side::Right, blend_side::Top,
                                       blend_side::Bottom};
constexpr std::array<int, 4> CornerCodes{blend_corner::TopLeft, blend_corner::TopRight,
                                         blend_corner::BottomLeft, blend_corner::BottomRight};
constexpr std::array<int, 3> ColourCodes{colour::Red, colour::Green, colour::Blue};

// Index 0..3 of a side or corner code; -1 for anything else.
int CodeIndex(int code)
{
    for (std::size_t i = 0; i < SideCodes.size(); ++i)
        if (SideCodes[i] == code)
            return static_cast<int>(i);
    return -1;
}

void SetText(QLabel* label, const QString& text)
{
    if (label != nullptr)
        label->setText(text);
}

} // namespace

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
    edges_ = {{{page1.SBEdgeLeft, page1.STEdgeLeftVal},
               {page1.SBEdgeRight, page1.STEdgeRightVal},
               {page1.SBEdgeTop, page1.STEdgeTopVal},
               {page1.SBEdgeBottom, page1.STEdgeBottomVal}}};
    shifts_ = {{{page2.SBEdgeLeftShift, page2.STEdgeLeftShiftVal},
                {page2.SBEdgeRightShift, page2.STEdgeRightShiftVal},
                {page2.SBEdgeTopShift, page2.STEdgeTopShiftVal},
                {page2.SBEdgeBottomShift, page2.STEdgeBottomShiftVal}}};
    corners_ = {{{page2.SBCornerTL, page2.STCornerTLVal},
                 {page2.SBCornerTR, page2.STCornerTRVal},
                 {page2.SBCornerBL, page2.STCornerBLVal},
                 {page2.SBCornerBR, page2.STCornerBRVal}}};
    gammaTrans_ = {page1.SCGammaTrans, page1.STGammaTransVal};
    gammaGain_ = {page1.SCGammaGain, page1.STGammaGainVal};
    bias_ = {page1.SCBias, page1.STBiasVal};
    transOffsets_ = {{{page1.SBTransOffsetR, page1.STTransOffsetRVal},
                      {page1.SBTransOffsetG, page1.STTransOffsetGVal},
                      {page1.SBTransOffsetB, page1.STTransOffsetBVal}}};
    nonTransOffsets_ = {{{page1.SBNonTransOffsetR, page1.STNonTransOffsetRVal},
                         {page1.SBNonTransOffsetG, page1.STNonTransOffsetGVal},
                         {page1.SBNonTransOffsetB, page1.STNonTransOffsetBVal}}};
    colourGains_ = {{{page2.SCColorGainR, page2.STColorGainRVal},
                     {page2.SCColorGainG, page2.STColorGainGVal},
                     {page2.SCColorGainB, page2.STColorGainBVal}}};
    colourOffsets_ = {{{page2.SCColorOffsetR, page2.STColorOffsetRVal},
                       {page2.SCColorOffsetG, page2.STColorOffsetGVal},
                       {page2.SCColorOffsetB, page2.STColorOffsetBVal}}};
    BindRows();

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

QString EdgeBlendController::TenthsLabel(int tenths)
{
    if (tenths % 10 == 0)
        return QString::number(tenths / 10);
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const int magnitude = tenths < 0 ? -tenths : tenths;
    return sign + QString::number(magnitude / 10) + QLocale().decimalPoint() +
           QString::number(magnitude % 10);
}

void EdgeBlendController::BindRows()
{
    for (std::size_t i = 0; i < SideCodes.size(); ++i) {
        const int side = SideCodes[i];
        ScrollAction::Bind(
            edges_[i].slider, [this, side](int p) { SBEdgeChange(side, p); },
            [this, side](int) { SBEdgeScroll(side); });
        ScrollAction::Bind(
            shifts_[i].slider, [this, side](int p) { SBEdgeShiftChange(side, p); },
            [this, side](int) { SBEdgeShiftScroll(side); });
        const int corner = CornerCodes[i];
        ScrollAction::Bind(
            corners_[i].slider, [this, corner](int p) { SBCornerChange(corner, p); },
            [this, corner](int) { SBCornerScroll(corner); });
    }
    ScrollAction::Bind(
        gammaTrans_.slider, [this](int p) { SCGammaTransChange(p); },
        [this](int) { SCGammaTransScroll(); });
    ScrollAction::Bind(
        gammaGain_.slider, [this](int p) { SCGammaGainChange(p); },
        [this](int) { SCGammaGainScroll(); });
    ScrollAction::Bind(
        bias_.slider, [this](int p) { SCBiasChange(p); }, [this](int) { SCBiasScroll(); });
    for (const int c : ColourCodes) {
        const auto i = static_cast<std::size_t>(c);
        ScrollAction::Bind(
            transOffsets_[i].slider, [this, c](int p) { SBOffsetChange(1, c, p); },
            [this, c](int) { SBOffsetScroll(1, c); });
        ScrollAction::Bind(
            nonTransOffsets_[i].slider, [this, c](int p) { SBOffsetChange(0, c, p); },
            [this, c](int) { SBOffsetScroll(0, c); });
        ScrollAction::Bind(
            colourGains_[i].slider, [this, c](int p) { SCColorGainChange(c, p); },
            [this, c](int) { SCColorGainScroll(c); });
        ScrollAction::Bind(
            colourOffsets_[i].slider, [this, c](int p) { SCColorOffsetChange(c, p); },
            [this, c](int) { SCColorOffsetScroll(c); });
    }
}

void EdgeBlendController::SBEdgeChange(int side, int position)
{
    const int i = CodeIndex(side);
    if (i < 0)
        return;
    SetText(edges_[static_cast<std::size_t>(i)].label,
            QString::number(zones_.StoreEdge(side, position)));
}

void EdgeBlendController::SBEdgeScroll(int side)
{
    zones_.SetEdgeBlend(side, zones_.Edge(side));
}

void EdgeBlendController::SBEdgeShiftChange(int side, int position)
{
    const int i = CodeIndex(side);
    if (i < 0)
        return;
    SetText(shifts_[static_cast<std::size_t>(i)].label,
            QString::number(zones_.StoreShift(side, position)));
}

void EdgeBlendController::SBEdgeShiftScroll(int side)
{
    zones_.SetEdgeBlendShift(side, zones_.Shift(side));
}

void EdgeBlendController::SBCornerChange(int corner, int position)
{
    const int i = CodeIndex(corner);
    if (i < 0)
        return;
    SetText(corners_[static_cast<std::size_t>(i)].label,
            QString::number(zones_.StoreCorner(corner, position)));
}

void EdgeBlendController::SBCornerScroll(int corner)
{
    zones_.SetBiasEdge(corner, zones_.Corner(corner));
}

void EdgeBlendController::SCGammaTransChange(int position)
{
    SetText(gammaTrans_.label, TenthsLabel(position));
    gamma_.StoreGammaTrans(position);
}

void EdgeBlendController::SCGammaTransScroll()
{
    gamma_.SetEdgeBlendGamma(BlendGamma::Gamma::Transition, ctx_.state.current().GammaTrans);
}

void EdgeBlendController::SCGammaGainChange(int position)
{
    SetText(gammaGain_.label, QString::number(position));
    gamma_.StoreGammaGain(position);
}

void EdgeBlendController::SCGammaGainScroll()
{
    gamma_.SetEdgeBlendGamma(BlendGamma::Gamma::Gain, ctx_.state.current().GammaGain);
}

void EdgeBlendController::SCBiasChange(int position)
{
    SetText(bias_.label, TenthsLabel(position));
    gamma_.StoreBias(position);
}

void EdgeBlendController::SCBiasScroll()
{
    gamma_.SetEdgeBlendBias(ctx_.state.current().Bias);
}

void EdgeBlendController::SBOffsetChange(int area, int c, int position)
{
    if (c < colour::Red || c > colour::Blue)
        return;
    const auto& rows = area != 0 ? transOffsets_ : nonTransOffsets_;
    SetText(rows[static_cast<std::size_t>(c)].label,
            QString::number(gamma_.StoreOffset(area, c, position)));
}

void EdgeBlendController::SBOffsetScroll(int area, int c)
{
    gamma_.SetEdgeBlendOffset(area, c, gamma_.Offset(area, c));
}

void EdgeBlendController::SCColorGainChange(int c, int position)
{
    if (c < colour::Red || c > colour::Blue)
        return;
    SetText(colourGains_[static_cast<std::size_t>(c)].label,
            QString::number(colour_.StoreGain(c, position)));
}

void EdgeBlendController::SCColorGainScroll(int c)
{
    colour_.SetColorGain(c, colour_.Gain(c));
}

void EdgeBlendController::SCColorOffsetChange(int c, int position)
{
    if (c < colour::Red || c > colour::Blue)
        return;
    SetText(colourOffsets_[static_cast<std::size_t>(c)].label,
            QString::number(colour_.StoreOffset(c, position)));
}

void EdgeBlendController::SCColorOffsetScroll(int c)
{
    colour_.SetColorBias(c, colour_.Offset(c));
}

void EdgeBlendController::ShowValue(const Row& row, int value, const QString& text)
{
    if (row.slider != nullptr)
        row.slider->setValue(value);
    SetText(row.label, text);
}

void EdgeBlendController::BtnEdgeResetClick()
{
    zones_.ResetEdges();
    // Position 0 lands on the slider's minimum, the "off" position.
    for (std::size_t i = 0; i < SideCodes.size(); ++i)
        ShowValue(edges_[i], 0, QString::number(zones_.Edge(SideCodes[i])));
}

void EdgeBlendController::BtnShiftRstClick()
{
    zones_.ResetShifts();
    for (std::size_t i = 0; i < SideCodes.size(); ++i) {
        const int v = zones_.Shift(SideCodes[i]);
        ShowValue(shifts_[i], v, QString::number(v));
    }
}

void EdgeBlendController::BtnCornerRstClick()
{
    zones_.ResetCorners();
    for (std::size_t i = 0; i < CornerCodes.size(); ++i) {
        const int v = zones_.Corner(CornerCodes[i]);
        ShowValue(corners_[i], v, QString::number(v));
    }
}

void EdgeBlendController::BtnGmaResetClick()
{
    gamma_.ResetGamma();
    const ChannelState& ch = ctx_.state.current();
    ShowValue(gammaTrans_, ch.GammaTrans, TenthsLabel(ch.GammaTrans));
    ShowValue(gammaGain_, ch.GammaGain, QString::number(ch.GammaGain));
    ShowValue(bias_, ch.Bias, TenthsLabel(ch.Bias));
}

void EdgeBlendController::BtnOffetNtRstClick()
{
    gamma_.ResetNonTransOffsets();
    for (const int c : ColourCodes) {
        const int v = gamma_.Offset(0, c);
        ShowValue(nonTransOffsets_[static_cast<std::size_t>(c)], v, QString::number(v));
    }
}

void EdgeBlendController::BtnOffsetTRstClick()
{
    gamma_.ResetTransOffsets();
    for (const int c : ColourCodes) {
        const int v = gamma_.Offset(1, c);
        ShowValue(transOffsets_[static_cast<std::size_t>(c)], v, QString::number(v));
    }
}

void EdgeBlendController::BtnColorGainRstClick()
{
    colour_.ResetGains();
    for (const int c : ColourCodes) {
        const int v = colour_.Gain(c);
        ShowValue(colourGains_[static_cast<std::size_t>(c)], v, QString::number(v));
    }
}

void EdgeBlendController::BtnColorOffsetRstClick()
{
    colour_.ResetOffsets();
    for (const int c : ColourCodes) {
        const int v = colour_.Offset(c);
        ShowValue(colourOffsets_[static_cast<std::size_t>(c)], v, QString::number(v));
    }
}

void EdgeBlendController::ShowChannel()
{
    // The handlers that run here store into the same channel, so each step
    // reads the field afresh; the value texts show the stored field even
    // where a slider clamped it.
    const auto ch = [this]() -> const ChannelState& { return ctx_.state.current(); };
    const auto show = [](QAbstractSlider* slider, QLabel* label, int field) {
        slider->setValue(field);
        label->setText(QString::number(field));
    };
    EdgeBlend1Page& b1 = page1_;
    EdgeBlend2Page& b2 = page2_;
    b1.CBMarker->setChecked(ch().Marker != 0);

    show(b1.SBEdgeLeft, b1.STEdgeLeftVal, ch().EdgeLeft);
    show(b1.SBEdgeRight, b1.STEdgeRightVal, ch().EdgeRight);
    show(b1.SBEdgeTop, b1.STEdgeTopVal, ch().EdgeTop);
    show(b1.SBEdgeBottom, b1.STEdgeBottomVal, ch().EdgeBottom);

    show(b2.SBEdgeLeftShift, b2.STEdgeLeftShiftVal, ch().EdgeLeftShift);
    show(b2.SBEdgeRightShift, b2.STEdgeRightShiftVal, ch().EdgeRightShift);
    show(b2.SBEdgeTopShift, b2.STEdgeTopShiftVal, ch().EdgeTopShift);
    show(b2.SBEdgeBottomShift, b2.STEdgeBottomShiftVal, ch().EdgeBottomShift);

    b1.SCGammaTrans->setValue(ch().GammaTrans);
    b1.STGammaTransVal->setText(TenthsLabel(b1.SCGammaTrans->value()));
    b1.SCGammaGain->setValue(ch().GammaGain);
    b1.STGammaGainVal->setText(QString::number(b1.SCGammaGain->value()));
    b1.SCBias->setValue(ch().Bias);
    b1.STBiasVal->setText(TenthsLabel(b1.SCBias->value()));

    show(b2.SBCornerTL, b2.STCornerTLVal, ch().CornerTL);
    show(b2.SBCornerTR, b2.STCornerTRVal, ch().CornerTR);
    show(b2.SBCornerBL, b2.STCornerBLVal, ch().CornerBL);
    show(b2.SBCornerBR, b2.STCornerBRVal, ch().CornerBR);

    show(b1.SBTransOffsetR, b1.STTransOffsetRVal, ch().TransOffsetR);
    show(b1.SBTransOffsetG, b1.STTransOffsetGVal, ch().TransOffsetG);
    show(b1.SBTransOffsetB, b1.STTransOffsetBVal, ch().TransOffsetB);
    show(b1.SBNonTransOffsetR, b1.STNonTransOffsetRVal, ch().NonTransOffsetR);
    show(b1.SBNonTransOffsetG, b1.STNonTransOffsetGVal, ch().NonTransOffsetG);
    show(b1.SBNonTransOffsetB, b1.STNonTransOffsetBVal, ch().NonTransOffsetB);

    show(b2.SCColorGainR, b2.STColorGainRVal, ch().ColorGainR);
    show(b2.SCColorGainG, b2.STColorGainGVal, ch().ColorGainG);
    show(b2.SCColorGainB, b2.STColorGainBVal, ch().ColorGainB);
    show(b2.SCColorOffsetR, b2.STColorOffsetRVal, ch().ColorOffsetR);
    show(b2.SCColorOffsetG, b2.STColorOffsetGVal, ch().ColorOffsetG);
    show(b2.SCColorOffsetB, b2.STColorOffsetBVal, ch().ColorOffsetB);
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
