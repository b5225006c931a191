#include "ui/service/RegisterPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "widgets/FormBuilder.h"

namespace zevir {

using namespace form;

namespace {

constexpr int CellSize = 20;

QString Hex2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

RegisterPage::RegisterPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TntTabSheet2"));

    RegGrid = new QTableWidget(GridSize, GridSize, this);
    RegGrid->setObjectName(QStringLiteral("RegGrid"));
    RegGrid->setGeometry(8, 3, 366, 365);
    RegGrid->horizontalHeader()->hide();
    RegGrid->verticalHeader()->hide();
    RegGrid->horizontalHeader()->setMinimumSectionSize(CellSize);
    RegGrid->verticalHeader()->setMinimumSectionSize(CellSize);
    RegGrid->horizontalHeader()->setDefaultSectionSize(CellSize + 1);
    RegGrid->verticalHeader()->setDefaultSectionSize(CellSize + 1);
    RegGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RegGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RegGrid->setShowGrid(true);
    RegGrid->setWordWrap(false);
    RegGrid->setTextElideMode(Qt::ElideNone);
    RegGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RegGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::DoubleClicked);
    RegGrid->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0px; }"));
    for (int row = 0; row < GridSize; ++row) {
        for (int col = 0; col < GridSize; ++col) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(Qt::AlignCenter);
            if (row == 0 || col == 0) {
                // The header row and column are fixed: shown, never edited.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
            }
            RegGrid->setItem(row, col, item);
        }
    }

    BtnReadBank =
        Button(this, "BtnReadBank", QStringLiteral("Read Current Bank"), {383, 5, 146, 32});

    GroupBox12 = Group(this, "GroupBox12", QString(), {383, 37, 146, 125});
    LBBank = Label(GroupBox12, "LBBank", QStringLiteral("Bank"), {6, 10, 56, 18});
    STBank = StaticText(GroupBox12, "STBank", QStringLiteral("0x00"), {66, 10, 72, 18});
    LBAddr = Label(GroupBox12, "LBAddr", QStringLiteral("Address"), {6, 31, 56, 18});
    STAddr = StaticText(GroupBox12, "STAddr", QStringLiteral("0x00"), {66, 31, 72, 18});
    LBValue = Label(GroupBox12, "LBValue", QStringLiteral("Value"), {6, 52, 56, 18});
    STValue = StaticText(GroupBox12, "STValue", QStringLiteral("0x00"), {66, 52, 72, 18});
    for (int i = 0; i < 8; ++i) {
        const int bit = 7 - i;
        const int x = 6 + i * 17;
        const QByteArray label = "LBBit" + QByteArray::number(bit);
        const QByteArray box = "CBBit" + QByteArray::number(bit);
        auto* caption = Label(GroupBox12, label.constData(), QString::number(bit), {x, 76, 16, 16});
        caption->setAlignment(Qt::AlignCenter);
        LBBit[static_cast<std::size_t>(bit)] = caption;
        CBBit[static_cast<std::size_t>(bit)] =
            CheckBox(GroupBox12, box.constData(), QString(), {x, 96, 16, 18}, false);
    }

    LB2Bytes = Label(this, "LB2Bytes", QStringLiteral("2 Bytes"), {408, 164, 120, 16});
    STRaw2Bytes = StaticText(this, "STRaw2Bytes", QStringLiteral("0"), {408, 182, 120, 20});
    STDec2Bytes = StaticText(this, "STDec2Bytes", QStringLiteral("0"), {408, 206, 120, 20});
    LB4Bytes = Label(this, "LB4Bytes", QStringLiteral("4 Bytes"), {408, 229, 120, 16});
    STRaw4Bytes = StaticText(this, "STRaw4Bytes", QStringLiteral("0"), {408, 247, 120, 20});
    STDec4Bytes = StaticText(this, "STDec4Bytes", QStringLiteral("0"), {408, 270, 120, 20});
    LBIntToHex = Label(this, "LBIntToHex", QStringLiteral("Int To Hex"), {407, 297, 120, 16});
    STIntToHex = StaticText(this, "STIntToHex", QStringLiteral("00000000"), {407, 315, 122, 20});
    EdIntToHex = new QLineEdit(this);
    EdIntToHex->setObjectName(QStringLiteral("EdIntToHex"));
    EdIntToHex->setGeometry(408, 341, 121, 22);

    FillGrid();
}

QString RegisterPage::Cell(int col, int row) const
{
    if (col < 0 || col >= GridSize || row < 0 || row >= GridSize)
        return {};
    const QTableWidgetItem* item = RegGrid->item(row, col);
    return item ? item->text() : QString();
}

void RegisterPage::SetCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= GridSize || row < 0 || row >= GridSize)
        return;
    if (QTableWidgetItem* item = RegGrid->item(row, col))
        item->setText(text);
}

void RegisterPage::FillGrid()
{
    for (int n = 1; n < GridSize; ++n) {
        SetCell(0, n, Hex2(n - 1));
        SetCell(n, 0, Hex2(n - 1));
    }
    for (int row = 1; row < GridSize; ++row)
        for (int col = 1; col < GridSize; ++col)
            SetCell(col, row, QStringLiteral("00"));
}

} // namespace zevir
