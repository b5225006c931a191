// The "Dezod Reg" service page: a 16 x 16 grid of one register bank of the
// box's processing chip, with a detail view of the selected register and a
// number converter. The window keeps it hidden unless started for service.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zevir {

class RegisterPage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int GridSize = 17; // header row and column plus 16

    explicit RegisterPage(QWidget* parent = nullptr);

    // Cell text at column col, row row (0..16 each); empty outside the grid.
    QString Cell(int col, int row) const;
    // Sets a cell's text; positions outside the grid are ignored.
    void SetCell(int col, int row, const QString& text);
    // Headers "00".."0F" in row 0 and column 0, "00" in every register cell.
    void FillGrid();

    QTableWidget* RegGrid;
    QPushButton* BtnReadBank;
    QGroupBox* GroupBox12;
    QLabel* LBBank;
    QLabel* LBAddr;
    QLabel* LBValue;
    QLabel* STBank;
    QLabel* STAddr;
    QLabel* STValue;
    // CBBit[n] is CBBitn, the box of bit n; shown left to right from bit 7.
    std::array<QCheckBox*, 8> CBBit{};
    std::array<QLabel*, 8> LBBit{};
    QLabel* LB2Bytes;
    QLabel* STRaw2Bytes;
    QLabel* STDec2Bytes;
    QLabel* LB4Bytes;
    QLabel* STRaw4Bytes;
    QLabel* STDec4Bytes;
    QLabel* LBIntToHex;
    QLabel* STIntToHex;
    QLineEdit* EdIntToHex;
};

} // namespace zevir
