#include "sim/BoxSimulator.h"

#include <algorithm>
#include <stdexcept>

namespace zevir {

namespace {

// Mesh table packets: up to three columns of 78 words each.
constexpr std::size_t MeshPacketMaxCols = 3;
constexpr std::size_t MeshColumnBytes = static_cast<std::size_t>(MeshTable::Rows) * 2;
// Uniformity packets: 120 entries of 32 bits each, the last one 80; the last
// offset packet carries the enable flag in the last byte of the frame.
constexpr std::size_t UniPacketEntries = 120;
constexpr std::size_t UniPacketCount = (UniEntries + UniPacketEntries - 1) / UniPacketEntries;
constexpr std::size_t UniEnableOffset = proto::ReportSize - 1;
// The mesh commit carries the channel as a 32-bit value in bytes 9..12.
constexpr std::size_t CommitEnd = proto::ChannelOffset + 4;
constexpr std::size_t TextLineLength = proto::TextCrOffset - proto::TextPrefixOffset;
constexpr std::size_t TextLineEnd = proto::TextLfOffset + 1;
// The number field of the hidden keystone test line.
constexpr std::string_view TestKeystoneField = "W022";
// "WPM" numbers the slots from 6 on.
constexpr int WarpProgramBase = 6;

constexpr auto KnownMnemonics = std::to_array<std::string_view>({
    proto::mn::EdgeLeft,
    proto::mn::EdgeRight,
    proto::mn::EdgeTop,
    proto::mn::EdgeBottom,
    proto::mn::ShiftLeft,
    proto::mn::ShiftRight,
    proto::mn::ShiftTop,
    proto::mn::ShiftBottom,
    proto::mn::CornerTL,
    proto::mn::CornerTR,
    proto::mn::CornerBL,
    proto::mn::CornerBR,
    proto::mn::GammaTransition,
    proto::mn::GammaGain,
    proto::mn::GammaBias,
    proto::mn::TransOffsetR,
    proto::mn::TransOffsetG,
    proto::mn::TransOffsetB,
    proto::mn::NonTransOffsetR,
    proto::mn::NonTransOffsetG,
    proto::mn::NonTransOffsetB,
    proto::mn::ColorGainR,
    proto::mn::ColorGainG,
    proto::mn::ColorGainB,
    proto::mn::ColorOffsetR,
    proto::mn::ColorOffsetG,
    proto::mn::ColorOffsetB,
    proto::mn::HZoom,
    proto::mn::VZoom,
    proto::mn::HPan,
    proto::mn::VPan,
    proto::mn::OverLapLeft,
    proto::mn::OverLapRight,
    proto::mn::OverLapTop,
    proto::mn::OverLapBottom,
    proto::mn::ResetChannel,
    proto::mn::LoadWarpProgram,
    proto::mn::TestKeystone,
});

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
int Digit(char c)
{
    return c - '0';
}

std::size_t BoundLength(std::size_t length)
{
    return std::clamp<std::size_t>(length, 1, proto::ReportSize);
}

// Reads the ten characters of a TextCommand line; false when they are not
// one of the forms the tool writes.
bool ParseTextLine(std::string_view line, TextLine& out)
{
    out.text = std::string(line);
    if (line == proto::TestLine) {
        out.mnemonic = std::string(line);
        return true;
    }
    if (line.substr(0, proto::TextPrefix.size()) != proto::TextPrefix)
        return false;
    const std::string_view mnemonic =
        line.substr(proto::MnemonicOffset - proto::TextPrefixOffset, 3);
    if (std::find(KnownMnemonics.begin(), KnownMnemonics.end(), mnemonic) == KnownMnemonics.end())
        return false;
    out.mnemonic = std::string(mnemonic);
    const std::string_view field = line.substr(proto::NumberFieldOffset - proto::TextPrefixOffset);
    if (mnemonic == proto::mn::TestKeystone && field == TestKeystoneField)
        return true;
    if (field.size() != 4 || (field[0] != '+' && field[0] != '-'))
        return false;
    const int sign = field[0] == '-' ? -1 : 1;
    const char a = field[1], b = field[2], c = field[3];
    if (IsDigit(a) && IsDigit(b) && IsDigit(c)) {
        out.value = sign * (Digit(a) * 100 + Digit(b) * 10 + Digit(c));
    } else if (IsDigit(a) && b == '.' && IsDigit(c)) {
        out.value = sign * (Digit(a) * 10 + Digit(c)); // "2.2": tenths
        out.tenths = true;
    } else if (IsDigit(a) && IsDigit(b) && c == '.') {
        out.value = sign * (Digit(a) * 100 + Digit(b) * 10); // "10.": whole tenths cut off
        out.tenths = true;
    } else {
        return false;
    }
    return true;
}

} // namespace

BoxSimulator::BoxSimulator(const BoxConfig& config)
{
    Configure(config);
}

BoxSimulator::~BoxSimulator() = default;

// ---- Configuration ------------------------------------------------------------

BoxConfig BoxSimulator::Config() const
{
    std::lock_guard lock(mutex_);
    return config_;
}

void BoxSimulator::Configure(const BoxConfig& config)
{
    std::lock_guard lock(mutex_);
    config_ = config;
    config_.outputReportLength = BoundLength(config.outputReportLength);
    config_.inputReportLength = BoundLength(config.inputReportLength);
}

void BoxSimulator::SetInputResolution(int channel, Resolution resolution)
{
    std::lock_guard lock(mutex_);
    config_.input.at(static_cast<std::size_t>(channel)) = resolution;
}

void BoxSimulator::SetOutputResolution(int channel, Resolution resolution)
{
    std::lock_guard lock(mutex_);
    config_.output.at(static_cast<std::size_t>(channel)) = resolution;
}

std::size_t BoxSimulator::OutputReportLength() const
{
    std::lock_guard lock(mutex_);
    return config_.outputReportLength;
}

std::size_t BoxSimulator::InputReportLength() const
{
    std::lock_guard lock(mutex_);
    return config_.inputReportLength;
}

// ---- Device side --------------------------------------------------------------

std::uint64_t BoxSimulator::Generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

bool BoxSimulator::Write(std::uint64_t generation, const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr || length == 0 || length > proto::ReportSize)
        return false;
    {
        std::lock_guard lock(mutex_);
        if (!Alive(generation))
            return false;
        ReceivedReport record;
        std::copy_n(data, length, record.bytes.begin());
        record.length = length;
        record.time = Clock::now();
        received_.push_back(record);
        ++receivedTotal_;
        while (received_.size() > recordingLimit_)
            received_.pop_front();

        OutputReport in;
        in.bytes() = record.bytes;
        Handle(in, length);
    }
    replyCv_.notify_all();
    receivedCv_.notify_all();
    return true;
}

