#include "ui/align/AlignWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "tool/Tool.h"
#include "ui/align/AlignResultView.h"
#include "ui/align/AlignSources.h"
#include "ui/align/CameraView.h"

namespace zevir {

namespace {
constexpr int FlashMs = 1500;
}

AlignWindow::AlignWindow(Tool& tool, std::unique_ptr<AlignSources> sources, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , tool_(tool)
    , sources_(std::move(sources))
{
    setObjectName(QStringLiteral("AlignWindow"));
    setWindowTitle(tr("Align with camera"));
    // The run owns what the box shows and the tool's values until it ends:
    // no other window of the tool takes input while this one is open.
    setWindowModality(Qt::ApplicationModal);
    resize(1100, 760);

    CameraBox = new QComboBox(this);
    CameraBox->setObjectName(QStringLiteral("CameraBox"));
    CameraBox->addItems(sources_->cameraNames());
    View = new CameraView(this);
    View->setObjectName(QStringLiteral("CameraView"));

    auto* channels = new QGridLayout;
    channels->addWidget(new QLabel(tr("Camera"), this), 0, 0);
    channels->addWidget(CameraBox, 0, 1, 1, 2);
    PatternOutputs& outputs = sources_->outputs();
    for (int c = 0; c < ChannelCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("OutputBox%1").arg(c + 1));
        box->addItem(tr("not aligned"));
        for (int o = 0; o < outputs.count(); ++o)
            box->addItem(outputs.name(o));
        // Output k feeds channel k unless the operator says otherwise.
        box->setCurrentIndex(c < outputs.count() ? c + 1 : 0);
        auto* flash = new QPushButton(tr("Flash"), this);
        flash->setObjectName(QStringLiteral("BtnFlash%1").arg(c + 1));
        flash->setToolTip(tr("Light this output white to see which projector answers"));
        connect(flash, &QPushButton::clicked, this, [this, c] { Flash(c); });
        channels->addWidget(new QLabel(QStringLiteral("CH %1").arg(c + 1), this), c + 1, 0);
        channels->addWidget(box, c + 1, 1);
        channels->addWidget(flash, c + 1, 2);
        OutputBoxes.at(i) = box;
        FlashButtons.at(i) = flash;
    }

    BtnRun = new QPushButton(tr("Run"), this);
    BtnSolve = new QPushButton(tr("Use these corners"), this);
    BtnSolve->setToolTip(
        tr("Drag the four handles onto the screen's corners, clockwise from the top left"));
    BtnAutoCorners = new QPushButton(tr("Auto corners"), this);
    BtnAutoCorners->setToolTip(tr("The largest rectangle inside the light of all projectors"));
    BtnAccept = new QPushButton(tr("Accept"), this);
    BtnCancel = new QPushButton(tr("Cancel"), this);
    Progress = new QProgressBar(this);
    Progress->setFormat(tr("%v of %m frames"));
    Progress->setValue(0);
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("AlignStatus"));
    Status->setWordWrap(true);
    Result = new AlignResultView(this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BtnRun, BtnSolve, BtnAutoCorners, BtnAccept, BtnCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addLayout(channels);
    side->addLayout(buttons, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(View, 3);
    top->addLayout(side, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(Progress);
    layout->addWidget(Status);
    layout->addWidget(Result, 2);

    connect(CameraBox, &QComboBox::currentIndexChanged, this, &AlignWindow::OpenCamera);
    connect(BtnRun, &QPushButton::clicked, this, &AlignWindow::Run);
    connect(BtnSolve, &QPushButton::clicked, this, [this] { SolveWith(false); });
    connect(BtnAutoCorners, &QPushButton::clicked, this, [this] { SolveWith(true); });
    connect(BtnAccept, &QPushButton::clicked, this, [this] {
        if (!run_)
            return;
        Status->setText(tr("Working out the new warps…"));
        run_->Accept();
        EnableFor(run_->phase());
    });
    connect(BtnCancel, &QPushButton::clicked, this, &AlignWindow::Cancel);

    OpenCamera(CameraBox->currentIndex());
    EnableFor(AlignRun::Phase::Idle);
    if (CameraBox->count() == 0)
        Status->setText(tr("No camera found."));
}

AlignWindow::~AlignWindow()
{
    if (run_)
        run_->Cancel();
    run_.reset();
    camera_.reset();
}

void AlignWindow::OpenCamera(int index)
{
    if (run_ && run_->phase() != AlignRun::Phase::Idle && run_->phase() != AlignRun::Phase::Done)
        return;
    run_.reset();
    camera_ = sources_->OpenCamera(index, nullptr);
    if (!camera_)
        return;
    connect(camera_.get(), &CameraSource::viewFrame, this, [this](const QImage& frame) {
        const auto phase = run_ ? run_->phase() : AlignRun::Phase::Idle;
        if (phase != AlignRun::Phase::Captured && phase != AlignRun::Phase::Solved)
            View->SetPicture(frame);
    });
    connect(camera_.get(), &CameraSource::failed, this,
            [this](const QString& message) { Status->setText(message); });
    camera_->Start();
}

void AlignWindow::Flash(int channel)
{
    const int output = OutputBoxes.at(static_cast<std::size_t>(channel))->currentIndex() - 1;
    if (output < 0 || (run_ && run_->phase() != AlignRun::Phase::Done))
        return;
    QImage white(8, 8, QImage::Format_Grayscale8);
    white.fill(255);
    sources_->outputs().Show(output, white);
    flashing_ = true;
    QTimer::singleShot(FlashMs, this, [this] {
        if (!flashing_ || (run_ && run_->phase() != AlignRun::Phase::Done))
            return;
        flashing_ = false;
        sources_->outputs().ClearAll();
    });
}

void AlignWindow::Run()
{
    if (!camera_)
        return;
    if (flashing_) {
        flashing_ = false;
        sources_->outputs().ClearAll();
    }
    AlignPlan plan;
    plan.settleMs = settleMs_;
    for (int c = 0; c < ChannelCount; ++c)
        plan.outputOf.at(static_cast<std::size_t>(c)) =
            OutputBoxes.at(static_cast<std::size_t>(c))->currentIndex() - 1;
    run_ = std::make_unique<AlignRun>(tool_, *camera_, sources_->outputs());
    connect(run_.get(), &AlignRun::progress, this, [this](int captured, int total) {
        Progress->setMaximum(total);
        Progress->setValue(captured);
    });
    connect(run_.get(), &AlignRun::captured, this, &AlignWindow::Captured);
    connect(run_.get(), &AlignRun::solved, this, &AlignWindow::Solved);
    connect(run_.get(), &AlignRun::finished, this, &AlignWindow::Finished);
    Result->Clear();
    const QString why = run_->Start(plan);
    if (!why.isEmpty()) {
        run_.reset();
        Status->setText(why);
        return;
    }
    Status->setText(tr("Capturing: keep the camera still."));
    EnableFor(run_->phase());
}

void AlignWindow::Captured()
{
    View->SetPicture(run_->WhiteView());
    View->SetHandles(true);
    Status->setText(tr("Drag the handles onto the screen's corners, or let the tool find them."));
    EnableFor(run_->phase());
}

void AlignWindow::SolveWith(bool autoCorners)
{
    if (!run_)
        return;
    std::optional<align::Corners> corners;
    if (!autoCorners) {
        align::Corners picked;
        for (std::size_t i = 0; i < 4; ++i)
            picked[i] = cv::Point2d(View->corners()[i].x(), View->corners()[i].y());
        corners = picked;
    }
    Status->setText(tr("Solving…"));
    run_->Solve(corners);
    EnableFor(run_->phase());
}

void AlignWindow::Solved()
{
    const align::AlignResult& result = run_->result();
    if (result.ok()) {
        std::array<QPointF, 4> corners;
        for (std::size_t i = 0; i < 4; ++i)
            corners[i] = QPointF(result.corners[i].x, result.corners[i].y);
        View->SetCorners(corners);
        Status->setText(tr("Accept sends the new warps and blends to the box."));
    } else {
        Status->setText(tr("The alignment failed: %1").arg(QString::fromStdString(result.error)));
    }
    Result->Show(tool_.state(), result);
    EnableFor(run_->phase());
}

void AlignWindow::Finished(bool accepted)
{
    View->SetHandles(false);
    Q_UNUSED(accepted);
    Status->setText(run_->outcome());
    EnableFor(AlignRun::Phase::Done);
    // The live view again, for another run.
    if (camera_)
        camera_->Start();
}

void AlignWindow::Cancel()
{
    const auto phase = run_ ? run_->phase() : AlignRun::Phase::Idle;
    if (phase == AlignRun::Phase::Idle || phase == AlignRun::Phase::Done) {
        close();
        return;
    }
    Status->setText(tr("Putting the box back…"));
    run_->Cancel();
    EnableFor(run_->phase());
}

bool AlignWindow::Running() const
{
    return run_ && run_->phase() != AlignRun::Phase::Idle && run_->phase() != AlignRun::Phase::Done;
}

void AlignWindow::StopRun()
{
    if (Running())
        Cancel();
}

void AlignWindow::EnableFor(AlignRun::Phase phase)
{
    using P = AlignRun::Phase;
    const bool idle = phase == P::Idle || phase == P::Done;
    CameraBox->setEnabled(idle);
    for (int c = 0; c < ChannelCount; ++c) {
        OutputBoxes.at(static_cast<std::size_t>(c))->setEnabled(idle);
        FlashButtons.at(static_cast<std::size_t>(c))->setEnabled(idle);
    }
    BtnRun->setEnabled(idle && camera_ != nullptr);
    BtnSolve->setEnabled(phase == P::Captured || phase == P::Solved);
    BtnAutoCorners->setEnabled(phase == P::Captured || phase == P::Solved);
    BtnAccept->setEnabled(phase == P::Solved && run_ && run_->result().ok());
    BtnCancel->setEnabled(phase != P::Restoring);
    BtnCancel->setText(idle ? tr("Close") : tr("Cancel"));
}

void AlignWindow::closeEvent(QCloseEvent* event)
{
    // Closing in the middle is a cancel: the box goes back first.
    if (run_ && run_->phase() != AlignRun::Phase::Idle && run_->phase() != AlignRun::Phase::Done) {
        Cancel();
        event->ignore();
        return;
    }
    if (flashing_) {
        flashing_ = false;
        sources_->outputs().ClearAll();
    }
    if (camera_)
        camera_->Stop();
    event->accept();
}

} // namespace zevir
