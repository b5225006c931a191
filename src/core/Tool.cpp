#include "core/Tool.h"

namespace zevir {

Tool::Tool(std::unique_ptr<HidBackend> backend)
    : backend_(std::move(backend)), dispatcher_(ctx_), link_(ctx_, dispatcher_, *backend_)
{
}

Tool::~Tool() = default;

void Tool::SetView(ToolView* view)
{
    ctx_.view = view;
}

}  // namespace zevir
