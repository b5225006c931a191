/*
 * Decodes each command report into a change of the box's state and builds the reply. Handle()
 * takes the lock, picks a private handler by command code, and the handler either checks its input
 * and acts or ends in Ignore(). Mesh and uniformity uploads arrive in packets and gather in
 * pending tables shared by all channels. OnMeshCommit() copies the pending meshes into one
 * channel, and OnSaveWarpMap() does the same for uniformity before it fills a warp slot. Slots
 * come back through a text line, profiles through their own command. The public getters and
 * setters take the same lock, so handlers must not call them.
 */
#include "sim/BoxModel.h"

#include <algorithm>
#include <stdexcept>

namespace zevir {

namespace {

// Bytes one mesh column takes in a packet: one word for each row.
constexpr std::size_t MeshColumnBytes =
    static_cast<std::size_t>(MeshTable::Rows) * proto::MeshWordBytes;
constexpr std::size_t UniPacketEntries = proto::UniEntriesPerPacket;
constexpr std::size_t UniPacketCount = proto::UniPacketCount;
// The text runs from its prefix up to, but not including, the CR.
constexpr std::size_t TextLineLength = proto::TextCrOffset - proto::TextPrefixOffset;
// Smallest frame length that still includes the LF, hence the + 1 on its offset.
constexpr std::size_t TextLineEnd = proto::TextLfOffset + 1;

// Keeps a report length within 1..ReportSize, so 0 becomes 1. BoxSimulator::Read() copies at most
// this many bytes of a reply: with a length of 0 a delivered reply would look like a timeout, and
// a larger one would run past the report's bytes.
std::size_t BoundLength(std::size_t length)
{
    return std::clamp<std::size_t>(length, 1, proto::ReportSize);
}

// Writes one width and height pair per channel in channel order, each value as 16 bits with the
// width first.
void PutResolutions(InputReport& r, std::size_t offset,
                    const std::array<Resolution, ChannelCount>& pairs)
{
    for (std::size_t c = 0; c < pairs.size(); ++c) {
        const std::size_t at = offset + proto::ResolutionPairBytes * c;
        r.writeU16(at, pairs[c].width);
        r.writeU16(at + sizeof(std::uint16_t), pairs[c].height);
    }
}

// The reply carries the pairs of all channels; `channel` only fills the channel byte and does not
// select among them.
InputReport ResolutionReport(std::uint32_t code, std::uint8_t channel,
                             const std::array<Resolution, ChannelCount>& pairs)
{
    InputReport r;
    r.setCode(code);
    r[proto::ChannelOffset] = channel;
    PutResolutions(r, proto::ResolutionReplyOffset, pairs);
    return r;
}

InputReport Ack(const OutputReport& in)
{
    // The tool reads only the code of an acknowledgement; the channel or
    // packet index and the first parameter are echoed for the log.
    InputReport reply;
    reply.setCode(in.code());
    reply[proto::ChannelOffset] = in[proto::ChannelOffset];
    reply[proto::Param1Offset] = in[proto::Param1Offset];
    return reply;
}

// The banks lie one after another in one flat vector, so bank 2, address 5 is at 2 *
// RegistersPerBank + 5. An address of RegistersPerBank or more would land in the next bank, where
// the vector's own bounds check may not notice it.
std::size_t RegisterIndex(std::size_t bank, std::size_t address)
{
    return bank * BoxModel::RegistersPerBank + address;
}

} // namespace

BoxModel::BoxModel(const BoxConfig& config)
{
    // Goes through Configure() so that the first configuration gets the same length bounds as
    // later ones.
    Configure(config);
}

// ---- What the box reports about itself --------------------------------------------

BoxConfig BoxModel::Config() const
{
    std::lock_guard lock(mutex_);
    return config_;
}

void BoxModel::Configure(const BoxConfig& config)
{
    std::lock_guard lock(mutex_);
    config_ = config;
    // The plain copy above brought in the lengths as given; these two lines replace them with
    // bounded ones before the lock is released.
    config_.outputReportLength = BoundLength(config.outputReportLength);
    config_.inputReportLength = BoundLength(config.inputReportLength);
}

void BoxModel::SetInputResolution(int channel, Resolution resolution)
{
    std::lock_guard lock(mutex_);
    // A negative channel turns into a huge index in the cast, so at() throws for it just as for
    // one that is too large.
    config_.input.at(static_cast<std::size_t>(channel)) = resolution;
}

void BoxModel::SetOutputResolution(int channel, Resolution resolution)
{
    std::lock_guard lock(mutex_);
    config_.output.at(static_cast<std::size_t>(channel)) = resolution;
}

std::size_t BoxModel::OutputReportLength() const
{
    std::lock_guard lock(mutex_);
    return config_.outputReportLength;
}

std::size_t BoxModel::InputReportLength() const
{
    std::lock_guard lock(mutex_);
    return config_.inputReportLength;
}

// The channel byte is passed on unchecked, so a report can name a channel the box does not have.
InputReport BoxModel::InputResolutionReport(std::uint8_t channel) const
{
    std::lock_guard lock(mutex_);
    return ResolutionReport(proto::reply::InputResolution, channel, config_.input);
}

InputReport BoxModel::OutputResolutionReport(std::uint8_t channel) const
{
    std::lock_guard lock(mutex_);
    return ResolutionReport(proto::reply::OutputResolution, channel, config_.output);
}

std::size_t BoxModel::IgnoredCount() const
{
    std::lock_guard lock(mutex_);
    return ignored_;
}

// ---- Stored state -----------------------------------------------------------------

std::uint8_t BoxModel::Register(int channel, int bank, int address) const
{
    // Both are checked separately because a bad address can still give a valid index into the flat
    // vector. The channel is checked by box().
    if (bank < 0 || bank >= BankCount || address < 0 || address >= RegistersPerBank)
        throw std::out_of_range("register");
    std::lock_guard lock(mutex_);
    // Reads as the bank asked for, whatever byte is stored there, as it does in OnReadRegisters().
    if (address == proto::reg::BankSelect)
        return static_cast<std::uint8_t>(bank);
    return box(channel).registers.at(
        RegisterIndex(static_cast<std::size_t>(bank), static_cast<std::size_t>(address)));
}

// Changes the stored byte only. Unlike a WriteRegisters command, it neither switches the channel's
// selected bank nor passes the value to the uniformity port.
void BoxModel::SetRegister(int channel, int bank, int address, std::uint8_t value)
{
    if (bank < 0 || bank >= BankCount || address < 0 || address >= RegistersPerBank)
        throw std::out_of_range("register");
    std::lock_guard lock(mutex_);
    box(channel).registers.at(
        RegisterIndex(static_cast<std::size_t>(bank), static_cast<std::size_t>(address))) = value;
}

std::optional<int> BoxModel::TextValue(int channel, std::string_view mnemonic) const
{
    // LastText() takes the lock. Taking it here as well would lock a non-recursive mutex twice. An
    // empty result means either that no such line was received or that the last one had no value.
    const auto line = LastText(channel, mnemonic);
    return line ? line->value : std::nullopt;
}

std::optional<TextLine> BoxModel::LastText(int channel, std::string_view mnemonic) const
{
    std::lock_guard lock(mutex_);
    const auto& text = box(channel).text;
    // The map's transparent comparator lets the string_view be looked up without building a
    // std::string.
    const auto it = text.find(mnemonic);
    if (it == text.end())
        return std::nullopt;
    return it->second;
}

// ---- Commands ---------------------------------------------------------------------

std::optional<InputReport> BoxModel::Handle(const OutputReport& in, std::size_t length)
{
    // Held until the handler returns, so a getter on another thread sees a command's effects whole
    // or not at all.
    std::lock_guard lock(mutex_);
    // Without a whole code the frame means nothing; bytes past the end read as 0.
    if (length < proto::ChannelOffset)
        return Ignore();
    switch (in.code()) {
    case proto::cmd::GetVersion:
        return OnVersion();
    case proto::cmd::GetInformation:
        return OnInformation();
    case proto::cmd::SelectChannel:
        return OnSelectChannel(in);
    case proto::cmd::ResetBoxWarp:
        return OnResetWarp(in);
    case proto::cmd::ResetAll:
        return OnResetAll(in);
    case proto::cmd::EdgeBlendMarker:
        return OnMarker(in);
    case proto::cmd::ResetUniformity:
        return OnResetUniformity(in);
    case proto::cmd::SaveWarpMap:
        return OnSaveWarpMap(in);
    case proto::cmd::SaveProfile:
        return OnProfile(in, true);
    case proto::cmd::LoadProfile:
        return OnProfile(in, false);
    case proto::cmd::MeshXPacket:
        return OnMeshPacket(in, length, true);
    case proto::cmd::MeshYPacket:
        return OnMeshPacket(in, length, false);
    case proto::cmd::MeshCommit:
        return OnMeshCommit(in, length);
    case proto::cmd::UniGainPacket:
        return OnUniformityPacket(in, length, true);
    case proto::cmd::UniOffsetPacket:
        return OnUniformityPacket(in, length, false);
    case proto::cmd::WriteRegisters:
        return OnWriteRegisters(in, length);
    case proto::cmd::ReadRegisters:
        return OnReadRegisters(in, length);
    case proto::cmd::TextCommand:
        return OnTextCommand(in, length);
    default:
        return Ignore();
    }
}

// Handlers call this before they change any state; a check added after the first write would break
// the promise that an ignored command changes nothing. The empty result makes BoxSimulator send no
// reply.
BoxModel::Reply BoxModel::Ignore()
{
    ++ignored_;
    return std::nullopt;
}

// The version bytes start where other replies have their channel, so this reply names no channel.
BoxModel::Reply BoxModel::OnVersion() const
{
    InputReport reply;
    reply.setCode(proto::reply::Version);
    for (std::size_t i = 0; i < config_.version.size(); ++i)
        reply[proto::ChannelOffset + i] = config_.version[i];
    return reply;
}

// Built from config_ at the time of the request, so a resolution set just before is already in it.
BoxModel::Reply BoxModel::OnInformation() const
{
    InputReport reply;
    reply.setCode(proto::reply::Information);
    PutResolutions(reply, proto::OutputResolutionOffset, config_.output);
    reply[proto::InfoEdgeBlendOffset] = config_.edgeBlend ? 1 : 0;
    reply.writeU16(proto::InfoModelCodeOffset, config_.modelCode);
    PutResolutions(reply, proto::InfoInputResolutionOffset, config_.input);
    return reply;
}

BoxModel::Reply BoxModel::OnSelectChannel(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    // Only remembered for SelectedChannel() and SelectedTab(). The other handlers take their
    // channel from their own report, not from this selection.
    selectedChannel_ = channel;
    selectedTab_ = in.param1();
    return Ack(in);
}

// Resets the live meshes only. The pending ones stay, so a later MeshCommit still installs the
// last upload.
BoxModel::Reply BoxModel::OnResetWarp(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    box(channel).meshX = IdentityMeshX();
    box(channel).meshY = IdentityMeshY();
    return Ack(in);
}

// Applies to every channel, whatever the channel byte says. Registers, selected banks, text
// settings, profiles, warp slots, commit counts and the pending tables are kept.
BoxModel::Reply BoxModel::OnResetAll(const OutputReport& in)
{
    for (auto& ch : channels_) {
        ch.meshX = IdentityMeshX();
        ch.meshY = IdentityMeshY();
        ch.uniformity = UniformityTables::Neutral();
        ch.marker = false;
    }
    ++resetAllCount_;
    return Ack(in);
}

BoxModel::Reply BoxModel::OnMarker(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    box(channel).marker = in.param1() != 0;
    return Ack(in);
}

// The pending tables are not reset, so a later SaveWarpMap puts the last upload back into the
// channel.
BoxModel::Reply BoxModel::OnResetUniformity(const OutputReport& in)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    box(channel).uniformity = UniformityTables::Neutral();
    return Ack(in);
}

