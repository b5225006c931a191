// The "Edge Blend 2" page: blend zone shifts, corner corrections and the
// colour gain and offset.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace zevir {

class EdgeBlend2Page : public QWidget {
    Q_OBJECT
  public:
    explicit EdgeBlend2Page(QWidget* parent = nullptr);

    QGroupBox* GroupBox1; // "Shift"
    QPushButton* BtnShiftRst;
    QLabel* TntLabel1;
    QLabel* TntLabel2;
    QLabel* TntLabel7;
    QLabel* TntLabel8;
    QScrollBar* SBEdgeLeftShift;
    QScrollBar* SBEdgeRightShift;
    QScrollBar* SBEdgeTopShift;
    QScrollBar* SBEdgeBottomShift;
    QLabel* STEdgeLeftShiftVal;
    QLabel* STEdgeRightShiftVal;
    QLabel* STEdgeTopShiftVal;
    QLabel* STEdgeBottomShiftVal;

    QGroupBox* GroupBox5; // "Corner"
    QPushButton* BtnCornerRst;
    QLabel* TntLabel25;
    QLabel* TntLabel26;
    QLabel* TntLabel27;
    QLabel* TntLabel28;
    QScrollBar* SBCornerTL;
    QScrollBar* SBCornerTR;
    QScrollBar* SBCornerBL;
    QScrollBar* SBCornerBR;
    QLabel* STCornerTLVal;
    QLabel* STCornerTRVal;
    QLabel* STCornerBLVal;
    QLabel* STCornerBRVal;

    QGroupBox* GroupBox8;   // "Color"
    QLabel* TntStaticText3; // "Gain"
    QPushButton* BtnColorGainRst;
    QLabel* TntLabel29;
    QLabel* TntLabel30;
    QLabel* TntLabel31;
    QScrollBar* SCColorGainR;
    QScrollBar* SCColorGainG;
    QScrollBar* SCColorGainB;
    QLabel* STColorGainRVal;
    QLabel* STColorGainGVal;
    QLabel* STColorGainBVal;
    QLabel* TntStaticText4; // "Offset"
    QPushButton* BtnColorOffsetRst;
    QLabel* TntLabel34;
    QLabel* TntLabel33;
    QLabel* TntLabel32;
    QScrollBar* SCColorOffsetR;
    QScrollBar* SCColorOffsetG;
    QScrollBar* SCColorOffsetB;
    QLabel* STColorOffsetRVal;
    QLabel* STColorOffsetGVal;
    QLabel* STColorOffsetBVal;
};

} // namespace zevir
