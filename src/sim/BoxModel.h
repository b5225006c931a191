// What the box does with each command it is sent: decodes the report,
// changes what it keeps (meshes, uniformity tables, warp slots, profiles,
// register banks, text settings) and builds the reply, if any. It knows
// nothing of faults, timing or the cable; BoxSimulator carries its replies.
//
// Thread-safe: every call holds the model's own lock. Commands that make no
// sense (unknown code, channel, slot or index out of range, a frame too short
// for its data, an unreadable text line) change nothing, get no reply and are
// counted in IgnoredCount().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "protocol/Protocol.h"
#include "sim/BoxConfig.h"
#include "sim/BoxRecords.h"
#include "sim/UniformityPort.h"

namespace zevir {

class BoxModel {
  public:
    static constexpr int SlotCount = proto::WarpSlotCount;
    static constexpr int ProfileCount = proto::ProfileCount;
    static constexpr int BankCount = proto::reg::BankCount;
    static constexpr int RegistersPerBank = proto::reg::RegistersPerBank;
    // Bound that keeps a long simulated run from growing without limit.
    static constexpr std::size_t MaxTextLines = 10000;

    explicit BoxModel(const BoxConfig& config = {});

    // ---- What the box reports about itself ------------------------------------
    BoxConfig Config() const;
    // Report lengths are bounded to 1..513.
    void Configure(const BoxConfig& config);
    // A new source or display: changes what later replies report.
    void SetInputResolution(int channel, Resolution resolution);
    void SetOutputResolution(int channel, Resolution resolution);
    std::size_t OutputReportLength() const;
    std::size_t InputReportLength() const;

    // ---- Commands ---------------------------------------------------------------
    // One report of `length` bytes (those past it read as 0); the reply the box
    // sends for it, nothing for an ignored command.
    std::optional<InputReport> Handle(const OutputReport& in, std::size_t length);
    // Code 0x0004 / 0x0005, byte 9 = channel, the four pairs from byte 33.
    InputReport InputResolutionReport(std::uint8_t channel) const;
    InputReport OutputResolutionReport(std::uint8_t channel) const;
    std::size_t IgnoredCount() const;

    // ---- Stored state (channel and index arguments are checked: out of range throws) --
    MeshTable MeshX(int channel) const
    {
        return Locked([&] { return box(channel).meshX; });
    }
    MeshTable MeshY(int channel) const
    {
        return Locked([&] { return box(channel).meshY; });
    }
    MeshTable PendingMeshX() const
    {
        return Locked([&] { return pendingX_; });
    }
    MeshTable PendingMeshY() const
    {
        return Locked([&] { return pendingY_; });
    }
    int CommitCount(int channel) const
    {
        return Locked([&] { return box(channel).commits; });
    }
    UniformityTables Uniformity(int channel) const
    {
        return Locked([&] { return box(channel).uniformity; });
    }
    UniformityTables PendingUniformity() const
    {
        return Locked([&] { return pendingUniformity_; });
    }
    std::optional<WarpSlot> Slot(int slot) const
    {
        return Locked([&] { return slots_.at(static_cast<std::size_t>(slot)); });
    }
    std::optional<BoxProfile> Profile(int channel, int profile) const
    {
        return Locked([&] { return box(channel).profiles.at(static_cast<std::size_t>(profile)); });
    }
    std::uint8_t Register(int channel, int bank, int address) const;
    void SetRegister(int channel, int bank, int address, std::uint8_t value);
    std::uint8_t SelectedBank(int channel) const
    {
        return Locked([&] { return box(channel).bank; });
    }
    std::optional<int> TextValue(int channel, std::string_view mnemonic) const;
    std::optional<TextLine> LastText(int channel, std::string_view mnemonic) const;
    std::vector<TextLine> TextLines() const
    {
        return Locked([&] { return std::vector<TextLine>(textLines_.begin(), textLines_.end()); });
    }
    int SelectedChannel() const
    {
        return Locked([&] { return selectedChannel_; });
    }
    int SelectedTab() const
    {
        return Locked([&] { return selectedTab_; });
    }
    bool Marker(int channel) const
    {
        return Locked([&] { return box(channel).marker; });
    }
    int ResetAllCount() const
    {
        return Locked([&] { return resetAllCount_; });
    }

  private:
    using Reply = std::optional<InputReport>;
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
    Reply OnVersion() const;
    Reply OnInformation() const;
    Reply OnSelectChannel(const OutputReport& in);
    Reply OnResetWarp(const OutputReport& in);
    Reply OnResetAll(const OutputReport& in);
    Reply OnMarker(const OutputReport& in);
    Reply OnResetUniformity(const OutputReport& in);
    Reply OnSaveWarpMap(const OutputReport& in);
    Reply OnProfile(const OutputReport& in, bool save);
    Reply OnMeshPacket(const OutputReport& in, std::size_t length, bool isX);
    Reply OnMeshCommit(const OutputReport& in, std::size_t length);
    Reply OnUniformityPacket(const OutputReport& in, std::size_t length, bool isGain);
    Reply OnWriteRegisters(const OutputReport& in, std::size_t length);
    Reply OnReadRegisters(const OutputReport& in, std::size_t length);
    Reply OnTextCommand(const OutputReport& in, std::size_t length);
    void ApplyText(const TextLine& line);
    Reply Ignore();

    template <typename Read> std::invoke_result_t<Read> Locked(Read read) const
    {
        std::lock_guard lock(mutex_);
        return read();
    }
    const ChannelBox& box(int channel) const
    {
        return channels_.at(static_cast<std::size_t>(channel));
    }
    ChannelBox& box(int channel) { return channels_.at(static_cast<std::size_t>(channel)); }

    mutable std::mutex mutex_;
    BoxConfig config_;
    std::array<ChannelBox, ChannelCount> channels_;
    MeshTable pendingX_ = IdentityMeshX();
    MeshTable pendingY_ = IdentityMeshY();
    UniformityTables pendingUniformity_ = UniformityTables::Neutral();
    std::array<std::optional<WarpSlot>, SlotCount> slots_;
    std::deque<TextLine> textLines_;
    int selectedChannel_ = 0;
    int selectedTab_ = 0;
    int resetAllCount_ = 0;
    std::size_t ignored_ = 0;
};

} // namespace zevir
