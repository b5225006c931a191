// One camera alignment from start to accept or cancel, driven by timers and
// the camera's signals: the box is made ready channel by channel, each
// channel's patterns go up on the output that feeds it and one camera frame
// is taken per pattern; the box then gets the operator's values back, and
// after the solve either the result goes to the box like Load Setting, or
// nothing changes.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

#include "align/AlignSolver.h"
#include "align/PatternSet.h"
#include "alignrun/AlignBoxState.h"
#include "alignrun/AlignPlan.h"
#include "alignrun/BoxStepQueue.h"
#include "alignrun/CameraSource.h"
#include "alignrun/PatternOutputs.h"
#include "tool/Tool.h"

namespace zevir {

class AlignRun : public QObject {
    Q_OBJECT
  public:
    enum class Phase {
        Idle,
        Preparing,
        Capturing,
        Captured,
        Solving,
        Solved,
        Applying,
        Restoring,
        Done
    };

    AlignRun(Tool& tool, CameraSource& camera, PatternOutputs& outputs, QObject* parent = nullptr);
    ~AlignRun() override;

    // Starts the run; returns why not (no channel chosen, an output that
    // does not exist, no box) or an empty text.
    QString Start(const AlignPlan& plan);
    // With every frame in: the screen's corners in the camera image, or
    // none for the largest rectangle inside the projectors' light. The solve
    // runs on a thread of its own; solved() follows.
    void Solve(const std::optional<align::Corners>& corners);
    // The result goes into the tool and the box; finished(true) follows.
    // The new warps are worked out on a thread of their own first (phase
    // Applying); Cancel meanwhile drops them.
    void Accept();
    // At any moment: everything goes back as it was; finished(false) follows.
    void Cancel();

    Phase phase() const { return phase_; }
    int framesCaptured() const { return captured_; }
    int framesTotal() const { return total_; }
    const align::AlignResult& result() const { return result_; }
    const AlignPlan& plan() const { return plan_; }
    // A solve still works on its thread (also one a cancel has left behind).
    bool solverRunning() const { return solver_ && solver_->isRunning(); }
    // How the run ended, once finished: what the box holds, in a sentence.
    const QString& outcome() const { return outcome_; }
    // The channels whose last values did not all reach the box.
    const BoxStepQueue::Failed& notInBox() const { return notInBox_; }
    // What the camera saw with every channel's white frame: the picture
    // the screen's corners are picked on.
    QImage WhiteView() const;

  signals:
    void progress(int captured, int total);
    void captured();
    void solved();
    void finished(bool accepted);

  private:
    struct Frame {
        int channel;
        int index;
    };
    using AlignedTables = std::array<std::optional<AlignBoxState::MeshTables>, ChannelCount>;
    // What Accept's thread works out: the tool's state with the new warps,
    // and the tables of each aligned channel.
    struct Applied {
        std::unique_ptr<ToolState> state;
        AlignedTables tables;
    };
    bool Planned(int channel) const
    {
        return plan_.outputOf.at(static_cast<std::size_t>(channel)) >= 0;
    }
    void ShowNextFrame();
    void TakeFrame(const QImage& frame);
    void TakeApplied(const Applied& work);
    void PutBack(Phase after, bool accepted, const AlignedTables* tables = nullptr);
    void Tell(bool accepted, const BoxStepQueue::Failed& failed);

    Tool& tool_;
    CameraSource& camera_;
    PatternOutputs& outputs_;
    BoxStepQueue queue_;
    AlignBoxState boxState_;
    QTimer settle_;

    AlignPlan plan_;
    Phase phase_ = Phase::Idle;
    BoxStepQueue::Failed unready_;
    BoxStepQueue::Failed notInBox_;
    QString outcome_;
    std::vector<Frame> frames_;
    int captured_ = 0, total_ = 0;
    bool awaiting_ = false;
    std::array<std::unique_ptr<align::PatternSet>, ChannelCount> patterns_;
    std::array<align::ChannelCaptures, align::LayoutChannels> captures_;
    align::AlignResult result_;
    QPointer<QThread> solver_;
    QPointer<QThread> applier_;
};

} // namespace zevir
