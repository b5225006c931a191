#include "ui/blend/EdgeBlend2Page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "ui/blend/EdgeBlendControls.h"
#include "widgets/FormBuilder.h"

namespace zevir {

using namespace form;
using blend_controls::BarWidth;
using blend_controls::RowPitch;

EdgeBlend2Page::EdgeBlend2Page(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabEdgeBlend2"));
    Bind(this, 39);

    GroupBox1 = Group(this, "GroupBox1", QStringLiteral("Shift"), {6, 2, 262, 176}, 29);
    BtnShiftRst = Button(GroupBox1, "BtnShiftRst", QStringLiteral("Reset"), {190, 10, 64, 22});
    PlaceSliders(*this, GroupBox1, {10, 20}, RowPitch, BarWidth, AllCodes<Side>(),
                 blend_controls::Shifts,
                 blend_values::Shifts);

    GroupBox5 = Group(this, "GroupBox5", QStringLiteral("Corner"), {6, 184, 262, 176}, 34);
    BtnCornerRst = Button(GroupBox5, "BtnCornerRst", QStringLiteral("Reset"), {190, 10, 64, 22});
    PlaceSliders(*this, GroupBox5, {10, 20}, RowPitch, BarWidth, AllCodes<Corner>(),
                 blend_controls::Corners,
                 blend_values::Corners);

    GroupBox8 = Group(this, "GroupBox8", QStringLiteral("Color"), {274, 2, 258, 320}, 49);
    TntStaticText3 =
        Label(GroupBox8, "TntStaticText3", QStringLiteral("Gain"), {10, 22, 150, 18}, 50);
    BtnColorGainRst =
        Button(GroupBox8, "BtnColorGainRst", QStringLiteral("Reset"), {186, 20, 64, 22});
    PlaceSliders(*this, GroupBox8, {10, 46}, RowPitch, BarWidth, AllCodes<Colour>(),
                 blend_controls::ColourGains,
                 blend_values::ColourGains);
    Divider(GroupBox8, {8, 164, 242, 3});
    TntStaticText4 =
        Label(GroupBox8, "TntStaticText4", QStringLiteral("Offset"), {10, 176, 150, 18}, 54);
    BtnColorOffsetRst =
        Button(GroupBox8, "BtnColorOffsetRst", QStringLiteral("Reset"), {186, 174, 64, 22});
    PlaceSliders(*this, GroupBox8, {10, 200}, RowPitch, BarWidth, AllCodes<Colour>(),
                 blend_controls::ColourOffsets,
                 blend_values::ColourOffsets);
}

} // namespace zevir