BoxModel::Reply BoxModel::OnSaveWarpMap(const OutputReport& in)
{
    const int channel = in.channel();
    const int slot = in.param1();
    if (channel >= ChannelCount || slot >= SlotCount)
        return Ignore();
    // The uniformity tables uploaded just before belong to the channel saved.
    ChannelBox& ch = box(channel);
    ch.uniformity = pendingUniformity_;
    // The slot gets its own copy, so later changes to the channel do not reach it. Slots are
    // shared by all channels and a second save overwrites the first. The pending tables are not
    // cleared: another save without a new upload uses the same ones.
    slots_.at(static_cast<std::size_t>(slot)) =
        WarpSlot{static_cast<std::uint8_t>(channel), ch.meshX, ch.meshY, ch.uniformity};
    return Ack(in);
}

// Saves or loads one of the channel's own profiles. Loading one that was never saved changes
// nothing but is still acknowledged.
BoxModel::Reply BoxModel::OnProfile(const OutputReport& in, bool save)
{
    const int channel = in.channel();
    const int index = in.param1();
    if (channel >= ChannelCount || index >= ProfileCount)
        return Ignore();
    ChannelBox& ch = box(channel);
    auto& profile = ch.profiles.at(static_cast<std::size_t>(index));
    if (save) {
        // The text is copied through iterators because the two maps have different comparators and
        // so are different types.
        profile = BoxProfile{ch.meshX, ch.meshY, ch.uniformity, {ch.text.begin(), ch.text.end()}};
    } else if (profile) {
        // The meshes go straight into the live tables; the pending ones and the commit count are
        // untouched.
        ch.meshX = profile->meshX;
        ch.meshY = profile->meshY;
        ch.uniformity = profile->uniformity;
        // Merged into the current settings: a mnemonic the profile lacks keeps its present line.
        // As ApplyText() is not used, a restored warp program line loads no slot and the history
        // of received lines does not grow.
        for (const auto& [mnemonic, line] : profile->text)
            ch.text[mnemonic] = line;
    }
    return Ack(in);
}

