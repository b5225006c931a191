// The box's side of the whole USB HID protocol, in memory: the device the
// tool opens in tests and with --simulate. It carries each report written to
// it to the box's model (BoxModel: what the box does and keeps), lets the
// faults (FaultInjector) decide what becomes of the reply, queues the reply
// for the reader and keeps a record (ReceivedLog) of what was sent.
//
// Thread-safe: writes come from the UI thread, reads from a reader thread and
// the test or the window may change faults and plug state from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/BoxConfig.h"
#include "sim/BoxModel.h"
#include "sim/BoxRecords.h"
#include "sim/FaultInjector.h"
#include "sim/ReceivedLog.h"

namespace zevir {

class BoxSimulator {
  public:
    using Clock = std::chrono::steady_clock;

    // Bound that keeps a reader that never reads from growing the queue without limit.
    static constexpr std::size_t MaxQueuedReplies = 256;

    explicit BoxSimulator(const BoxConfig& config = {});
    ~BoxSimulator();

    BoxSimulator(const BoxSimulator&) = delete;
    BoxSimulator& operator=(const BoxSimulator&) = delete;

    // ---- Configuration (BoxModel) ------------------------------------------
    BoxConfig Config() const { return model_.Config(); }
    // Report lengths are bounded to 1..513.
    void Configure(const BoxConfig& config) { model_.Configure(config); }
    // A new source or display: changes what later replies report.
    void SetInputResolution(int channel, Resolution r) { model_.SetInputResolution(channel, r); }
    void SetOutputResolution(int channel, Resolution r) { model_.SetOutputResolution(channel, r); }
    std::size_t OutputReportLength() const { return model_.OutputReportLength(); }
    std::size_t InputReportLength() const { return model_.InputReportLength(); }

    // ---- Device side, used by SimulatedDevice ------------------------------
    // Changes at every Unplug() and Replug(): a device opened before stays dead.
    std::uint64_t Generation() const { return faults_.Generation(); }
    // One report written to the box; false when unplugged, for a stale
    // generation, or for no data or more than 513 bytes.
    bool Write(std::uint64_t generation, const std::uint8_t* data, std::size_t length);
    // Waits up to timeoutMs (negative: without limit) for the next reply and
    // copies up to min(frameSize, input report length) bytes of it. Returns
    // the bytes copied, 0 on timeout, -1 when unplugged or stale.
    int Read(std::uint64_t generation, std::uint8_t* frame, std::size_t frameSize, int timeoutMs);
    // Discards every queued reply, also those still held back by latency.
    void Flush();
    std::size_t QueuedReplies() const;
    // No reply waiting and a reader blocked in Read(): every reply it took has
    // been handled, since a reader reads again only after the hand-over.
    bool Drained() const;

    // ---- Reports the box sends on its own -----------------------------------
    // Code 0x0004 / 0x0005, byte 9 = channel, the four pairs from byte 33.
    void SendInputResolution(std::uint8_t channel);
    void SendOutputResolution(std::uint8_t channel);
    // Queues a report as it is, at once and past every fault but unplug.
    void Inject(const InputReport& report);

    // ---- Faults (FaultInjector) --------------------------------------------------
    void SetLatency(std::chrono::milliseconds latency) { faults_.SetLatency(latency); }
    void SetLatencyFor(std::uint32_t replyCode, std::chrono::milliseconds latency)
    {
        faults_.SetLatencyFor(replyCode, latency);
    }
    void DropNextReplies(int n) { faults_.DropNextReplies(n); }
    void DuplicateNextReplies(int n) { faults_.DuplicateNextReplies(n); }
    void HoldReplies(std::uint32_t replyCode, int n) { faults_.HoldReplies(replyCode, n); }
    // The replies kept back become readable now, in the order they were sent.
    void ReleaseHeld();
    std::size_t HeldReplies() const;
    // A reader has taken a reply and not yet asked for the next one: the
    // reply is on its way to the tool.
    bool ReaderHolding() const;
    int PendingDrops() const { return faults_.PendingDrops(); }
    void SetSilent(bool silent) { faults_.SetSilent(silent); }
    bool IsSilent() const { return faults_.IsSilent(); }
    // The box falls silent as it takes report number `n` since the last
    // ClearReceived(): its reply to that report is already lost (0: never).
    // Set from a test's thread after the report arrived, the silence could
    // come after the box had answered it.
    void SilentFromReport(std::size_t n)
    {
        std::lock_guard lock(mutex_);
        silentFrom_ = n;
    }
    // Unplugging loses the queued replies, fails every read and write of
    // the devices opened so far and tells the plug listeners.
    void Unplug();
    void Replug();
    bool IsPlugged() const { return faults_.IsPlugged(); }
    // Listeners run on the thread that calls Unplug()/Replug(), after the
    // box's state has changed; removal waits for a call in progress.
    int AddPlugListener(std::function<void()> listener)
    {
        return faults_.AddPlugListener(std::move(listener));
    }
    void RemovePlugListener(int id) { faults_.RemovePlugListener(id); }

