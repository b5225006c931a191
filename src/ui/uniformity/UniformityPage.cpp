/*
 * Builds the widgets of the Uniformity page at fixed positions inside one group box, with the gain
 * and offset sliders above and the arrows, buttons and switches below. It connects no signals, so
 * the start values given here reach no handler; UniformityController connects to the finished page
 * and later loads the channel's values.
 */
#include "ui/uniformity/UniformityPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "widgets/FormBuilder.h"
#include "widgets/TBitBtnEZ.h"

namespace zevir {

using namespace form;

UniformityPage::UniformityPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabUniformity"));
    Bind(this, 58);

    GroupBox15 = Group(this, "GroupBox15", QString(), {6, 2, 526, 356});

    TntLabel16 = Label(GroupBox15, "TntLabel16", QStringLiteral("Gain"), {12, 12, 200, 16}, 59);
    // Position 8191 is the start because the factor is (position + 1) / 8192, which makes it
    // exactly 1. A new range would need GainFactorText changed with it.
    UniGainValue =
        TrackBar(GroupBox15, "UniGainValue", 0, 16383, 8191, 1, 450, 1024, {12, 30, 380, 34});
    // "1.0" stands until the slider first moves; from then on the label has six decimals.
    STUnGainVal = StaticText(GroupBox15, "STUnGainVal", QStringLiteral("1.0"), {404, 36, 100, 22});
    Divider(GroupBox15, {10, 72, 506, 3});
    TntLabel17 = Label(GroupBox15, "TntLabel17", QStringLiteral("Offset"), {12, 82, 200, 16}, 60);
    UniOffsetValue =
        TrackBar(GroupBox15, "UniOffsetValue", -512, 511, 0, 1, 10, 64, {12, 100, 380, 34});
    STUnOffsetVal =
        StaticText(GroupBox15, "STUnOffsetVal", QStringLiteral("0"), {404, 106, 100, 22});

    // The arrows form a cross with an empty middle: Up and Down share x 90, Left and Right share y
    // 208.
    BtnUniCurCurUp = ArrowButton(GroupBox15, "BtnUniCurCurUp", Qt::UpArrow, {90, 150, 64, 56});
    BtnUniCurLeft = ArrowButton(GroupBox15, "BtnUniCurLeft", Qt::LeftArrow, {22, 208, 64, 56});
    BtnUniCurRight = ArrowButton(GroupBox15, "BtnUniCurRight", Qt::RightArrow, {158, 208, 64, 56});
    BtnUniCurDown = ArrowButton(GroupBox15, "BtnUniCurDown", Qt::DownArrow, {90, 266, 64, 56});

    BtnUniformityUpdate = Button(GroupBox15, "BtnUniformityUpdate", QStringLiteral("Update"),
                                 {300, 164, 130, 32}, 61);
    BtnResetUniformity =
        Button(GroupBox15, "BtnResetUniformity", QStringLiteral("RESET"), {300, 206, 130, 32}, 62);
    BtnResetUniformity->setFocusPolicy(Qt::ClickFocus); // not reached by Tab
    CBUniformityEnable = CheckBox(GroupBox15, "CBUniformityEnable", QStringLiteral("Enable"),
                                  {300, 254, 200, 22}, false, 63);
    CBUniformityAutoUpdate = CheckBox(GroupBox15, "CBUniformityAutoUpdate",
                                      QStringLiteral("Auto Update"), {300, 282, 200, 22}, true, 64);
}

} // namespace zevir
