// The "Warp Adjust" page: grid modes, the adjust cursor, the point-move
// arrows, step, reset and undo, the test pattern and Save to Box.
#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace zevir {

class TBitBtnEZ;

class WarpAdjustPage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int SaveSlotCount = 10;
    static constexpr int GridModeCount = 7;

    explicit WarpAdjustPage(QWidget* parent = nullptr);

    QGroupBox* TntGroupBox1; // "Mode"
    QToolButton* WP2x2Btn;
    QToolButton* WP3x3Btn;
    QToolButton* WP5x3Btn;
    QToolButton* WP5x5Btn;
    QToolButton* WP9x5Btn;
    QToolButton* WP9x9Btn;
    QToolButton* WP17x17Btn;
    // The seven mode buttons, id = GridMode 0..6; one is down at a time.
    QButtonGroup* GridModeButtons;

    QGroupBox* TntGroupBox3; // "Adjust Point Select"
    TBitBtnEZ* BtnCursorLeft;
    TBitBtnEZ* BtnCursorUp;
    TBitBtnEZ* BtnCursorDown;
    TBitBtnEZ* BtnCursorRight;
    QCheckBox* CBSowCursor;

    QGroupBox* TntGroupBox2; // "Change Step"
    QSlider* TBAdjustStep;
    QLabel* STAdjustValue;

    TBitBtnEZ* BtnGridLeft;
    TBitBtnEZ* BtnGridUp;
    TBitBtnEZ* BtnGridDown;
    TBitBtnEZ* BtnGridRight; // also the window's cancel button
    QLabel* ResInfo;         // output resolution panel

    QPushButton* BtnReset;
    QPushButton* BtnUndo;

    QGroupBox* TntGroupBox5; // "Pattern"
    QComboBox* CBPatternSel;

    QGroupBox* TntGroupBox4;                              // "Save to Box"
    std::array<QPushButton*, SaveSlotCount> BtnSaveMap{}; // BtnSaveMap0..9, Tag 0..9
};

} // namespace zevir
