// "Align with camera": the operator picks the camera and which display
// output feeds which channel (Flash lights one output white to tell), runs
// the capture, places the screen's corners on what the camera saw (or lets
// the tool find them), reads the result and accepts or cancels. The window
// only shows and asks; the run itself is AlignRun's.
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "alignrun/AlignRun.h"
#include "alignrun/CameraSource.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zevir {

class AlignResultView;
class AlignSources;
class CameraView;
class Tool;

class AlignWindow : public QWidget {
    Q_OBJECT
  public:
    AlignWindow(Tool& tool, std::unique_ptr<AlignSources> sources, QWidget* parent = nullptr);
    ~AlignWindow() override;

    // How long each pattern stays up before its frame is taken.
    void SetSettleMs(int ms) { settleMs_ = ms; }

    // For the tests: the controls and the run as the operator sees them.
    QComboBox* CameraBox = nullptr;
    std::array<QComboBox*, ChannelCount> OutputBoxes{};
    std::array<QPushButton*, ChannelCount> FlashButtons{};
    QPushButton* BtnRun = nullptr;
    QPushButton* BtnSolve = nullptr;
    QPushButton* BtnAutoCorners = nullptr;
    QPushButton* BtnAccept = nullptr;
    QPushButton* BtnCancel = nullptr;
    QProgressBar* Progress = nullptr;
    QLabel* Status = nullptr;
    CameraView* View = nullptr;
    AlignResultView* Result = nullptr;
    AlignRun* run() const { return run_.get(); }
    // A run is under way: from Run until it has ended and the box has its
    // values back.
    bool Running() const;
    // Cancels a run under way, as the Cancel button does.
    void StopRun();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void OpenCamera(int index);
    void Flash(int channel);
    void Run();
    void Captured();
    void SolveWith(bool autoCorners);
    void Solved();
    void Finished(bool accepted);
    void Cancel();
    void EnableFor(AlignRun::Phase phase);

    Tool& tool_;
    std::unique_ptr<AlignSources> sources_;
    std::unique_ptr<CameraSource> camera_;
    std::unique_ptr<AlignRun> run_;
    int settleMs_ = 250;
    bool flashing_ = false;
};

} // namespace zevir
