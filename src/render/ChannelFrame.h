// What the renderer needs of one channel: its state, the work grid and the
// mesh tables it outputs, or why there is nothing to draw.
#pragma once

#include <QSize>
#include <QString>

#include "model/ToolState.h"

namespace zevir {

// Larger outputs are not previewed: the picture alone would exceed 64 MB.
inline constexpr int MaxPreviewExtent = 4096;

struct ChannelFrame {
    int channel = 0;
    const ChannelState* state = nullptr;
    const Grid<PointF>* work = nullptr;
    const MeshTable* meshX = nullptr;
    const MeshTable* meshY = nullptr;
    // Why the channel cannot be drawn ("no output resolution known"); empty when it can.
    QString problem;

    bool drawable() const { return problem.isEmpty() && state && work && meshX && meshY; }
    QSize size() const { return state ? QSize(state->OutputWidth, state->OutputHeight) : QSize(); }
};

// Why a channel of this size cannot be drawn, or an empty text.
QString ResolutionProblem(const ChannelState& ch);

} // namespace zevir
