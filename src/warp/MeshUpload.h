// Sends the current channel's mesh tables to the box through the operation
// runner: an upload asked for while another runs waits behind it, and a newer
// one for the same channel replaces one that has not started.
#pragma once

#include "core/Context.h"
#include "link/OperationRunner.h"

namespace zevir {

class MeshUpload {
public:
    MeshUpload(Context& context, OperationRunner& runner) : ctx_(context), runner_(runner) {}

    // Uploads MeshX and MeshY as they are now for CurrentChannel; nothing
    // while the link is down.
    void SendTable();

    // A mesh upload runs or waits.
    bool running() const;

private:
    Context& ctx_;
    OperationRunner& runner_;
};

}  // namespace zevir