int BoxSimulator::Read(std::uint64_t generation, std::uint8_t* frame, std::size_t frameSize,
                       int timeoutMs)
{
    if (frame == nullptr || frameSize == 0)
        return -1;
    const bool forever = timeoutMs < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!Alive(generation))
            return -1;
        const auto now = Clock::now();
        if (!replies_.empty() && replies_.front().readyAt <= now) {
            const std::size_t n = std::min(frameSize, config_.inputReportLength);
            std::copy_n(replies_.front().bytes.begin(), n, frame);
            replies_.pop_front();
            return static_cast<int>(n);
        }
        if (!forever && now >= deadline)
            return 0;
        // Counted while waiting, so that a test can tell every reply handed out has been handled.
        ++readersWaiting_;
        if (!replies_.empty()) {
            const auto wakeAt =
                forever ? replies_.front().readyAt : std::min(deadline, replies_.front().readyAt);
            replyCv_.wait_until(lock, wakeAt);
        } else if (forever) {
            replyCv_.wait(lock);
        } else {
            replyCv_.wait_until(lock, deadline);
        }
        --readersWaiting_;
    }
}

bool BoxSimulator::Drained() const
{
    std::lock_guard lock(mutex_);
    return replies_.empty() && readersWaiting_ > 0;
}

void BoxSimulator::Flush()
{
    std::lock_guard lock(mutex_);
    replies_.clear();
}

// ---- Reports sent on its own --------------------------------------------------

