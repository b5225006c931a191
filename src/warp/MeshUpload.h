// Sends the current channel's mesh tables to the box through the operation
// runner: an upload asked for while another runs waits behind it, and a newer
// one for the same channel replaces one that has not started.
#pragma once

#include <functional>

#include "link/Context.h"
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
    // Runs whenever the box has nothing left to wait for (a drag held back
    // while it was busy goes out then).
    void SetCommittedHook(std::function<void()> hook) { runner_.AddIdleHandler(std::move(hook)); }

private:
    Context& ctx_;
    OperationRunner& runner_;
};

}  // namespace zevir
