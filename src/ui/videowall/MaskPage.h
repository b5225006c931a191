// The "Mask" page: a mask shape with eight handles and two offset sliders.
// The window keeps it hidden and disabled.
#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zevir {

class MaskPage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int HandleCount = 8;

    explicit MaskPage(QWidget* parent = nullptr);

    QLabel* MaskShape;
    // Corner and edge-middle handles: TL, T, TR, L, R, BL, B, BR.
    std::array<QRadioButton*, HandleCount> MaskHandles{};
    QScrollBar* SBMSKLR;
    QScrollBar* SBMSKUD;
    QLabel* LBMSKLR;
    QLabel* LBMSKUD;
    QPushButton* BtnMSKReset;
};

} // namespace zevir
