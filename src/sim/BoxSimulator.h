// The box's side of the whole USB HID protocol, in memory: it answers every
// command the tool sends as the box does, keeps what the box keeps (meshes,
// uniformity tables, warp slots, profiles, register banks, text settings),
// records every report it is sent and can be made to misbehave.
//
// Thread-safe: writes come from the UI thread, reads from a reader thread and
// the test or the window may change faults and plug state from any thread.
// Commands that make no sense (unknown code, channel, slot or index out of
// range, a frame too short for its data, an unreadable text line) are ignored
// without a reply and counted in IgnoredCount().
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/BoxConfig.h"
#include "sim/BoxRecords.h"
#include "sim/UniformityPort.h"

namespace zevir {

class BoxSimulator {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr int SlotCount = 10;
    static constexpr int ProfileCount = 5;
    static constexpr int BankCount = 256;
    static constexpr int RegistersPerBank = 256;
    // Bounds that keep a long simulated run from growing without limit.
    static constexpr std::size_t MaxQueuedReplies = 256;
    static constexpr std::size_t MaxTextLines = 10000;
    static constexpr std::size_t DefaultRecordingLimit = 20000;

    explicit BoxSimulator(const BoxConfig& config = {});
    ~BoxSimulator();

    BoxSimulator(const BoxSimulator&) = delete;
    BoxSimulator& operator=(const BoxSimulator&) = delete;

    // ---- Configuration -----------------------------------------------------
    BoxConfig Config() const;
    // Report lengths are bounded to 1..513.
    void Configure(const BoxConfig& config);
    // A new source or display: changes what later replies report.
    void SetInputResolution(int channel, Resolution resolution);
    void SetOutputResolution(int channel, Resolution resolution);
    std::size_t OutputReportLength() const;
    std::size_t InputReportLength() const;

    // ---- Device side, used by SimulatedDevice ------------------------------
    // Changes at every Unplug() and Replug(): a device opened before stays dead.
    std::uint64_t Generation() const;
    // One report written to the box; false when unplugged, for a stale
    // generation, or for no data or more than 513 bytes.
    bool Write(std::uint64_t generation, const std::uint8_t* data, std::size_t length);
    // Waits up to timeoutMs (negative: without limit) for the next reply and
    // copies up to min(frameSize, input report length) bytes of it. Returns
    // the bytes copied, 0 on timeout, -1 when unplugged or stale.
    int Read(std::uint64_t generation, std::uint8_t* frame, std::size_t frameSize, int timeoutMs);
    // Discards every queued reply, also those still held back by latency.
    void Flush();

    // ---- Reports the box sends on its own -----------------------------------
    // Code 0x0004 / 0x0005, byte 9 = channel, the four pairs from byte 33.
    void SendInputResolution(std::uint8_t channel);
    void SendOutputResolution(std::uint8_t channel);
    // Queues a report as it is, at once and past every fault but unplug.
    void Inject(const InputReport& report);

    // ---- Faults ---------------------------------------------------------------
    // Each reply becomes readable this long after the command that caused it.
    void SetLatency(std::chrono::milliseconds latency);
    // Replies with this code take this long instead (a slot write, say).
    void SetLatencyFor(std::uint32_t replyCode, std::chrono::milliseconds latency);
    // The next n replies (or reports sent on its own) are lost.
    void DropNextReplies(int n);
    int PendingDrops() const;
    // While silent the box takes every command but sends nothing at all.
    void SetSilent(bool silent);
    bool IsSilent() const;
    // Unplugging loses the queued replies, fails every read and write of
    // the devices opened so far and tells the plug listeners.
    void Unplug();
    void Replug();
    bool IsPlugged() const;

    // Listeners run on the thread that calls Unplug()/Replug(), after the
    // box's state has changed; removal waits for a call in progress.
    int AddPlugListener(std::function<void()> listener);
    void RemovePlugListener(int id);

    // ---- Recording ------------------------------------------------------------
    std::vector<ReceivedReport> Received() const;
    std::vector<std::uint32_t> ReceivedCodes() const;
    // Reports received since the last ClearReceived(), also those that the
    // recording limit has pushed out.
    std::size_t ReceivedCount() const;
    void ClearReceived();
    bool WaitForReceivedCount(std::size_t count, std::chrono::milliseconds timeout) const;
    // Keeps only the newest `limit` reports (at least one).
    void SetRecordingLimit(std::size_t limit);
    std::size_t QueuedReplies() const;
    // No reply waiting and a reader blocked in Read(): every reply it took has
    // been handled, since a reader reads again only after the hand-over.
    bool Drained() const;
    std::size_t IgnoredCount() const;

