#include "ui/blend/EdgeBlend1Page.h"

#include <QCheckBox>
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

EdgeBlend1Page::EdgeBlend1Page(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabEdgeBlend1"));
    Bind(this, 18);

    GroupBox4 = Group(this, "GroupBox4", QStringLiteral("Edge"), {6, 2, 262, 176}, 20);
    BtnEdgeReset = Button(GroupBox4, "BtnEdgeReset", QStringLiteral("Reset"), {190, 10, 64, 22});
    PlaceSliders(*this, GroupBox4, {10, 20}, RowPitch, BarWidth, AllCodes<Side>(),
                 blend_controls::Edges,
                 blend_values::Edges);

    GroupBox2 = Group(this, "GroupBox2", QStringLiteral("GAMMA"), {6, 184, 262, 138}, 25);
    BtnGmaReset = Button(GroupBox2, "BtnGmaReset", QStringLiteral("Reset"), {190, 10, 64, 22});
    PlaceSliders(*this, GroupBox2, {10, 20}, RowPitch, BarWidth, AllCodes<GammaLine>(),
                 blend_controls::Gamma,
                 blend_values::Gamma);

    GroupBox7 = Group(this, "GroupBox7", QStringLiteral("Offset"), {274, 2, 258, 320}, 40);
    TntStaticText2 =
        Label(GroupBox7, "TntStaticText2", QStringLiteral("Non-transition"), {10, 22, 150, 18}, 45);
    BtnOffetNtRst = Button(GroupBox7, "BtnOffetNtRst", QStringLiteral("Reset"), {186, 20, 64, 22});
    PlaceSliders(*this, GroupBox7, {10, 46}, RowPitch, BarWidth, AllCodes<Colour>(),
                 blend_controls::Offsets[BlendArea::NonTransition],
                 blend_values::Offsets[BlendArea::NonTransition]);
    Divider(GroupBox7, {8, 164, 242, 3});
    TntStaticText1 =
        Label(GroupBox7, "TntStaticText1", QStringLiteral("Transition"), {10, 176, 150, 18}, 41);
    BtnOffsetTRst = Button(GroupBox7, "BtnOffsetTRst", QStringLiteral("Reset"), {186, 174, 64, 22});
    PlaceSliders(*this, GroupBox7, {10, 200}, RowPitch, BarWidth, AllCodes<Colour>(),
                 blend_controls::Offsets[BlendArea::Transition],
                 blend_values::Offsets[BlendArea::Transition]);

    CBMarker =
        CheckBox(this, "CBMarker", QStringLiteral("Marker Enable"), {10, 330, 150, 20}, true, 19);
    CBMarker->setEnabled(false);
    CBMarker->setVisible(false);
}

} // namespace zevir
