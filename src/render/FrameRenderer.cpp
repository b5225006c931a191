#include "render/FrameRenderer.h"

#include <QPainter>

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
        PaintOverlays(painter, frame, overlays);
    }
    return out;
}

} // namespace zevir