    // ---- Stored state (channel and index arguments are checked: out of range throws) --
    MeshTable MeshX(int channel) const;
    MeshTable MeshY(int channel) const;
    MeshTable PendingMeshX() const;
    MeshTable PendingMeshY() const;
    int CommitCount(int channel) const;
    UniformityTables Uniformity(int channel) const;
    UniformityTables PendingUniformity() const;
    std::optional<WarpSlot> Slot(int slot) const;
    std::optional<BoxProfile> Profile(int channel, int profile) const;
    std::uint8_t Register(int channel, int bank, int address) const;
    void SetRegister(int channel, int bank, int address, std::uint8_t value);
    std::uint8_t SelectedBank(int channel) const;
    std::optional<int> TextValue(int channel, std::string_view mnemonic) const;
    std::optional<TextLine> LastText(int channel, std::string_view mnemonic) const;
    std::vector<TextLine> TextLines() const;
    int SelectedChannel() const;
    int SelectedTab() const;
    bool Marker(int channel) const;
    int ResetAllCount() const;

  private:
    struct QueuedReply {
        Report::Bytes bytes{};
        Clock::time_point readyAt;
    };
    struct ChannelBox {
        MeshTable meshX = IdentityMeshX();
        MeshTable meshY = IdentityMeshY();
        int commits = 0;
        UniformityTables uniformity = UniformityTables::Neutral();
        UniformityPort uniformityPort;
        std::vector<std::uint8_t> registers =
            std::vector<std::uint8_t>(static_cast<std::size_t>(BankCount) * RegistersPerBank);
        std::uint8_t bank = 0;
        bool marker = false;
        std::map<std::string, TextLine, std::less<>> text;
        std::array<std::optional<BoxProfile>, ProfileCount> profiles;
    };

    // All of these run with mutex_ held.
    void Handle(const OutputReport& in, std::size_t length);
    void OnVersion();
    void OnInformation();
    void OnSelectChannel(const OutputReport& in);
    void OnResetWarp(const OutputReport& in);
    void OnResetAll(const OutputReport& in);
    void OnMarker(const OutputReport& in);
    void OnResetUniformity(const OutputReport& in);
    void OnSaveWarpMap(const OutputReport& in);
    void OnProfile(const OutputReport& in, bool save);
    void OnMeshPacket(const OutputReport& in, std::size_t length, bool isX);
    void OnMeshCommit(const OutputReport& in, std::size_t length);
    void OnUniformityPacket(const OutputReport& in, std::size_t length, bool isGain);
    void OnWriteRegisters(const OutputReport& in, std::size_t length);
    void OnReadRegisters(const OutputReport& in, std::size_t length);
    void OnTextCommand(const OutputReport& in, std::size_t length);
    void ApplyText(const TextLine& line);
    void Ack(const OutputReport& in);
    void Send(const InputReport& reply);
    void Ignore() { ++ignored_; }
    InputReport ResolutionReport(std::uint32_t code, std::uint8_t channel,
                                 const std::array<Resolution, ChannelCount>& pairs) const;
    bool Alive(std::uint64_t generation) const { return plugged_ && generation == generation_; }
    void NotifyPlugListeners();

    const ChannelBox& box(int channel) const;
    ChannelBox& box(int channel);

    mutable std::mutex mutex_;
    std::condition_variable replyCv_;
    mutable std::condition_variable receivedCv_;

    BoxConfig config_;
    bool plugged_ = true;
    std::uint64_t generation_ = 1;
    std::chrono::milliseconds latency_{0};
    std::map<std::uint32_t, std::chrono::milliseconds> codeLatency_;
    int dropNext_ = 0;
    bool silent_ = false;

    std::deque<QueuedReply> replies_;
    std::deque<ReceivedReport> received_;
    std::size_t receivedTotal_ = 0;
    std::size_t recordingLimit_ = DefaultRecordingLimit;
    std::size_t ignored_ = 0;
    int readersWaiting_ = 0;

    std::array<ChannelBox, ChannelCount> channels_;
    MeshTable pendingX_ = IdentityMeshX();
    MeshTable pendingY_ = IdentityMeshY();
    UniformityTables pendingUniformity_ = UniformityTables::Neutral();
    std::array<std::optional<WarpSlot>, SlotCount> slots_;
    std::deque<TextLine> textLines_;
    int selectedChannel_ = 0;
    int selectedTab_ = 0;
    int resetAllCount_ = 0;

    std::mutex listenersMutex_;
    std::map<int, std::function<void()>> listeners_;
    int nextListenerId_ = 1;
};

} // namespace zevir
