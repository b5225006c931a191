#include "core/Tool.h"

namespace zevir {

Tool::Tool(std::unique_ptr<HidBackend> backend)
    : backend_(std::move(backend))
    , dispatcher_(ctx_)
    , link_(ctx_, dispatcher_, *backend_)
    , cursor_(ctx_)
    , channelSetup_(ctx_, dispatcher_, cursor_)
    , meshUpload_(ctx_, dispatcher_)
    , warpEditor_(ctx_, cursor_, meshUpload_)
{
    link_.AddLinkDownHandler([this] { meshUpload_.Abort(); });
}

Tool::~Tool() = default;

void Tool::SetView(ToolView* view)
{
    ctx_.view = view;
}

}  // namespace zevir
