// The widget half of every slider on the two edge-blend pages, indexed by the
// same codes as the value rows in blend/BlendValues.h.
#pragma once

#include "blend/BlendValues.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "widgets/SliderControl.h"

namespace zevir::blend_controls {

// Both edge-blend pages place their slider rows alike.
inline constexpr int RowPitch = 38;
inline constexpr int BarWidth = 172;

using P1 = EdgeBlend1Page;
using P2 = EdgeBlend2Page;
using Page1Slider = SliderControl<EdgeBlend1Page>;
using Page2Slider = SliderControl<EdgeBlend2Page>;
constexpr LabelFormat Number = LabelFormat::Number;

inline constexpr CodeTable<Side, Page1Slider> Edges{{{
    {"TntLabel12", "Left", 21, "SBEdgeLeft", "STEdgeLeftVal", "0", &P1::TntLabel12,
     &P1::SBEdgeLeft, &P1::STEdgeLeftVal, Number, true},
    {"TntLabel13", "Right", 22, "SBEdgeRight", "STEdgeRightVal", "0", &P1::TntLabel13,
     &P1::SBEdgeRight, &P1::STEdgeRightVal, Number, true},
    {"TntLabel14", "Top", 23, "SBEdgeTop", "STEdgeTopVal", "0", &P1::TntLabel14, &P1::SBEdgeTop,
     &P1::STEdgeTopVal, Number, true},
    {"TntLabel15", "Bottom", 24, "SBEdgeBottom", "STEdgeBottomVal", "0", &P1::TntLabel15,
     &P1::SBEdgeBottom, &P1::STEdgeBottomVal, Number, true},
}}};

inline constexpr CodeTable<GammaLine, Page1Slider> Gamma{{{
    {"TntLabel9", "Transition", 26, "SCGammaTrans", "STGammaTransVal", "2.2", &P1::TntLabel9,
     &P1::SCGammaTrans, &P1::STGammaTransVal, LabelFormat::Tenths, false},
    {"TntLabel10", "Gain", 27, "SCGammaGain", "STGammaGainVal", "50", &P1::TntLabel10,
     &P1::SCGammaGain, &P1::STGammaGainVal, Number, false},
    {"TntLabel11", "Offset", 28, "SCBias", "STBiasVal", "2.2", &P1::TntLabel11, &P1::SCBias,
     &P1::STBiasVal, LabelFormat::Tenths, false},
}}};

inline constexpr CodeTable<BlendArea, CodeTable<Colour, Page1Slider>> Offsets{{{
    {{{
        {"TntLabel24", "Red", 46, "SBNonTransOffsetR", "STNonTransOffsetRVal", "0",
         &P1::TntLabel24, &P1::SBNonTransOffsetR, &P1::STNonTransOffsetRVal, Number, true},
        {"TntLabel23", "Green", 47, "SBNonTransOffsetG", "STNonTransOffsetGVal", "0",
         &P1::TntLabel23, &P1::SBNonTransOffsetG, &P1::STNonTransOffsetGVal, Number, true},
        {"TntLabel22", "Blue", 48, "SBNonTransOffsetB", "STNonTransOffsetBVal", "0",
         &P1::TntLabel22, &P1::SBNonTransOffsetB, &P1::STNonTransOffsetBVal, Number, true},
    }}},
    {{{
        {"TntLabel19", "Red", 42, "SBTransOffsetR", "STTransOffsetRVal", "0", &P1::TntLabel19,
         &P1::SBTransOffsetR, &P1::STTransOffsetRVal, Number, true},
        {"TntLabel20", "Green", 43, "SBTransOffsetG", "STTransOffsetGVal", "0", &P1::TntLabel20,
         &P1::SBTransOffsetG, &P1::STTransOffsetGVal, Number, true},
        {"TntLabel21", "Blue", 44, "SBTransOffsetB", "STTransOffsetBVal", "0", &P1::TntLabel21,
         &P1::SBTransOffsetB, &P1::STTransOffsetBVal, Number, true},
    }}},
}}};

inline constexpr CodeTable<Side, Page2Slider> Shifts{{{
    {"TntLabel1", "Leftt", 30, "SBEdgeLeftShift", "STEdgeLeftShiftVal", "0", &P2::TntLabel1,
     &P2::SBEdgeLeftShift, &P2::STEdgeLeftShiftVal, Number, true},
    {"TntLabel2", "Right", 31, "SBEdgeRightShift", "STEdgeRightShiftVal", "0", &P2::TntLabel2,
     &P2::SBEdgeRightShift, &P2::STEdgeRightShiftVal, Number, true},
    {"TntLabel7", "Top", 32, "SBEdgeTopShift", "STEdgeTopShiftVal", "0", &P2::TntLabel7,
     &P2::SBEdgeTopShift, &P2::STEdgeTopShiftVal, Number, true},
    {"TntLabel8", "Bottom", 33, "SBEdgeBottomShift", "STEdgeBottomShiftVal", "0", &P2::TntLabel8,
     &P2::SBEdgeBottomShift, &P2::STEdgeBottomShiftVal, Number, true},
}}};

inline constexpr CodeTable<Corner, Page2Slider> Corners{{{
    {"TntLabel25", "Top Left", 35, "SBCornerTL", "STCornerTLVal", "0", &P2::TntLabel25,
     &P2::SBCornerTL, &P2::STCornerTLVal, Number, true},
    {"TntLabel26", "Top Right", 36, "SBCornerTR", "STCornerTRVal", "0", &P2::TntLabel26,
     &P2::SBCornerTR, &P2::STCornerTRVal, Number, true},
    {"TntLabel27", "Bottom Left", 37, "SBCornerBL", "STCornerBLVal", "0", &P2::TntLabel27,
     &P2::SBCornerBL, &P2::STCornerBLVal, Number, true},
    {"TntLabel28", "Bottom Right", 38, "SBCornerBR", "STCornerBRVal", "0", &P2::TntLabel28,
     &P2::SBCornerBR, &P2::STCornerBRVal, Number, true},
}}};

inline constexpr CodeTable<Colour, Page2Slider> ColourGains{{{
    {"TntLabel29", "Red", 51, "SCColorGainR", "STColorGainRVal", "0", &P2::TntLabel29,
     &P2::SCColorGainR, &P2::STColorGainRVal, Number, true},
    {"TntLabel30", "Green", 52, "SCColorGainG", "STColorGainGVal", "0", &P2::TntLabel30,
     &P2::SCColorGainG, &P2::STColorGainGVal, Number, true},
    {"TntLabel31", "Blue", 53, "SCColorGainB", "STColorGainBVal", "0", &P2::TntLabel31,
     &P2::SCColorGainB, &P2::STColorGainBVal, Number, true},
}}};

inline constexpr CodeTable<Colour, Page2Slider> ColourOffsets{{{
    {"TntLabel34", "Red", 55, "SCColorOffsetR", "STColorOffsetRVal", "0", &P2::TntLabel34,
     &P2::SCColorOffsetR, &P2::STColorOffsetRVal, Number, true},
    {"TntLabel33", "Green", 56, "SCColorOffsetG", "STColorOffsetGVal", "0", &P2::TntLabel33,
     &P2::SCColorOffsetG, &P2::STColorOffsetGVal, Number, true},
    {"TntLabel32", "Blue", 57, "SCColorOffsetB", "STColorOffsetBVal", "0", &P2::TntLabel32,
     &P2::SCColorOffsetB, &P2::STColorOffsetBVal, Number, true},
}}};

} // namespace zevir::blend_controls
