#include "ui/blend/EdgeBlend1Page.h"

#include <QCheckBox>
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

EdgeBlend1Page::EdgeBlend1Page(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabEdgeBlend1"));
    Bind(this, 18);
    const QString zero = QStringLiteral("0");

    GroupBox4 = Group(this, "GroupBox4", QStringLiteral("Edge"), {6, 2, 262, 176}, 20);
    BtnEdgeReset = Button(GroupBox4, "BtnEdgeReset", QStringLiteral("Reset"), {190, 10, 64, 22});
    AddSliderRow(GroupBox4, {10, 20}, BarWidth,
                 {"TntLabel12", QStringLiteral("Left"), 21, "SBEdgeLeft", 49, 800, 50,
                  "STEdgeLeftVal", zero},
                 TntLabel12, SBEdgeLeft, STEdgeLeftVal);
    AddSliderRow(GroupBox4, {10, 20 + RowPitch}, BarWidth,
                 {"TntLabel13", QStringLiteral("Right"), 22, "SBEdgeRight", 49, 800, 50,
                  "STEdgeRightVal", zero},
                 TntLabel13, SBEdgeRight, STEdgeRightVal);
    AddSliderRow(
        GroupBox4, {10, 20 + 2 * RowPitch}, BarWidth,
        {"TntLabel14", QStringLiteral("Top"), 23, "SBEdgeTop", 49, 800, 50, "STEdgeTopVal", zero},
        TntLabel14, SBEdgeTop, STEdgeTopVal);
    AddSliderRow(GroupBox4, {10, 20 + 3 * RowPitch}, BarWidth,
                 {"TntLabel15", QStringLiteral("Bottom"), 24, "SBEdgeBottom", 49, 800, 50,
                  "STEdgeBottomVal", zero},
                 TntLabel15, SBEdgeBottom, STEdgeBottomVal);

    GroupBox2 = Group(this, "GroupBox2", QStringLiteral("GAMMA"), {6, 184, 262, 138}, 25);
    BtnGmaReset = Button(GroupBox2, "BtnGmaReset", QStringLiteral("Reset"), {190, 10, 64, 22});
    AddSliderRow(GroupBox2, {10, 20}, BarWidth,
                 {"TntLabel9", QStringLiteral("Transition"), 26, "SCGammaTrans", 9, 30, 22,
                  "STGammaTransVal", QStringLiteral("2.2")},
                 TntLabel9, SCGammaTrans, STGammaTransVal);
    AddSliderRow(GroupBox2, {10, 20 + RowPitch}, BarWidth,
                 {"TntLabel10", QStringLiteral("Gain"), 27, "SCGammaGain", 0, 100, 50,
                  "STGammaGainVal", QStringLiteral("50")},
                 TntLabel10, SCGammaGain, STGammaGainVal);
    AddSliderRow(GroupBox2, {10, 20 + 2 * RowPitch}, BarWidth,
                 {"TntLabel11", QStringLiteral("Offset"), 28, "SCBias", 9, 25, 22, "STBiasVal",
                  QStringLiteral("2.2")},
                 TntLabel11, SCBias, STBiasVal);

    GroupBox7 = Group(this, "GroupBox7", QStringLiteral("Offset"), {274, 2, 258, 320}, 40);
    TntStaticText2 =
        Label(GroupBox7, "TntStaticText2", QStringLiteral("Non-transition"), {10, 22, 150, 18}, 45);
    BtnOffetNtRst = Button(GroupBox7, "BtnOffetNtRst", QStringLiteral("Reset"), {186, 20, 64, 22});
    AddSliderRow(GroupBox7, {10, 46}, BarWidth,
                 {"TntLabel24", QStringLiteral("Red"), 46, "SBNonTransOffsetR", 0, 100, 50,
                  "STNonTransOffsetRVal", zero},
                 TntLabel24, SBNonTransOffsetR, STNonTransOffsetRVal);
    AddSliderRow(GroupBox7, {10, 46 + RowPitch}, BarWidth,
                 {"TntLabel23", QStringLiteral("Green"), 47, "SBNonTransOffsetG", 0, 100, 50,
                  "STNonTransOffsetGVal", zero},
                 TntLabel23, SBNonTransOffsetG, STNonTransOffsetGVal);
    AddSliderRow(GroupBox7, {10, 46 + 2 * RowPitch}, BarWidth,
                 {"TntLabel22", QStringLiteral("Blue"), 48, "SBNonTransOffsetB", 0, 100, 50,
                  "STNonTransOffsetBVal", zero},
                 TntLabel22, SBNonTransOffsetB, STNonTransOffsetBVal);
    Divider(GroupBox7, {8, 164, 242, 3});
    TntStaticText1 =
        Label(GroupBox7, "TntStaticText1", QStringLiteral("Transition"), {10, 176, 150, 18}, 41);
    BtnOffsetTRst = Button(GroupBox7, "BtnOffsetTRst", QStringLiteral("Reset"), {186, 174, 64, 22});
    AddSliderRow(GroupBox7, {10, 200}, BarWidth,
                 {"TntLabel19", QStringLiteral("Red"), 42, "SBTransOffsetR", 0, 100, 0,
                  "STTransOffsetRVal", zero},
                 TntLabel19, SBTransOffsetR, STTransOffsetRVal);
    AddSliderRow(GroupBox7, {10, 200 + RowPitch}, BarWidth,
                 {"TntLabel20", QStringLiteral("Green"), 43, "SBTransOffsetG", 0, 100, 0,
                  "STTransOffsetGVal", zero},
                 TntLabel20, SBTransOffsetG, STTransOffsetGVal);
    AddSliderRow(GroupBox7, {10, 200 + 2 * RowPitch}, BarWidth,
                 {"TntLabel21", QStringLiteral("Blue"), 44, "SBTransOffsetB", 0, 100, 0,
                  "STTransOffsetBVal", zero},
                 TntLabel21, SBTransOffsetB, STTransOffsetBVal);

    CBMarker =
        CheckBox(this, "CBMarker", QStringLiteral("Marker Enable"), {10, 330, 150, 20}, true, 19);
    CBMarker->setEnabled(false);
    CBMarker->setVisible(false);
}

} // namespace zevir
