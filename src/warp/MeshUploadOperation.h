// The mesh upload as one operation: for each channel in line, 42 X packets,
// 42 Y packets and the commit, each sent when the box has acknowledged the one
// before. The tables are copied when the upload is asked for, so what reaches
// the box is what the tool computed then, whatever the tool computes later.
#pragma once

#include <deque>
#include <optional>

#include "link/Context.h"
#include "link/BoxOperation.h"
#include "protocol/MeshTable.h"
#include "protocol/Protocol.h"

namespace zevir {

class MeshUploadOperation : public BoxOperation {
public:
    static constexpr int ColumnsPerPacket = proto::MeshColumnsPerPacket;
    static constexpr int PacketBytes =
        ColumnsPerPacket * MeshTable::Rows * static_cast<int>(proto::MeshWordBytes);  // 468
    static constexpr int PacketsPerTable = (MeshTable::Cols + ColumnsPerPacket - 1) / ColumnsPerPacket;
    static constexpr int ReportsPerChannel = 2 * PacketsPerTable + 1;  // 85

    struct Job {
        int channel = 0;
        MeshTable x;
        MeshTable y;
    };

    MeshUploadOperation(Context& context, Job job);

    Kind kind() const override { return Kind::MeshUpload; }
    Step Start() override;
    bool Expects(std::uint32_t code) const override;
    Step OnReply(const InputReport& reply) override;
    void OnSilence() override;
    void OnAborted() override;
    bool Absorb(BoxOperation& newer) override;
    void DropChannel(int channel) override;
    bool Empty() const override { return !current_ && pending_.empty(); }
    int Channel() const override;
    OperationProgress progress() const override;

    // One packet of a table, as the box takes it: columns first..first+2,
    // 78 words each, little-endian; columns past the table are zeros.
    static void PutMeshPacket(OutputReport& report, std::uint32_t code, const MeshTable& table,
                              int first);

private:
    enum class Phase { X, Y, Commit };

    Step StartJob();
    void SendCurrent();
    std::string ChannelText() const;
    std::string StoppedText() const;

    Context& ctx_;
    std::optional<Job> current_;
    std::deque<Job> pending_;
    Phase phase_ = Phase::X;
    int column_ = 0;         // first column of the packet awaiting its reply
    int sentInJob_ = 0;      // reports of the current job the box has acknowledged
    int doneJobs_ = 0;
    int totalJobs_ = 1;
    bool dropCurrent_ = false;
    std::string committed_;  // channels committed so far, for the outcome
};

}  // namespace zevir
