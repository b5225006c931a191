#include "alignrun/AlignRun.h"

#include <QStringList>

#include <opencv2/core.hpp>

#include <cstring>
#include <memory>

#include "warp/UndoStore.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"
#include "warp/WarpModel.h"

namespace zevir {

namespace {

QImage GreyImage(const cv::Mat& grey)
{
    QImage image(grey.cols, grey.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.rows; ++y)
        std::memcpy(image.scanLine(y), grey.ptr(y), static_cast<std::size_t>(grey.cols));
    return image;
}

cv::Mat GreyMat(const QImage& frame)
{
    const QImage grey = frame.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat out(grey.height(), grey.width(), CV_8UC1);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(out.ptr(y), grey.constScanLine(y), static_cast<std::size_t>(grey.width()));
    return out;
}

// "CH 1", "CH 1 and CH 3", "CH 1, CH 2 and CH 4".
QString ChannelList(const BoxStepQueue::Failed& channels)
{
    QStringList names;
    for (const int ch : channels)
        names << QStringLiteral("CH %1").arg(ch + 1);
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The warp of a channel as the alignment replaces it, and its blend widths.
void TakeAlignedWarp(const ChannelState& from, ChannelState& to)
{
    to.OutputWidth = from.OutputWidth;
    to.OutputHeight = from.OutputHeight;
    to.GridMode = from.GridMode;
    to.ActiveCols = from.ActiveCols;
    to.ActiveRows = from.ActiveRows;
    to.LastMeshCol = from.LastMeshCol;
    to.LastMeshRow = from.LastMeshRow;
    to.LatticeX = from.LatticeX;
    to.LatticeY = from.LatticeY;
    to.ControlGrid = from.ControlGrid;
    to.GridOffset = from.GridOffset;
    to.CornerBase = from.CornerBase;
    to.CornerOffset = from.CornerOffset;
    to.CornerPos = from.CornerPos;
    to.CursorCol = from.CursorCol;
    to.CursorRow = from.CursorRow;
    to.EdgeLeft = from.EdgeLeft;
    to.EdgeRight = from.EdgeRight;
    to.EdgeTop = from.EdgeTop;
    to.EdgeBottom = from.EdgeBottom;
}

QSize InputOf(const ChannelState& c)
{
    if (c.InputWidth > 0 && c.InputHeight > 0)
        return {c.InputWidth, c.InputHeight};
    return {c.OutputWidth, c.OutputHeight};
}

} // namespace

AlignRun::AlignRun(Tool& tool, CameraSource& camera, PatternOutputs& outputs, QObject* parent)
    : QObject(parent)
    , tool_(tool)
    , camera_(camera)
    , outputs_(outputs)
    , queue_({[&tool] {
                  return tool.state().connected() &&
                         (tool.state().waiting() || tool.meshUpload().running());
              },
              [&tool] { return tool.state().connected(); },
              [&tool] { return tool.runner().unconfirmed(); }})
    , boxState_(tool, queue_)
{
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, [this] {
        awaiting_ = true;
        camera_.RequestFrame();
    });
    connect(&camera_, &CameraSource::frameCaptured, this, &AlignRun::TakeFrame);
}

AlignRun::~AlignRun()
{
    // A window closed in the middle takes its patterns down; the box is put
    // back by Cancel(), which the window calls before it goes.
    settle_.stop();
    queue_.Drop();
}

QString AlignRun::Start(const AlignPlan& plan)
{
    if (phase_ != Phase::Idle)
        return QStringLiteral("An alignment is already running.");
    const ToolState& s = tool_.state();
    if (!s.connected())
        return QStringLiteral("No box is connected.");
    frames_.clear();
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const int output = plan.outputOf.at(static_cast<std::size_t>(ch));
        if (output < 0)
            continue;
        if (output >= outputs_.count())
            return QStringLiteral("CH %1: there is no display output %2.")
                .arg(ch + 1)
                .arg(output + 1);
        const ChannelState& c = s.channels.at(static_cast<std::size_t>(ch));
        if ((s.ActiveChannelMask & (1u << ch)) == 0 || c.OutputWidth <= 0 || c.OutputHeight <= 0)
            return QStringLiteral("CH %1 is not reported by the box.").arg(ch + 1);
        const QSize input = InputOf(c);
        auto patterns = std::make_unique<align::PatternSet>(input);
        auto& cap = captures_.at(static_cast<std::size_t>(ch));
        cap = {input, QSize(c.OutputWidth, c.OutputHeight), {}};
        for (int f = 0; f < patterns->FrameCount(); ++f)
            frames_.push_back({ch, f});
        patterns_.at(static_cast<std::size_t>(ch)) = std::move(patterns);
    }
    if (frames_.empty())
        return QStringLiteral("Choose an output for at least one channel.");