// Here the channel byte holds the first column and the first parameter the number of columns. The
// packet names no channel; that comes with the commit.
BoxModel::Reply BoxModel::OnMeshPacket(const OutputReport& in, std::size_t length, bool isX)
{
    const std::size_t first = in.channel();
    const std::size_t count = in.param1();
    // The frame must hold all the columns it announces, even those past the table's edge that are
    // then dropped.
    if (first >= static_cast<std::size_t>(MeshTable::Cols) || count == 0 ||
        count > static_cast<std::size_t>(proto::MeshColumnsPerPacket) ||
        length < proto::PayloadOffset + count * MeshColumnBytes)
        return Ignore();
    MeshTable& table = isX ? pendingX_ : pendingY_;
    // With `first` at Cols - 1 and a count of 3, only one column is stored and the other two are
    // skipped.
    const std::size_t last = std::min(first + count, static_cast<std::size_t>(MeshTable::Cols));
    for (std::size_t col = first; col < last; ++col) {
        const std::size_t base = proto::PayloadOffset + (col - first) * MeshColumnBytes;
        // Columns follow one another in the payload, each with its rows in order.
        for (int row = 0; row < MeshTable::Rows; ++row)
            table.at(static_cast<int>(col), row) =
                in.readU16(base + proto::MeshWordBytes * static_cast<std::size_t>(row));
    }
    return Ack(in);
}