InputReport BoxSimulator::ResolutionReport(std::uint32_t code, std::uint8_t channel,
                                           const std::array<Resolution, ChannelCount>& pairs) const
{
    InputReport r;
    r.setCode(code);
    r[proto::ChannelOffset] = channel;
    for (std::size_t c = 0; c < pairs.size(); ++c) {
        r.writeU16(proto::ResolutionReplyOffset + 4 * c, pairs[c].width);
        r.writeU16(proto::ResolutionReplyOffset + 4 * c + 2, pairs[c].height);
    }
    return r;
}

void BoxSimulator::SendInputResolution(std::uint8_t channel)
{
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        Send(ResolutionReport(proto::reply::InputResolution, channel, config_.input));
    }
    replyCv_.notify_all();
}

void BoxSimulator::SendOutputResolution(std::uint8_t channel)
{
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        Send(ResolutionReport(proto::reply::OutputResolution, channel, config_.output));
    }
    replyCv_.notify_all();
}

void BoxSimulator::Inject(const InputReport& report)
{
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        if (replies_.size() >= MaxQueuedReplies)
            replies_.pop_front();
        replies_.push_back({report.bytes(), Clock::now()});
    }
    replyCv_.notify_all();
}

// ---- Faults ---------------------------------------------------------------------

void BoxSimulator::SetLatency(std::chrono::milliseconds latency)
{
    std::lock_guard lock(mutex_);
    latency_ = std::max(latency, std::chrono::milliseconds(0));
}

void BoxSimulator::SetLatencyFor(std::uint32_t replyCode, std::chrono::milliseconds latency)
{
    std::lock_guard lock(mutex_);
    codeLatency_[replyCode] = std::max(latency, std::chrono::milliseconds(0));
}

void BoxSimulator::DropNextReplies(int n)
{
    std::lock_guard lock(mutex_);
    dropNext_ = std::max(n, 0);
}

int BoxSimulator::PendingDrops() const
{
    std::lock_guard lock(mutex_);
    return dropNext_;
}

void BoxSimulator::SetSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

bool BoxSimulator::IsSilent() const
{
    std::lock_guard lock(mutex_);
    return silent_;
}

void BoxSimulator::Unplug()
{
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        plugged_ = false;
        ++generation_;
        replies_.clear();
    }
    replyCv_.notify_all();
    NotifyPlugListeners();
}

void BoxSimulator::Replug()
{
    {
        std::lock_guard lock(mutex_);
        if (plugged_)
            return;
        plugged_ = true;
        // A device opened while the box was out never comes to life.
        ++generation_;
    }
    NotifyPlugListeners();
}

bool BoxSimulator::IsPlugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

int BoxSimulator::AddPlugListener(std::function<void()> listener)
{
    std::lock_guard lock(listenersMutex_);
    const int id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void BoxSimulator::RemovePlugListener(int id)
{
    std::lock_guard lock(listenersMutex_);
    listeners_.erase(id);
}

void BoxSimulator::NotifyPlugListeners()
{
    // Held during the calls so that a listener is never removed mid-call.
    std::lock_guard lock(listenersMutex_);
    for (auto& [id, listener] : listeners_)
        if (listener)
            listener();
}

// ---- Recording ------------------------------------------------------------------

std::vector<ReceivedReport> BoxSimulator::Received() const
{
    std::lock_guard lock(mutex_);
    return {received_.begin(), received_.end()};
}

std::vector<std::uint32_t> BoxSimulator::ReceivedCodes() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> codes;
    codes.reserve(received_.size());
    for (const auto& r : received_)
        codes.push_back(r.code());
    return codes;
}

std::size_t BoxSimulator::ReceivedCount() const
{
    std::lock_guard lock(mutex_);
    return receivedTotal_;
}

void BoxSimulator::ClearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
    receivedTotal_ = 0;
}

bool BoxSimulator::WaitForReceivedCount(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return receivedCv_.wait_for(lock, timeout, [&] { return receivedTotal_ >= count; });
}

void BoxSimulator::SetRecordingLimit(std::size_t limit)
{
    std::lock_guard lock(mutex_);
    recordingLimit_ = std::max<std::size_t>(limit, 1);
    while (received_.size() > recordingLimit_)
        received_.pop_front();
}

