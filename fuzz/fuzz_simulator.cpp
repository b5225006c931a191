// The box simulator on arbitrary frames of any length: every write is taken
// or refused, every reply read back fits the reader's buffer, and the reply
// queue stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "protocol/Protocol.h"
#include "sim/BoxSimulator.h"

using namespace zevir;

namespace {

// Longer than a frame, so that refused over-long writes are covered too.
constexpr std::size_t MaxFrame = proto::ReportSize + 64;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

// Input: two configuration bytes (input and output report lengths), then
// frames of [length lo][length hi][bytes], the length taken modulo MaxFrame + 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    BoxConfig config;
    // 0 keeps the whole frame; other values give short reports.
    config.inputReportLength = data[0] == 0 ? proto::ReportSize : data[0];
    config.outputReportLength = data[1] == 0 ? proto::ReportSize : data[1];
    BoxSimulator box(config);
    box.SetRecordingLimit(8);
    const std::uint64_t generation = box.Generation();

    std::size_t at = 2;
    std::vector<std::uint8_t> frame;
    std::uint8_t reply[proto::ReportSize];
    while (at + 2 <= size) {
        const std::size_t wanted = (data[at] | std::size_t(data[at + 1]) << 8) % (MaxFrame + 1);
        at += 2;
        const std::size_t length = std::min(wanted, size - at);
        frame.assign(data + at, data + at + length);
        at += length;

        const bool taken = box.Write(generation, frame.empty() ? nullptr : frame.data(), length);
        Check(taken == (length > 0 && length <= proto::ReportSize));
        Check(box.QueuedReplies() <= BoxSimulator::MaxQueuedReplies);

        // Drain with a reader buffer whose size the frame's last byte picks.
        const std::size_t bufferSize = length > 0 ? 1 + frame.back() % proto::ReportSize : 1;
        for (;;) {
            const int n = box.Read(generation, reply, bufferSize, 0);
            Check(n >= 0 && static_cast<std::size_t>(n) <= bufferSize);
            if (n == 0)
                break;
        }
    }
    return 0;
}