    plan_ = plan;
    unready_.clear();
    notInBox_.clear();
    outcome_.clear();
    captured_ = 0;
    total_ = static_cast<int>(frames_.size());
    phase_ = Phase::Preparing;
    camera_.Start();
    for (int ch = 0; ch < ChannelCount; ++ch)
        if (Planned(ch))
            boxState_.QueuePrepare(ch);
    emit progress(0, total_);
    queue_.Run([this](const BoxStepQueue::Failed& failed) {
        if (!failed.empty()) {
            // Frames of a box that is not ready would show its own set-up.
            outputs_.ClearAll();
            unready_ = failed;
            PutBack(Phase::Done, false);
            return;
        }
        phase_ = Phase::Capturing;
        ShowNextFrame();
    });
    return {};
}

void AlignRun::ShowNextFrame()
{
    if (captured_ >= total_) {
        // The box goes back to the operator's values while the result is
        // worked out and looked at; only Accept changes it.
        outputs_.ClearAll();
        for (int ch = 0; ch < ChannelCount; ++ch)
            if (Planned(ch))
                boxState_.QueueRestore(ch);
        queue_.Run([this](const BoxStepQueue::Failed&) {
            // What did not reach the box now is sent again by Accept or
            // Cancel, which tell how that went.
            phase_ = Phase::Captured;
            emit captured();
        });
        return;
    }
    const Frame& f = frames_.at(static_cast<std::size_t>(captured_));
    // Only the channel being looked at lights the screen.
    const QImage black = [&] {
        QImage b(8, 8, QImage::Format_Grayscale8);
        b.fill(0);
        return b;
    }();
    for (int output = 0; output < outputs_.count(); ++output)
        outputs_.Show(output, black);
    const auto& patterns = *patterns_.at(static_cast<std::size_t>(f.channel));
    outputs_.Show(plan_.outputOf.at(static_cast<std::size_t>(f.channel)),
                  GreyImage(patterns.Frame(f.index)));
    settle_.start(plan_.settleMs);
}

void AlignRun::TakeFrame(const QImage& frame)
{
    if (phase_ != Phase::Capturing || !awaiting_ || frame.isNull())
        return;
    awaiting_ = false;
    const Frame& f = frames_.at(static_cast<std::size_t>(captured_));
    captures_.at(static_cast<std::size_t>(f.channel)).frames.push_back(GreyMat(frame));
    ++captured_;
    emit progress(captured_, total_);
    ShowNextFrame();
}

QImage AlignRun::WhiteView() const
{
    cv::Mat view;
    for (const auto& cap : captures_) {
        if (cap.frames.empty())
            continue;
        const cv::Mat& white = cap.frames.at(align::PatternSet::WhiteFrame);
        if (view.empty())
            view = white.clone();
        else if (view.size() == white.size())
            view = cv::max(view, white);
    }
    return view.empty() ? QImage() : GreyImage(view);
}

void AlignRun::Solve(const std::optional<align::Corners>& corners)
{
    if (phase_ != Phase::Captured && phase_ != Phase::Solved)
        return;
    align::AlignOptions options;
    options.mode = plan_.mode;
    options.corners = corners;
    phase_ = Phase::Solving;
    // The thread works on its own copy (the frames' pixels are shared and
    // only read) and hands the result back through the event loop; a run
    // cancelled or gone meanwhile never sees it.
    auto out = std::make_shared<align::AlignResult>();
    QThread* thread = QThread::create(
        [captures = captures_, options, out] { *out = align::SolveAlignment(captures, options); });
    connect(thread, &QThread::finished, this, [this, thread, out] {
        if (solver_ != thread || phase_ != Phase::Solving)
            return;
        solver_ = nullptr;
        result_ = *out;
        phase_ = Phase::Solved;
        emit solved();
    });
    // After the handler above: the result is taken before the thread goes.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    solver_ = thread;
    thread->start();
}

