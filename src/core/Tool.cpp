#include "core/Tool.h"

#include "core/ChannelDefaults.h"

namespace zevir {

Tool::Tool(std::unique_ptr<HidBackend> backend)
    : backend_(std::move(backend))
    , dispatcher_(ctx_)
    , link_(ctx_, dispatcher_, *backend_)
    , cursor_(ctx_)
    , channelSetup_(ctx_, dispatcher_, cursor_)
    , meshUpload_(ctx_, dispatcher_)
    , warpEditor_(ctx_, cursor_, meshUpload_)
    , saveToBox_(
          ctx_, dispatcher_, profiles_, [this] { uniformity_.SendUniGainTable(); },
          [this] { uniformity_.SendUniBiasTable(); })
{
    // Every channel starts from its defaults, with or without a window.
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(ctx_.state, ch);
    link_.AddLinkDownHandler([this] {
        meshUpload_.Abort();
        saveToBox_.Abort();
    });
}

Tool::~Tool() = default;

void Tool::SetView(ToolView* view)
{
    ctx_.view = view;
}

}  // namespace zevir
