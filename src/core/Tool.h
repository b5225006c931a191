// The core of the tool without its window: the shared state, the device link,
// the reply dispatcher and every subsystem's operations. The window owns one
// Tool and shows what it says through the ToolView it attaches.
#pragma once

#include <memory>

#include "core/Context.h"
#include "link/ChannelSetup.h"
#include "link/DeviceLink.h"
#include "link/HidDevice.h"
#include "link/ReplyDispatcher.h"
#include "warp/BoxCursor.h"
#include "warp/MeshUpload.h"
#include "warp/WarpEditor.h"

namespace zevir {

class Tool {
public:
    explicit Tool(std::unique_ptr<HidBackend> backend);
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    void SetView(ToolView* view);

    Context& context() { return ctx_; }
    ToolState& state() { return ctx_.state; }
    ReplyDispatcher& dispatcher() { return dispatcher_; }
    DeviceLink& link() { return link_; }
    HidBackend& backend() { return *backend_; }
    BoxCursor& cursor() { return cursor_; }
    ChannelSetup& channelSetup() { return channelSetup_; }
    MeshUpload& meshUpload() { return meshUpload_; }
    WarpEditor& warpEditor() { return warpEditor_; }

private:
    std::unique_ptr<HidBackend> backend_;
    Context ctx_;
    ReplyDispatcher dispatcher_;
    DeviceLink link_;
    BoxCursor cursor_;
    ChannelSetup channelSetup_;
    MeshUpload meshUpload_;
    WarpEditor warpEditor_;
};

}  // namespace zevir
