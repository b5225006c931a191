#include "render/FrameRenderer.h"

#include <QPainter>

#include <algorithm>

#include "render/MeshRenderer.h"

namespace zevir {

QImage RenderFrame(const ChannelFrame& frame, InputPicture& input, unsigned overlays)
{
    if (!frame.drawable())
        return {};
    const QImage& picture = input.At(frame.size());
    if (picture.isNull())
        return {};
    QImage out = RenderWarpedPicture(*frame.meshX, *frame.meshY, picture);
    if (overlays != overlay::None && !out.isNull()) {
        QPainter painter(&out);
        // Marks sized for a screen of about 1000 pixels stay readable on a full-size picture.
        PaintOverlays(painter, frame, overlays, QTransform(),
                      std::max(1.0, std::max(out.width(), out.height()) / 1000.0));
    }
    return out;
}

} // namespace zevir
