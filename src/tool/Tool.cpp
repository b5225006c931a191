#include "tool/Tool.h"

#include "model/ChannelDefaults.h"

namespace zevir {

Tool::Tool(std::unique_ptr<HidBackend> backend)
    : backend_(std::move(backend))
    , dispatcher_(ctx_)
    , runner_(ctx_, dispatcher_)
    , link_(ctx_, dispatcher_, *backend_)
    , cursor_(ctx_)
    , channelSetup_(ctx_, dispatcher_, cursor_)
    , meshUpload_(ctx_, runner_)
    , warpEditor_(ctx_, cursor_, meshUpload_)
    , saveToBox_(ctx_, runner_, profiles_)
{
    ctx_.runner = &runner_;
    // Every channel starts from its defaults, with or without a window.
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(ctx_.state, ch);
    link_.AddLinkDownHandler([this] { runner_.LinkDown(); });
}

Tool::~Tool() = default;

void Tool::SetView(ToolView* view)
{
    ctx_.view = view;
}

}  // namespace zevir
