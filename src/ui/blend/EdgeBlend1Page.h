// The "Edge Blend 1" page: blend zone widths, blend gamma and the
// black-level offsets of both areas.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace zevir {

class EdgeBlend1Page : public QWidget {
    Q_OBJECT
  public:
    explicit EdgeBlend1Page(QWidget* parent = nullptr);

    QGroupBox* GroupBox4; // "Edge"
    QPushButton* BtnEdgeReset;
    QLabel* TntLabel12;
    QLabel* TntLabel13;
    QLabel* TntLabel14;
    QLabel* TntLabel15;
    QScrollBar* SBEdgeLeft;
    QScrollBar* SBEdgeRight;
    QScrollBar* SBEdgeTop;
    QScrollBar* SBEdgeBottom;
    QLabel* STEdgeLeftVal;
    QLabel* STEdgeRightVal;
    QLabel* STEdgeTopVal;
    QLabel* STEdgeBottomVal;

    QGroupBox* GroupBox2; // "GAMMA"
    QPushButton* BtnGmaReset;
    QLabel* TntLabel9;
    QLabel* TntLabel10;
    QLabel* TntLabel11;
    QScrollBar* SCGammaTrans;
    QScrollBar* SCGammaGain;
    QScrollBar* SCBias;
    QLabel* STGammaTransVal;
    QLabel* STGammaGainVal;
    QLabel* STBiasVal;

    QGroupBox* GroupBox7;   // "Offset"
    QLabel* TntStaticText2; // "Non-transition"
    QPushButton* BtnOffetNtRst;
    QLabel* TntLabel24;
    QLabel* TntLabel23;
    QLabel* TntLabel22;
    QScrollBar* SBNonTransOffsetR;
    QScrollBar* SBNonTransOffsetG;
    QScrollBar* SBNonTransOffsetB;
    QLabel* STNonTransOffsetRVal;
    QLabel* STNonTransOffsetGVal;
    QLabel* STNonTransOffsetBVal;
    QLabel* TntStaticText1; // "Transition"
    QPushButton* BtnOffsetTRst;
    QLabel* TntLabel19;
    QLabel* TntLabel20;
    QLabel* TntLabel21;
    QScrollBar* SBTransOffsetR;
    QScrollBar* SBTransOffsetG;
    QScrollBar* SBTransOffsetB;
    QLabel* STTransOffsetRVal;
    QLabel* STTransOffsetGVal;
    QLabel* STTransOffsetBVal;

    // The blend marker flag: ticked, disabled and never shown.
    QCheckBox* CBMarker;
};

} // namespace zevir
