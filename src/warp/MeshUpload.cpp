#include "warp/MeshUpload.h"

#include <array>

namespace zevir {

MeshUpload::MeshUpload(Context& context, ReplyDispatcher& dispatcher)
    : ctx_(context), watchdog_([this] { OnSilence(); })
{
    dispatcher.Register(proto::reply::MeshXTaken, [this](const InputReport&) { OnXTaken(); });
    dispatcher.Register(proto::reply::MeshYTaken, [this](const InputReport&) { OnYTaken(); });
    dispatcher.Register(proto::reply::MeshCommitted,
                        [this](const InputReport&) { OnCommitted(); });
}

void MeshUpload::SendTable()
{
    if (!ctx_.state.connected())
        return;
    ctx_.state.LinkFlags |= link_flag::Waiting;
    ctx_.state.UploadIndex = 0;
    running_ = true;
    SendXTable();
}

void MeshUpload::SendPacket(std::uint32_t code, const MeshTable& table)
{
    const int first = ctx_.state.UploadIndex;
    // Columns past the table (the tail of the last packet) go out as zeros.
    std::array<std::uint8_t, PacketBytes> payload{};
    std::size_t at = 0;
    for (int col = first; col < first + ColumnsPerPacket; ++col) {
        for (int row = 0; row < MeshTable::Rows; ++row, at += 2) {
            if (col < 0 || col >= MeshTable::Cols)
                continue;
            const std::uint16_t w = table.at(col, row);
            payload[at] = static_cast<std::uint8_t>(w & 0xFF);
            payload[at + 1] = static_cast<std::uint8_t>(w >> 8);
        }
    }
    const std::uint8_t rows = first > 120 ? 2 : 3;
    PutTablePacket(ctx_.port.report(), code, static_cast<std::uint8_t>(first & 0xFF), rows,
                   payload);
    ctx_.port.send();
    watchdog_.Arm();
}

void MeshUpload::SendXTable()
{
    SendPacket(proto::cmd::MeshXPacket, ctx_.state.MeshX);
}

void MeshUpload::SendYTable()
{
    SendPacket(proto::cmd::MeshYPacket, ctx_.state.MeshY);
}

void MeshUpload::UpdateWarpTable()
{
    PutMeshCommit(ctx_.port.report(), static_cast<std::uint32_t>(ctx_.state.CurrentChannel));
    ctx_.port.send();
    watchdog_.Arm();
}

void MeshUpload::OnXTaken()
{
    // A reply of a chain that has ended (silence, link down) sends nothing.
    if (!running_ || !ctx_.state.connected())
        return;
    ctx_.state.UploadIndex += ColumnsPerPacket;
    if (ctx_.state.UploadIndex >= MeshTable::Cols) {
        ctx_.state.UploadIndex = 0;
        SendYTable();
    } else {
        SendXTable();
    }
}

void MeshUpload::OnYTaken()
{
    if (!running_ || !ctx_.state.connected())
        return;
    ctx_.state.UploadIndex += ColumnsPerPacket;
    if (ctx_.state.UploadIndex >= MeshTable::Cols)
        UpdateWarpTable();
    else
        SendYTable();
}

void MeshUpload::OnCommitted()
{
    ctx_.ui().AppendLog("Write Done!");
    ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Waiting);
    running_ = false;
    watchdog_.Disarm();
    if (committedHook_)
        committedHook_();
}

void MeshUpload::Abort()
{
    running_ = false;
    watchdog_.Disarm();
}

void MeshUpload::OnSilence()
{
    if (!running_)
        return;
    Abort();
    ctx_.state.LinkFlags &= static_cast<std::uint8_t>(~link_flag::Waiting);
    ctx_.ui().AppendLog("Mesh upload stopped: the box did not answer");
}

}  // namespace zevir
