#include "alignrun/AlignRun.h"

#include <opencv2/core.hpp>

#include <cstring>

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
    , queue_([&tool] {
        return tool.state().connected() && (tool.state().waiting() || tool.meshUpload().running());
    })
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
    saved_ = s.channels;
    savedChannel_ = s.CurrentChannel;
    captured_ = 0;
    total_ = static_cast<int>(frames_.size());
    phase_ = Phase::Preparing;
    camera_.Start();
    for (int ch = 0; ch < ChannelCount; ++ch)
        if (Planned(ch))
            boxState_.QueuePrepare(ch);
    emit progress(0, total_);
    queue_.Run([this] {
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
        queue_.Run([this] {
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
    ToolState& s = tool_.state();
    // Only the warp and the blend widths change; every other value is the
    // operator's as it was when the run began.
    s.channels = saved_;
    s.CurrentChannel = savedChannel_;
    // One undo step per aligned channel takes its new warp back.
    const WarpSnapshots before = TakeWarpSnapshots(s);
    align::ApplyAlignment(s, result_);
    PushChangedWarps(s, before);
    try {
        CopyGridToWork(s);
        CalcWarpTable(s);
    } catch (const WarpMathError&) {
        // The channel on show keeps the working tables it had.
    }
    tool_.context().ui().UpdataChannelData();
    PutBack(Phase::Done, true);
}

void AlignRun::Cancel()
{
    if (phase_ == Phase::Idle || phase_ == Phase::Done || phase_ == Phase::Restoring)
        return;
    settle_.stop();
    awaiting_ = false;
    queue_.Drop();
    outputs_.ClearAll();
    ToolState& s = tool_.state();
    s.channels = saved_;
    s.CurrentChannel = savedChannel_;
    PutBack(Phase::Done, false);
}

void AlignRun::PutBack(Phase after, bool accepted)
{
    camera_.Stop();
    phase_ = Phase::Restoring;
    for (int ch = 0; ch < ChannelCount; ++ch)
        if (Planned(ch))
            boxState_.QueueRestore(ch);
    queue_.Run([this, after, accepted] {
        phase_ = after;
        emit finished(accepted);
    });
}

} // namespace zevir
