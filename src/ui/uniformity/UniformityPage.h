// The "Uniformity" page: gain and offset of the point under the uniformity
// cursor, the cursor arrows, Update, Reset and the two switches.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace zevir {

class TBitBtnEZ;

class UniformityPage : public QWidget {
    Q_OBJECT
  public:
    explicit UniformityPage(QWidget* parent = nullptr);

    QGroupBox* GroupBox15;
    QLabel* TntLabel16; // "Gain"
    QSlider* UniGainValue;
    QLabel* STUnGainVal;
    QLabel* TntLabel17; // "Offset"
    QSlider* UniOffsetValue;
    QLabel* STUnOffsetVal;
    TBitBtnEZ* BtnUniCurLeft;
    TBitBtnEZ* BtnUniCurCurUp;
    TBitBtnEZ* BtnUniCurDown;
    TBitBtnEZ* BtnUniCurRight;
    QPushButton* BtnUniformityUpdate;
    QPushButton* BtnResetUniformity;
    QCheckBox* CBUniformityEnable;
    QCheckBox* CBUniformityAutoUpdate;
};

} // namespace zevir
