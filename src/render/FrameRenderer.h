// A channel's output picture at full size with overlays painted on it: what
// the command line writes and what the preview shows when not zoomed.
#pragma once

#include <QImage>

#include "render/ChannelFrame.h"
#include "render/InputPicture.h"
#include "render/Overlays.h"

namespace zevir {

// The warped picture of a drawable frame (a null image for one that is not).
QImage RenderFrame(const ChannelFrame& frame, InputPicture& input,
                   unsigned overlays = overlay::None);

} // namespace zevir
