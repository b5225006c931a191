// The "Video Wall" page: resolution read-outs, zoom, pan and overlap.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace zevir {

// Widgets are public so that code outside the page can reach them. The pointers have no
// initialisers and hold nothing usable until the constructor has run.
class VideoWallPage : public QWidget {
    Q_OBJECT
  public:
    explicit VideoWallPage(QWidget* parent = nullptr);

    QLabel* TntLabel42; // "Output Mode :"
    // Shows a placeholder after construction, like STInputRes.
    QLabel* STOutputRes;
    QLabel* TntLabel43; // "Input Mode :"
    QLabel* STInputRes;

    QGroupBox* GroupBox6; // "Zoom"
    QLabel* TntLabel38;
    QLabel* TntLabel39;
    // The page's constructor does not assign the scroll bars by name; it passes itself to
    // PlaceSliders with the matching control table.
    QScrollBar* SBHZoom;
    QScrollBar* SBVZoom;
    QLabel* STHZoomVal;
    QLabel* STVZoomVal;

    QGroupBox* GroupBox9; // "Pan"
    QLabel* TntLabel40;
    QLabel* TntLabel41;
    QScrollBar* SBHPan;
    QScrollBar* SBVPan;
    QLabel* STHPanVal;
    QLabel* STVPanVal;

    QGroupBox* GroupBox3; // "OverLap"
    QPushButton* BtnOverLapReset;
    QLabel* TntLabel18;
    QLabel* TntLabel35;
    QLabel* TntLabel36;
    QLabel* TntLabel37;
    // One bar for each side, laid out in the order of AllCodes<Side>().
    QScrollBar* SBOverLapLeft;
    QScrollBar* SBOverLapRight;
    QScrollBar* SBOverLapTop;
    QScrollBar* SBOverLapBottom;
    QLabel* STOverLapLeftVal;
    QLabel* STOverLapRightVal;
    QLabel* STOverLapTopVal;
    QLabel* STOverLapBottomVal;
};

} // namespace zevir
