// The keystone of the mesh computation maps a grid point of the control grid
// to where it shows in the output; this finds the control grid position that
// shows at a given output position, so a point can be dragged to the pointer.
#pragma once

#include <optional>

#include "model/ChannelState.h"

namespace zevir {

struct PointD {
    double x = 0.0;
    double y = 0.0;
};

// Nothing when the corners leave no inverse (a degenerate keystone) or the
// output has no resolution.
std::optional<PointD> InverseKeystone(const ChannelState& ch, double x, double y);

} // namespace zevir