std::size_t BoxSimulator::QueuedReplies() const
{
    std::lock_guard lock(mutex_);
    return replies_.size();
}

std::size_t BoxSimulator::IgnoredCount() const
{
    std::lock_guard lock(mutex_);
    return ignored_;
}

// ---- Stored state ---------------------------------------------------------------

const BoxSimulator::ChannelBox& BoxSimulator::box(int channel) const
{
    return channels_.at(static_cast<std::size_t>(channel));
}

BoxSimulator::ChannelBox& BoxSimulator::box(int channel)
{
    return channels_.at(static_cast<std::size_t>(channel));
}

MeshTable BoxSimulator::MeshX(int channel) const
{
    std::lock_guard lock(mutex_);
    return box(channel).meshX;
}

MeshTable BoxSimulator::MeshY(int channel) const
{
    std::lock_guard lock(mutex_);
    return box(channel).meshY;
}

MeshTable BoxSimulator::PendingMeshX() const
{
    std::lock_guard lock(mutex_);
    return pendingX_;
}

MeshTable BoxSimulator::PendingMeshY() const
{
    std::lock_guard lock(mutex_);
    return pendingY_;
}

int BoxSimulator::CommitCount(int channel) const
{
    std::lock_guard lock(mutex_);
    return box(channel).commits;
}

UniformityTables BoxSimulator::Uniformity(int channel) const
{
    std::lock_guard lock(mutex_);
    return box(channel).uniformity;
}

UniformityTables BoxSimulator::PendingUniformity() const
{
    std::lock_guard lock(mutex_);
    return pendingUniformity_;
}

std::optional<WarpSlot> BoxSimulator::Slot(int slot) const
{
    std::lock_guard lock(mutex_);
    return slots_.at(static_cast<std::size_t>(slot));
}

std::optional<BoxProfile> BoxSimulator::Profile(int channel, int profile) const
{
    std::lock_guard lock(mutex_);
    return box(channel).profiles.at(static_cast<std::size_t>(profile));
}

std::uint8_t BoxSimulator::Register(int channel, int bank, int address) const
{
    if (bank < 0 || bank >= BankCount || address < 0 || address >= RegistersPerBank)
        throw std::out_of_range("register");
    std::lock_guard lock(mutex_);
    if (address == proto::reg::BankSelect)
        return static_cast<std::uint8_t>(bank);
    return box(channel).registers.at(static_cast<std::size_t>(bank) * RegistersPerBank +
                                     static_cast<std::size_t>(address));
}

void BoxSimulator::SetRegister(int channel, int bank, int address, std::uint8_t value)
{
    if (bank < 0 || bank >= BankCount || address < 0 || address >= RegistersPerBank)
        throw std::out_of_range("register");
    std::lock_guard lock(mutex_);
    box(channel).registers.at(static_cast<std::size_t>(bank) * RegistersPerBank +
                              static_cast<std::size_t>(address)) = value;
}

std::uint8_t BoxSimulator::SelectedBank(int channel) const
{
    std::lock_guard lock(mutex_);
    return box(channel).bank;
}

std::optional<int> BoxSimulator::TextValue(int channel, std::string_view mnemonic) const
{
    std::lock_guard lock(mutex_);
    const auto& text = box(channel).text;
    const auto it = text.find(mnemonic);
    if (it == text.end())
        return std::nullopt;
    return it->second.value;
}

std::optional<TextLine> BoxSimulator::LastText(int channel, std::string_view mnemonic) const
{
    std::lock_guard lock(mutex_);
    const auto& text = box(channel).text;
    const auto it = text.find(mnemonic);
    if (it == text.end())
        return std::nullopt;
    return it->second;
}

std::vector<TextLine> BoxSimulator::TextLines() const
{
    std::lock_guard lock(mutex_);
    return {textLines_.begin(), textLines_.end()};
}

int BoxSimulator::SelectedChannel() const
{
    std::lock_guard lock(mutex_);
    return selectedChannel_;
}

int BoxSimulator::SelectedTab() const
{
    std::lock_guard lock(mutex_);
    return selectedTab_;
}

bool BoxSimulator::Marker(int channel) const
{
    std::lock_guard lock(mutex_);
    return box(channel).marker;
}

