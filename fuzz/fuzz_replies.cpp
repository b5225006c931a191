// The reply dispatcher of a tool connected to the simulated box, fed with
// arbitrary input reports on the UI thread. It must neither crash nor wait
// for ever, whatever the box sends and in whatever order.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tool/Tool.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "uniformity/Uniformity.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"

using namespace zevir;

namespace {

struct Harness {
    std::shared_ptr<BoxSimulator> box = std::make_shared<BoxSimulator>();
    std::unique_ptr<Tool> tool;
    std::unique_ptr<ToolState> baseline;
};

// Lives for the whole process; the reader thread of the link runs until exit.
Harness* harness = nullptr;

bool PumpUntil(bool (*done)(), int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The replies that acknowledge a command of a chain or a TextCommand.
bool IsAcknowledgement(std::uint32_t code)
{
    switch (code) {
    case 0x0401: case 0x1001: case 0x1002: case 0x1003: case 0x1004: case 0x1005:
    case 0x2001: case 0x2002: case 0x3001:
        return true;
    default:
        return false;
    }
}

// Connects with the box answering, then lets only the fuzzer's reports through.
void Reconnect()
{
    harness->tool->state().ActiveChannelMask = 0;
    harness->box->SetSilent(false);
    harness->tool->link().LinkBtnClick();
    const bool settled = PumpUntil(
        [] {
            return harness->tool->state().ActiveChannelMask != 0 &&
                   harness->box->QueuedReplies() == 0 && harness->tool->link().hasDevice();
        },
        5000);
    if (!settled || !harness->tool->state().connected())
        std::abort();
    harness->box->SetSilent(true);
    // Every reply sent before the silence has been handed over and handled.
    if (!PumpUntil([] { return harness->box->Drained(); }, 5000))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    new QCoreApplication(qtArgc, qtArgv);

    harness = new Harness;
    harness->box->SetRecordingLimit(16);
    harness->tool = std::make_unique<Tool>(std::make_unique<SimulatorBackend>(harness->box));
    // No real pauses: every input runs at full speed.
    harness->tool->context().pause = [](int) {};
    Reconnect();
    harness->baseline = std::make_unique<ToolState>(harness->tool->state());
    return 0;
}

// Input: one byte that starts chains for the replies to continue (bit 0 a
// mesh upload, bit 1 Save to Box into slot (bits 4..7) mod 10, bit 2 a
// pending register read), walks the uniformity cursor to its far corner after
// every report (bit 3) and takes the link down at the end (bits 0..3 all set
// is too common, so bit 7 with bit 6), then reports of [length lo][length hi]
// [bytes], the length taken modulo 514. Like the reader's buffer, one report
// frame serves all of them: a short report overwrites only its own bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    Tool& tool = *harness->tool;
    // Every input starts from the state right after connecting.
    tool.runner().LinkDown();
    tool.state() = *harness->baseline;

    const std::uint8_t start = data[0];
    if (start & 0x01)
        tool.meshUpload().SendTable();
    if (start & 0x02) {
        // Refused while the mesh upload waits, as the operator's press is.
        tool.saveToBox().BtnSaveMapClick((start >> 4) % 10);
    }
    if (start & 0x04)
        tool.inspector().BtnReadBankClick();

    // No chain waits for an acknowledgement: whatever the box acknowledges is out of turn.
    const bool nothingAwaited = (start & 0x07) == 0;
    InputReport report;
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::size_t wanted =
            (data[at] | std::size_t(data[at + 1]) << 8) % (InputReport::size() + 1);
        at += 2;
        const std::size_t length = std::min(wanted, size - at);
        std::copy_n(data + at, length, report.data());
        at += length;
        const std::uint32_t code = report.code();
        const std::size_t sentBefore = harness->box->ReceivedCount();
        tool.dispatcher().ProcessReply(report);
        if (nothingAwaited && IsAcknowledgement(code) &&
            harness->box->ReceivedCount() != sentBefore)
            std::abort();
        if (start & 0x08) {
            Uniformity& uni = tool.uniformity();
            const UniPoint here = Uniformity::PointAtCursor(tool.state().current());
            uni.MoveCursor(Uniformity::Move::Left, here);
            uni.MoveCursor(Uniformity::Move::Up, here);
        }
        const ToolState& s = tool.state();
        bool sound = report.code() == proto::reply::None && s.CurrentChannel >= 0 &&
                     s.CurrentChannel < ChannelCount;
        for (const ChannelState& ch : s.channels) {
            // Resolutions from replies never let the mesh reach past its tables.
            sound = sound && ch.LastMeshCol >= 0 && ch.LastMeshCol < MeshTable::Cols &&
                    ch.LastMeshRow >= 0 && ch.LastMeshRow < MeshTable::Rows;
            // Nor the uniformity cursor past its table.
            const long index = long(ch.UniCursorY) * UniRowStride + ch.UniCursorX;
            sound = sound && ch.UniCursorX >= 0 && ch.UniCursorX < UniRowStride &&
                    ch.UniCursorY >= 0 && index >= 0 && index < UniEntries &&
                    Uniformity::EntryIndex(ch) < std::size_t(UniEntries);
        }
        if (!sound)
            std::abort();
    }
    QCoreApplication::processEvents();

    if ((start & 0xC0) == 0xC0) {
        // The box leaves: nothing can clear the waiting bit any more, so it must be clear.
        harness->box->Unplug();
        tool.link().HidCtlDeviceChange();
        QCoreApplication::processEvents();
        if (tool.state().connected() || (tool.state().LinkFlags & link_flag::Waiting) != 0)
            std::abort();
        harness->box->Replug();
        QCoreApplication::processEvents();
        Reconnect();
        return 0;
    }

    // What a channel switch does next with a resolution the replies changed
    // (the baseline's own tables need no new computation).
    const ChannelState& now = tool.state().current();
    const ChannelState& before = harness->baseline->current();
    if (now.OutputWidth == before.OutputWidth && now.OutputHeight == before.OutputHeight &&
        now.GridMode == before.GridMode)
        return 0;
    try {
        CalcWarpTable(tool.state());
        tool.meshUpload().SendTable();
    } catch (const WarpMathError&) {
    }
    return 0;
}
