// The widget half of every slider on the Video Wall page, indexed by the same
// codes as the value rows in videowall/WallValues.h.
#pragma once

#include "ui/videowall/VideoWallPage.h"
#include "videowall/WallValues.h"
#include "widgets/SliderControl.h"

namespace zevir::wall_controls {

using P = VideoWallPage;
using WallSlider = SliderControl<VideoWallPage>;

// Rows are found by position, so they must keep the order of the Axis codes. The controller pairs
// each with the value row of the same code; swapped rows would make the horizontal bar change the
// vertical zoom.
inline constexpr CodeTable<Axis, WallSlider> Zooms{{{
    {"TntLabel38", "Horizontal Zoom", 67, "SBHZoom", "STHZoomVal", "1", &P::TntLabel38,
     &P::SBHZoom, &P::STHZoomVal, LabelFormat::Step, false},
    {"TntLabel39", "Vertical Zoom", 68, "SBVZoom", "STVZoomVal", "1", &P::TntLabel39, &P::SBVZoom,
     &P::STVZoomVal, LabelFormat::Step, false},
}}};

// The same Axis order as Zooms is needed here, because a zoom change looks up the pan to reset by
// its own axis code.
inline constexpr CodeTable<Axis, WallSlider> Pans{{{
    {"TntLabel40", "Horizontal Pan", 70, "SBHPan", "STHPanVal", "1", &P::TntLabel40, &P::SBHPan,
     &P::STHPanVal, LabelFormat::Step, false},
    {"TntLabel41", "Vertical Pan", 71, "SBVPan", "STVPanVal", "1", &P::TntLabel41, &P::SBVPan,
     &P::STVPanVal, LabelFormat::Step, false},
}}};

// One row for each Side code, in that order. The entries with &P:: are pointers to members, so the
// table holds no widgets itself and is applied to the page handed to BindSlider.
inline constexpr CodeTable<Side, WallSlider> OverLaps{{{
    {"TntLabel18", "Left Edge", 74, "SBOverLapLeft", "STOverLapLeftVal", "0", &P::TntLabel18,
     &P::SBOverLapLeft, &P::STOverLapLeftVal, LabelFormat::Number, false},
    {"TntLabel35", "Right Edge", 75, "SBOverLapRight", "STOverLapRightVal", "0", &P::TntLabel35,
     &P::SBOverLapRight, &P::STOverLapRightVal, LabelFormat::Number, false},
    {"TntLabel36", "Top Edge", 76, "SBOverLapTop", "STOverLapTopVal", "0", &P::TntLabel36,
     &P::SBOverLapTop, &P::STOverLapTopVal, LabelFormat::Number, false},
    {"TntLabel37", "Bottom Edge", 77, "SBOverLapBottom", "STOverLapBottomVal", "0", &P::TntLabel37,
     &P::SBOverLapBottom, &P::STOverLapBottomVal, LabelFormat::Number, false},
}}};

} // namespace zevir::wall_controls