void AlignRun::Accept()
{
    if (phase_ != Phase::Solved || !result_.ok()) {
        Cancel();
        return;
    }
    phase_ = Phase::Applying;
    // The warps and their tables are worked out on a thread of their own,
    // from a copy of the tool's state; the result replaces only the aligned
    // channels' warps and blend widths, in one step, when it comes back.
    auto work = std::make_shared<Applied>();
    work->state = std::make_unique<ToolState>(tool_.state());
    QThread* thread = QThread::create([work, result = result_] {
        ToolState& s = *work->state;
        align::ApplyAlignment(s, result);
        for (int ch = 0; ch < ChannelCount; ++ch) {
            if (!result.channels[static_cast<std::size_t>(ch)].aligned)
                continue;
            s.CurrentChannel = ch;
            try {
                CopyGridToWork(s);
                CalcWarpTable(s);
                work->tables.at(static_cast<std::size_t>(ch)) =
                    AlignBoxState::MeshTables{s.MeshX, s.MeshY};
            } catch (const WarpMathError&) {
                // The step computes it again and keeps the box's tables.
            }
        }
    });
    connect(thread, &QThread::finished, this, [this, thread, work] {
        if (applier_ != thread)
            return;
        applier_ = nullptr;
        if (phase_ == Phase::Applying)
            TakeApplied(*work);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    applier_ = thread;
    thread->start();
}

void AlignRun::TakeApplied(const Applied& work)
{
    ToolState& s = tool_.state();
    // One undo step per aligned channel takes its new warp back.
    const WarpSnapshots before = TakeWarpSnapshots(s);
    for (int ch = 0; ch < ChannelCount; ++ch)
        if (result_.channels[static_cast<std::size_t>(ch)].aligned)
            TakeAlignedWarp(work.state->channels.at(static_cast<std::size_t>(ch)),
                            s.channels.at(static_cast<std::size_t>(ch)));
    PushChangedWarps(s, before);
    if (const auto& own = work.tables.at(static_cast<std::size_t>(s.CurrentChannel & 3))) {
        s.MeshX = own->first;
        s.MeshY = own->second;
    }
    tool_.context().ui().UpdataChannelData();
    PutBack(Phase::Done, true, &work.tables);
}

void AlignRun::Cancel()
{
    if (phase_ == Phase::Idle || phase_ == Phase::Done || phase_ == Phase::Restoring)
        return;
    settle_.stop();
    awaiting_ = false;
    queue_.Drop();
    outputs_.ClearAll();
    // The tool's values are the operator's throughout: the box gets them back
    // and the window shows the channel the tool works on.
    tool_.context().ui().UpdataChannelData();
    PutBack(Phase::Done, false);
}

void AlignRun::PutBack(Phase after, bool accepted, const AlignedTables* tables)
{
    camera_.Stop();
    phase_ = Phase::Restoring;
    for (int ch = 0; ch < ChannelCount; ++ch)
        if (Planned(ch))
            boxState_.QueueRestore(ch, tables != nullptr ? tables->at(static_cast<std::size_t>(ch))
                                                         : std::nullopt);
    queue_.Run([this, after, accepted](const BoxStepQueue::Failed& failed) {
        phase_ = after;
        Tell(accepted, failed);
        emit finished(accepted);
    });
}

void AlignRun::Tell(bool accepted, const BoxStepQueue::Failed& failed)
{
    notInBox_ = failed;
    const QString why = QStringLiteral("the link went down or the box did not confirm");
    if (!unready_.empty()) {
        outcome_ = QStringLiteral("The alignment stopped: %1 could not be made ready for the "
                                  "camera (%2).")
                       .arg(ChannelList(unready_), why);
        if (!failed.empty())
            outcome_ +=
                QStringLiteral(" %1 may still show the camera's set-up.").arg(ChannelList(failed));
    } else if (failed.empty()) {
        outcome_ = accepted ? QStringLiteral("The new alignment is in the box.")
                            : QStringLiteral("Cancelled: the box is as it was.");
    } else if (accepted) {
        outcome_ = QStringLiteral("The new alignment did not reach the box on %1 (%2); the tool "
                                  "holds it.")
                       .arg(ChannelList(failed), why);
    } else {
        outcome_ = QStringLiteral("Cancelled, but %1 could not be put back (%2): the box may "
                                  "still show the camera's set-up there.")
                       .arg(ChannelList(failed), why);
    }
    const bool ok = failed.empty() && unready_.empty();
    tool_.context().ui().ShowOperationOutcome(
        {ok ? OperationResult::Done : OperationResult::Failed, outcome_.toStdString(), !ok});
}

} // namespace zevir