// Makes the uploaded meshes live for one channel. It does not check that all columns have arrived:
// those not sent keep their earlier pending values. The pending tables stay, so a second commit
// can give another channel the same warp.
BoxModel::Reply BoxModel::OnMeshCommit(const OutputReport& in, std::size_t length)
{
    if (length < proto::MeshCommitEnd)
        return Ignore();
    // The channel is a 32-bit value here, not a single byte, and is compared unsigned before it is
    // narrowed to int.
    const std::uint32_t channel = in.readU32(proto::ChannelOffset);
    if (channel >= static_cast<std::uint32_t>(ChannelCount))
        return Ignore();
    ChannelBox& ch = box(static_cast<int>(channel));
    ch.meshX = pendingX_;
    ch.meshY = pendingY_;
    ++ch.commits;
    return Ack(in);
}

// Here the channel byte holds the packet's index. Packets may come in any order, as each finds its
// place in the table from that index alone.
BoxModel::Reply BoxModel::OnUniformityPacket(const OutputReport& in, std::size_t length,
                                             bool isGain)
{
    const std::size_t index = in.channel();
    if (index >= UniPacketCount)
        return Ignore();
    const std::size_t first = index * UniPacketEntries;
    // The last packet may be partly filled. If packets held 100 entries and the table 250, packet
    // 2 would start at 200 and carry min(100, 50) = 50.
    const std::size_t count = std::min(UniPacketEntries, UniEntries - first);
    const bool last = index + 1 == UniPacketCount;
    // Only the last offset packet carries the enable byte, so it alone must reach that far; the
    // last gain packet needs just its entries.
    const std::size_t needed = (!isGain && last)
                                   ? proto::UniEnableByte + 1
                                   : proto::PayloadOffset + count * proto::UniEntryBytes;
    if (length < needed)
        return Ignore();
    auto& table = isGain ? pendingUniformity_.gain : pendingUniformity_.offset;
    // Entries are signed but travel as raw 32-bit words: 0xFFFFFFFF is stored as -1.
    for (std::size_t k = 0; k < count; ++k)
        table.at(first + k) =
            static_cast<std::int32_t>(in.readU32(proto::PayloadOffset + proto::UniEntryBytes * k));
    if (!isGain && last)
        pendingUniformity_.enable = in[proto::UniEnableByte];
    return Ack(in);
}