    // ---- Recording (ReceivedLog) ---------------------------------------------
    static constexpr std::size_t DefaultRecordingLimit = ReceivedLog::DefaultLimit;
    std::vector<ReceivedReport> Received() const { return log_.Received(); }
    std::vector<std::uint32_t> ReceivedCodes() const { return log_.ReceivedCodes(); }
    // Reports received since the last ClearReceived(), also those that the
    // recording limit has pushed out.
    std::size_t ReceivedCount() const { return log_.Count(); }
    void ClearReceived() { log_.Clear(); }
    bool WaitForReceivedCount(std::size_t count, std::chrono::milliseconds timeout) const
    {
        return log_.WaitForCount(count, timeout);
    }
    // Keeps only the newest `limit` reports (at least one).
    void SetRecordingLimit(std::size_t limit) { log_.SetLimit(limit); }

    // ---- Stored state (BoxModel; channel and index arguments are checked) ------
    static constexpr int SlotCount = BoxModel::SlotCount;
    static constexpr int ProfileCount = BoxModel::ProfileCount;
    static constexpr int BankCount = BoxModel::BankCount;
    static constexpr int RegistersPerBank = BoxModel::RegistersPerBank;
    std::size_t IgnoredCount() const { return model_.IgnoredCount(); }
    MeshTable MeshX(int channel) const { return model_.MeshX(channel); }
    MeshTable MeshY(int channel) const { return model_.MeshY(channel); }
    MeshTable PendingMeshX() const { return model_.PendingMeshX(); }
    MeshTable PendingMeshY() const { return model_.PendingMeshY(); }
    int CommitCount(int channel) const { return model_.CommitCount(channel); }
    UniformityTables Uniformity(int channel) const { return model_.Uniformity(channel); }
    UniformityTables PendingUniformity() const { return model_.PendingUniformity(); }
    std::optional<WarpSlot> Slot(int slot) const { return model_.Slot(slot); }
    std::optional<BoxProfile> Profile(int channel, int profile) const
    {
        return model_.Profile(channel, profile);
    }
    std::uint8_t Register(int channel, int bank, int address) const
    {
        return model_.Register(channel, bank, address);
    }
    void SetRegister(int channel, int bank, int address, std::uint8_t value)
    {
        model_.SetRegister(channel, bank, address, value);
    }
    std::uint8_t SelectedBank(int channel) const { return model_.SelectedBank(channel); }
    std::optional<int> TextValue(int channel, std::string_view mnemonic) const
    {
        return model_.TextValue(channel, mnemonic);
    }
    std::optional<TextLine> LastText(int channel, std::string_view mnemonic) const
    {
        return model_.LastText(channel, mnemonic);
    }
    std::vector<TextLine> TextLines() const { return model_.TextLines(); }
    int SelectedChannel() const { return model_.SelectedChannel(); }
    int SelectedTab() const { return model_.SelectedTab(); }
    bool Marker(int channel) const { return model_.Marker(channel); }
    int ResetAllCount() const { return model_.ResetAllCount(); }

  private:
    struct QueuedReply {
        Report::Bytes bytes{};
        Clock::time_point readyAt;
    };

    // These run with mutex_ held.
    void Send(const InputReport& reply);
    void Enqueue(const Report::Bytes& bytes, Clock::time_point readyAt);

    BoxModel model_;
    FaultInjector faults_;
    ReceivedLog log_;

    // Orders writes, reads and unplugging on the reply queue.
    mutable std::mutex mutex_;
    std::condition_variable replyCv_;
    std::deque<QueuedReply> replies_;
    std::deque<Report::Bytes> held_;
    int readersWaiting_ = 0;
    bool readerHolding_ = false;
    std::size_t silentFrom_ = 0;
};

} // namespace zevir
