#include "ui/blend/EdgeBlend2Page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "widgets/FormBuilder.h"

namespace zevir {

using namespace form;

namespace {
constexpr int RowPitch = 38;
constexpr int BarWidth = 172;
} // namespace

EdgeBlend2Page::EdgeBlend2Page(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabEdgeBlend2"));
    Bind(this, 39);
    const QString zero = QStringLiteral("0");

    GroupBox1 = Group(this, "GroupBox1", QStringLiteral("Shift"), {6, 2, 262, 176}, 29);
    BtnShiftRst = Button(GroupBox1, "BtnShiftRst", QStringLiteral("Reset"), {190, 10, 64, 22});
    AddSliderRow(GroupBox1, {10, 20}, BarWidth,
                 {"TntLabel1", QStringLiteral("Leftt"), 30, "SBEdgeLeftShift", 0, 500, 0,
                  "STEdgeLeftShiftVal", zero},
                 TntLabel1, SBEdgeLeftShift, STEdgeLeftShiftVal);
    AddSliderRow(GroupBox1, {10, 20 + RowPitch}, BarWidth,
                 {"TntLabel2", QStringLiteral("Right"), 31, "SBEdgeRightShift", 0, 500, 0,
                  "STEdgeRightShiftVal", zero},
                 TntLabel2, SBEdgeRightShift, STEdgeRightShiftVal);
    AddSliderRow(GroupBox1, {10, 20 + 2 * RowPitch}, BarWidth,
                 {"TntLabel7", QStringLiteral("Top"), 32, "SBEdgeTopShift", 0, 500, 0,
                  "STEdgeTopShiftVal", zero},
                 TntLabel7, SBEdgeTopShift, STEdgeTopShiftVal);
    AddSliderRow(GroupBox1, {10, 20 + 3 * RowPitch}, BarWidth,
                 {"TntLabel8", QStringLiteral("Bottom"), 33, "SBEdgeBottomShift", 0, 500, 0,
                  "STEdgeBottomShiftVal", zero},
                 TntLabel8, SBEdgeBottomShift, STEdgeBottomShiftVal);

    GroupBox5 = Group(this, "GroupBox5", QStringLiteral("Corner"), {6, 184, 262, 176}, 34);
    BtnCornerRst = Button(GroupBox5, "BtnCornerRst", QStringLiteral("Reset"), {190, 10, 64, 22});
    AddSliderRow(GroupBox5, {10, 20}, BarWidth,
                 {"TntLabel25", QStringLiteral("Top Left"), 35, "SBCornerTL", -300, 300, 0,
                  "STCornerTLVal", zero},
                 TntLabel25, SBCornerTL, STCornerTLVal);
    AddSliderRow(GroupBox5, {10, 20 + RowPitch}, BarWidth,
                 {"TntLabel26", QStringLiteral("Top Right"), 36, "SBCornerTR", -300, 300, 0,
                  "STCornerTRVal", zero},
                 TntLabel26, SBCornerTR, STCornerTRVal);
    AddSliderRow(GroupBox5, {10, 20 + 2 * RowPitch}, BarWidth,
                 {"TntLabel27", QStringLiteral("Bottom Left"), 37, "SBCornerBL", -300, 300, 0,
                  "STCornerBLVal", zero},
                 TntLabel27, SBCornerBL, STCornerBLVal);
    AddSliderRow(GroupBox5, {10, 20 + 3 * RowPitch}, BarWidth,
                 {"TntLabel28", QStringLiteral("Bottom Right"), 38, "SBCornerBR", -300, 300, 0,
                  "STCornerBRVal", zero},
                 TntLabel28, SBCornerBR, STCornerBRVal);

    GroupBox8 = Group(this, "GroupBox8", QStringLiteral("Color"), {274, 2, 258, 320}, 49);
    TntStaticText3 =
        Label(GroupBox8, "TntStaticText3", QStringLiteral("Gain"), {10, 22, 150, 18}, 50);
    BtnColorGainRst =
        Button(GroupBox8, "BtnColorGainRst", QStringLiteral("Reset"), {186, 20, 64, 22});
    AddSliderRow(GroupBox8, {10, 46}, BarWidth,
                 {"TntLabel29", QStringLiteral("Red"), 51, "SCColorGainR", 0, 100, 50,
                  "STColorGainRVal", zero},
                 TntLabel29, SCColorGainR, STColorGainRVal);
    AddSliderRow(GroupBox8, {10, 46 + RowPitch}, BarWidth,
                 {"TntLabel30", QStringLiteral("Green"), 52, "SCColorGainG", 0, 100, 50,
                  "STColorGainGVal", zero},
                 TntLabel30, SCColorGainG, STColorGainGVal);
    AddSliderRow(GroupBox8, {10, 46 + 2 * RowPitch}, BarWidth,
                 {"TntLabel31", QStringLiteral("Blue"), 53, "SCColorGainB", 0, 100, 50,
                  "STColorGainBVal", zero},
                 TntLabel31, SCColorGainB, STColorGainBVal);
    Divider(GroupBox8, {8, 164, 242, 3});
    TntStaticText4 =
        Label(GroupBox8, "TntStaticText4", QStringLiteral("Offset"), {10, 176, 150, 18}, 54);
    BtnColorOffsetRst =
        Button(GroupBox8, "BtnColorOffsetRst", QStringLiteral("Reset"), {186, 174, 64, 22});
    AddSliderRow(GroupBox8, {10, 200}, BarWidth,
                 {"TntLabel34", QStringLiteral("Red"), 55, "SCColorOffsetR", 0, 100, 50,
                  "STColorOffsetRVal", zero},
                 TntLabel34, SCColorOffsetR, STColorOffsetRVal);
    AddSliderRow(GroupBox8, {10, 200 + RowPitch}, BarWidth,
                 {"TntLabel33", QStringLiteral("Green"), 56, "SCColorOffsetG", 0, 100, 50,
                  "STColorOffsetGVal", zero},
                 TntLabel33, SCColorOffsetG, STColorOffsetGVal);
    AddSliderRow(GroupBox8, {10, 200 + 2 * RowPitch}, BarWidth,
                 {"TntLabel32", QStringLiteral("Blue"), 57, "SCColorOffsetB", 0, 100, 50,
                  "STColorOffsetBVal", zero},
                 TntLabel32, SCColorOffsetB, STColorOffsetBVal);
}

} // namespace zevir