int BoxSimulator::ResetAllCount() const
{
    std::lock_guard lock(mutex_);
    return resetAllCount_;
}

// ---- Command handling (mutex_ held) ---------------------------------------------

void BoxSimulator::Send(const InputReport& reply)
{
    if (silent_)
        return;
    if (dropNext_ > 0) {
        --dropNext_;
        return;
    }
    if (replies_.size() >= MaxQueuedReplies)
        replies_.pop_front();
    const auto special = codeLatency_.find(reply.code());
    replies_.push_back(
        {reply.bytes(), Clock::now() + (special != codeLatency_.end() ? special->second : latency_)});
}

void BoxSimulator::Ack(const OutputReport& in)
{
    // The tool reads only the code of an acknowledgement; the channel or
    // packet index and the first parameter are echoed for the log.
    InputReport reply;
    reply.setCode(in.code());
    reply[proto::ChannelOffset] = in[proto::ChannelOffset];
    reply[proto::Param1Offset] = in[proto::Param1Offset];
    Send(reply);
}

void BoxSimulator::Handle(const OutputReport& in, std::size_t length)
{
    // Without a whole code the frame means nothing; bytes past the end read as 0.
    if (length < proto::ChannelOffset) {
        Ignore();
        return;
    }
    switch (in.code()) {
    case proto::cmd::GetVersion:
        OnVersion();
        break;
    case proto::cmd::GetInformation:
        OnInformation();
        break;
    case proto::cmd::SelectChannel:
        OnSelectChannel(in);
        break;
    case proto::cmd::ResetBoxWarp:
        OnResetWarp(in);
        break;
    case proto::cmd::ResetAll:
        OnResetAll(in);
        break;
    case proto::cmd::EdgeBlendMarker:
        OnMarker(in);
        break;
    case proto::cmd::ResetUniformity:
        OnResetUniformity(in);
        break;
    case proto::cmd::SaveWarpMap:
        OnSaveWarpMap(in);
        break;
    case proto::cmd::SaveProfile:
        OnProfile(in, true);
        break;
    case proto::cmd::LoadProfile:
        OnProfile(in, false);
        break;
    case proto::cmd::MeshXPacket:
        OnMeshPacket(in, length, true);
        break;
    case proto::cmd::MeshYPacket:
        OnMeshPacket(in, length, false);
        break;
    case proto::cmd::MeshCommit:
        OnMeshCommit(in, length);
        break;
    case proto::cmd::UniGainPacket:
        OnUniformityPacket(in, length, true);
        break;
    case proto::cmd::UniOffsetPacket:
        OnUniformityPacket(in, length, false);
        break;
    case proto::cmd::WriteRegisters:
        OnWriteRegisters(in, length);
        break;
    case proto::cmd::ReadRegisters:
        OnReadRegisters(in, length);
        break;
    case proto::cmd::TextCommand:
        OnTextCommand(in, length);
        break;
    default:
        Ignore();
        break;
    }
}

void BoxSimulator::OnVersion()
{
    InputReport reply;
    reply.setCode(proto::reply::Version);
    for (std::size_t i = 0; i < config_.version.size(); ++i)
        reply[proto::ChannelOffset + i] = config_.version[i];
    Send(reply);
}

void BoxSimulator::OnInformation()
{
    InputReport reply = ResolutionReport(proto::reply::Information, 0, config_.output);
    reply[proto::InfoEdgeBlendOffset] = config_.edgeBlend ? 1 : 0;
    reply.writeU16(proto::InfoModelCodeOffset, config_.modelCode);
    for (std::size_t c = 0; c < config_.input.size(); ++c) {
        reply.writeU16(proto::InfoInputResolutionOffset + 4 * c, config_.input[c].width);
        reply.writeU16(proto::InfoInputResolutionOffset + 4 * c + 2, config_.input[c].height);
    }
    Send(reply);
}

void BoxSimulator::OnSelectChannel(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    selectedChannel_ = channel;
    selectedTab_ = in.param1();
    Ack(in);
}

void BoxSimulator::OnResetWarp(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    box(channel).meshX = IdentityMeshX();
    box(channel).meshY = IdentityMeshY();
    Ack(in);
}

