#include "link/ReplyWatchdog.h"

namespace zevir {

ReplyWatchdog::ReplyWatchdog(std::function<void()> onSilence)
{
    timer_.setSingleShot(true);
    timer_.setInterval(DefaultSilenceMs);
    connect(&timer_, &QTimer::timeout, this, [fn = std::move(onSilence)] { fn(); });
}

}  // namespace zevir