// Applies address and value pairs in the order sent. The order matters, since a write to the bank
// select register decides where the pairs after it go.
BoxModel::Reply BoxModel::OnWriteRegisters(const OutputReport& in, std::size_t length)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    // Only the pairs the frame really carries are applied.
    const std::size_t inFrame = length > proto::PayloadOffset
                                    ? (length - proto::PayloadOffset) / proto::RegisterPairBytes
                                    : 0;
    // If the frame announces 10 pairs but holds 3, then 3 are applied and the reply says 3. Bank
    // selects count as pairs too.
    const std::size_t count = std::min<std::size_t>(in.param1(), inFrame);
    ChannelBox& ch = box(channel);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = proto::PayloadOffset + proto::RegisterPairBytes * k;
        const std::uint8_t address = in[at];
        const std::uint8_t value = in[at + 1];
        if (address == proto::reg::BankSelect) {
            // Stays selected for the channel's later reports as well, until another bank select.
            ch.bank = value;
            continue;
        }
        ch.registers.at(RegisterIndex(ch.bank, address)) = value;
        // Writes in this bank are stored like others and also handed to the port, together with
        // the channel's live tables rather than the pending ones.
        if (ch.bank == proto::reg::UniformityBank)
            ch.uniformityPort.Write(address, value, ch.uniformity);
    }
    InputReport reply;
    reply.setCode(proto::reply::RegistersWritten);
    reply[proto::ChannelOffset] = static_cast<std::uint8_t>(channel);
    reply[proto::Param1Offset] = static_cast<std::uint8_t>(count);
    return reply;
}

BoxModel::Reply BoxModel::OnReadRegisters(const OutputReport& in, std::size_t length)
{
    const int channel = in.channel();
    if (channel >= ChannelCount)
        return Ignore();
    // The bank comes from the request, so a read neither uses nor changes the bank that writes
    // have selected.
    const std::uint8_t bank = in.param2();
    // Bounded by the request limit, by the addresses the frame carries and by
    // the pairs the reply frame can hold. The last address needs no value byte.
    const std::size_t asked = length > proto::PayloadOffset
                                  ? (length - proto::PayloadOffset + 1) / proto::RegisterPairBytes
                                  : 0;
    // BoxSimulator::Read() cuts replies to this length, so pairs beyond it would be counted but
    // never arrive.
    const std::size_t fits =
        config_.inputReportLength > proto::PayloadOffset
            ? (config_.inputReportLength - proto::PayloadOffset) / proto::RegisterPairBytes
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
        const std::size_t at = proto::PayloadOffset + proto::RegisterPairBytes * k;
        const std::uint8_t address = in[at];
        // The bank select register reads as the bank it addresses.
        const std::uint8_t value = address == proto::reg::BankSelect
                                       ? bank
                                       : ch.registers.at(RegisterIndex(bank, address));
        // Each pair sits at the same offset as in the request, with the value byte filled in.
        reply[at] = address;
        reply[at + 1] = value;
    }
    return reply;
}

BoxModel::Reply BoxModel::OnTextCommand(const OutputReport& in, std::size_t length)
{
    const int channel = in.channel();
    // The CR and LF are expected at fixed offsets, so a shorter text must still fill the whole
    // field.
    if (channel >= ChannelCount || length < TextLineEnd ||
        in[proto::TextCrOffset] != proto::TextCr || in[proto::TextLfOffset] != proto::TextLf)
        return Ignore();
    const auto line = TextLine::Parse(static_cast<std::uint8_t>(channel),
                                      in.text(proto::TextPrefixOffset, TextLineLength));
    if (!line)
        return Ignore();
    ApplyText(*line);
    return Ack(in);
}

// Records a parsed line twice: in the history of all channels, and as the channel's latest line
// for its mnemonic.
void BoxModel::ApplyText(const TextLine& line)
{
    textLines_.push_back(line);
    // Drops the oldest lines first; the latest line per mnemonic is kept in the channel and is not
    // affected.
    while (textLines_.size() > MaxTextLines)
        textLines_.pop_front();
    ChannelBox& ch = box(line.channel);
    ch.text[line.mnemonic] = line;
    // Loading a warp program puts the slot's tables into the channel.
    if (line.mnemonic == proto::mn::LoadWarpProgram && line.value && !line.tenths) {
        // WarpProgramBase + 3 means slot 3. A number outside the slots, or a slot never saved,
        // leaves the tables alone, though the line is still recorded and acknowledged.
        const int slot = *line.value - proto::WarpProgramBase;
        if (slot >= 0 && slot < SlotCount && slots_.at(static_cast<std::size_t>(slot))) {
            // The slot loads into the channel the line names, which may differ from the one it was
            // saved from.
            const WarpSlot& saved = *slots_.at(static_cast<std::size_t>(slot));
            ch.meshX = saved.meshX;
            ch.meshY = saved.meshY;
            ch.uniformity = saved.uniformity;
        }
    }
}

} // namespace zevir