void BoxSimulator::OnResetAll(const OutputReport& in)
{
    for (auto& ch : channels_) {
        ch.meshX = IdentityMeshX();
        ch.meshY = IdentityMeshY();
        ch.uniformity = UniformityTables::Neutral();
        ch.marker = false;
    }
    ++resetAllCount_;
    Ack(in);
}

void BoxSimulator::OnMarker(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    box(channel).marker = in.param1() != 0;
    Ack(in);
}

void BoxSimulator::OnResetUniformity(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    box(channel).uniformity = UniformityTables::Neutral();
    Ack(in);
}

void BoxSimulator::OnSaveWarpMap(const OutputReport& in)
{
    const int channel = in.channel();
    const int slot = in.param1();
    if (channel >= ChannelCount || slot >= SlotCount)
        return Ignore();
    // The uniformity tables uploaded just before belong to the channel saved.
    ChannelBox& ch = box(channel);
    ch.uniformity = pendingUniformity_;
    slots_.at(static_cast<std::size_t>(slot)) =
        WarpSlot{static_cast<std::uint8_t>(channel), ch.meshX, ch.meshY, ch.uniformity};
    Ack(in);
}

void BoxSimulator::OnProfile(const OutputReport& in, bool save)
{
    const int channel = in.channel();
    const int index = in.param1();
    if (channel >= ChannelCount || index >= ProfileCount)
        return Ignore();
    ChannelBox& ch = box(channel);
    auto& profile = ch.profiles.at(static_cast<std::size_t>(index));
    if (save) {
        profile = BoxProfile{ch.meshX, ch.meshY, ch.uniformity, {ch.text.begin(), ch.text.end()}};
    } else if (profile) {
        ch.meshX = profile->meshX;
        ch.meshY = profile->meshY;
        ch.uniformity = profile->uniformity;
        for (const auto& [mnemonic, line] : profile->text)
            ch.text[mnemonic] = line;
    }
    Ack(in);
}

void BoxSimulator::OnMeshPacket(const OutputReport& in, std::size_t length, bool isX)
{
    const std::size_t first = in.channel();
    const std::size_t count = in.param1();
    if (first >= static_cast<std::size_t>(MeshTable::Cols) || count == 0 ||
        count > MeshPacketMaxCols || length < proto::PayloadOffset + count * MeshColumnBytes)
        return Ignore();
    MeshTable& table = isX ? pendingX_ : pendingY_;
    const std::size_t last = std::min(first + count, static_cast<std::size_t>(MeshTable::Cols));
    for (std::size_t col = first; col < last; ++col) {
        const std::size_t base = proto::PayloadOffset + (col - first) * MeshColumnBytes;
        for (int row = 0; row < MeshTable::Rows; ++row)
            table.at(static_cast<int>(col), row) =
                in.readU16(base + 2 * static_cast<std::size_t>(row));
    }
    Ack(in);
}

void BoxSimulator::OnMeshCommit(const OutputReport& in, std::size_t length)
{
    if (length < CommitEnd)
        return Ignore();
    const std::uint32_t channel = in.readU32(proto::ChannelOffset);
    if (channel >= static_cast<std::uint32_t>(ChannelCount))
        return Ignore();
    ChannelBox& ch = box(static_cast<int>(channel));
    ch.meshX = pendingX_;
    ch.meshY = pendingY_;
    ++ch.commits;
    Ack(in);
}

void BoxSimulator::OnUniformityPacket(const OutputReport& in, std::size_t length, bool isGain)
{
    const std::size_t index = in.channel();
    if (index >= UniPacketCount)
        return Ignore();
    const std::size_t first = index * UniPacketEntries;
    const std::size_t count = std::min(UniPacketEntries, UniEntries - first);
    const bool last = index + 1 == UniPacketCount;
    const std::size_t needed =
        (!isGain && last) ? UniEnableOffset + 1 : proto::PayloadOffset + count * 4;
    if (length < needed)
        return Ignore();
    auto& table = isGain ? pendingUniformity_.gain : pendingUniformity_.offset;
    for (std::size_t k = 0; k < count; ++k)
        table.at(first + k) = static_cast<std::int32_t>(in.readU32(proto::PayloadOffset + 4 * k));
    if (!isGain && last)
        pendingUniformity_.enable = in[UniEnableOffset];
    Ack(in);
}

void BoxSimulator::OnWriteRegisters(const OutputReport& in, std::size_t length)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    // Only the pairs the frame really carries are applied.
    const std::size_t inFrame =
        length > proto::PayloadOffset ? (length - proto::PayloadOffset) / 2 : 0;
    const std::size_t count = std::min<std::size_t>(in.param1(), inFrame);
    ChannelBox& ch = box(channel);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t address = in[proto::PayloadOffset + 2 * k];
        const std::uint8_t value = in[proto::PayloadOffset + 2 * k + 1];
        if (address == proto::reg::BankSelect) {
            ch.bank = value;
            continue;
        }
        ch.registers.at(static_cast<std::size_t>(ch.bank) * RegistersPerBank + address) = value;
        if (ch.bank == proto::reg::UniformityBank)
            ch.uniformityPort.Write(address, value, ch.uniformity);
    }
    InputReport reply;
    reply.setCode(proto::reply::RegistersWritten);
    reply[proto::ChannelOffset] = static_cast<std::uint8_t>(channel);
    reply[proto::Param1Offset] = static_cast<std::uint8_t>(count);
    Send(reply);
}

void BoxSimulator::OnReadRegisters(const OutputReport& in, std::size_t length)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    const std::uint8_t bank = in.param2();
    // Bounded by the request limit, by the addresses the frame carries and by
    // the pairs the reply frame can hold.
    const std::size_t asked =
        length > proto::PayloadOffset ? (length - proto::PayloadOffset + 1) / 2 : 0;
    const std::size_t fits = config_.inputReportLength > proto::PayloadOffset
                                 ? (config_.inputReportLength - proto::PayloadOffset) / 2
                                 : 0;
    const std::size_t count =
        std::min({static_cast<std::size_t>(in.param1()), proto::MaxRegisterRead, asked, fits});
    const ChannelBox& ch = box(channel);
    InputReport reply;
    reply.setCode(proto::reply::RegistersRead);
    reply[proto::ChannelOffset] = static_cast<std::uint8_t>(channel);
    reply[proto::Param1Offset] = static_cast<std::uint8_t>(count);
    reply[proto::Param2Offset] = bank;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t address = in[proto::PayloadOffset + 2 * k];
        // The bank select register reads as the bank it addresses.
        const std::uint8_t value =
            address == proto::reg::BankSelect
                ? bank
                : ch.registers.at(static_cast<std::size_t>(bank) * RegistersPerBank + address);
        reply[proto::PayloadOffset + 2 * k] = address;
        reply[proto::PayloadOffset + 2 * k + 1] = value;
    }
    Send(reply);
}

void BoxSimulator::OnTextCommand(const OutputReport& in, std::size_t length)
{
    const int channel = in.channel();
    if (channel >= ChannelCount || length < TextLineEnd || in[proto::TextCrOffset] != '\r' ||
        in[proto::TextLfOffset] != '\n')
        return Ignore();
    TextLine line;
    line.channel = static_cast<std::uint8_t>(channel);
    if (!ParseTextLine(in.text(proto::TextPrefixOffset, TextLineLength), line))
        return Ignore();
    ApplyText(line);
    Ack(in);
}

void BoxSimulator::ApplyText(const TextLine& line)
{
    textLines_.push_back(line);
    while (textLines_.size() > MaxTextLines)
        textLines_.pop_front();
    ChannelBox& ch = box(line.channel);
    ch.text[line.mnemonic] = line;
    // Loading a warp program puts the slot's tables into the channel.
    if (line.mnemonic == proto::mn::LoadWarpProgram && line.value && !line.tenths) {
        const int slot = *line.value - WarpProgramBase;
        if (slot >= 0 && slot < SlotCount && slots_.at(static_cast<std::size_t>(slot))) {
            const WarpSlot& saved = *slots_.at(static_cast<std::size_t>(slot));
            ch.meshX = saved.meshX;
            ch.meshY = saved.meshY;
            ch.uniformity = saved.uniformity;
        }
    }
}

} // namespace zevir
