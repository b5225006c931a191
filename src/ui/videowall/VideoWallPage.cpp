/*
 * Builds the widgets of the video wall page once, in the constructor, at fixed pixel positions.
 * Two resolution read-outs lie directly on the page, and three group boxes below them receive
 * their slider rows from PlaceSliders, which is handed the page, a list of codes, a control table
 * and a value table. No signal is connected here.
 */
#include "ui/videowall/VideoWallPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "ui/videowall/VideoWallControls.h"
#include "widgets/FormBuilder.h"

namespace zevir {

using namespace form;

namespace {
constexpr int RowPitch = 38;
} // namespace

VideoWallPage::VideoWallPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabVideoWall"));
    Bind(this, 65);
    // Both read-outs start with this placeholder, and the constructor puts no real resolution in
    // them.
    const QString noRes = QStringLiteral("----x----");

    TntLabel42 = Label(this, "TntLabel42", QStringLiteral("Output Mode :"), {10, 10, 100, 20}, 82);
    STOutputRes = StaticText(this, "STOutputRes", noRes, {112, 10, 110, 20});
    TntLabel43 = Label(this, "TntLabel43", QStringLiteral("Input Mode :"), {278, 10, 100, 20}, 83);
    STInputRes = StaticText(this, "STInputRes", noRes, {380, 10, 110, 20});

    GroupBox6 = Group(this, "GroupBox6", QStringLiteral("Zoom"), {6, 38, 262, 98}, 66);
    // The group must exist before this call, because the sliders are placed in it.
    PlaceSliders(*this, GroupBox6, {10, 20}, RowPitch, 172, AllCodes<Axis>(), wall_controls::Zooms,
                 wall_values::Zooms);

    GroupBox9 = Group(this, "GroupBox9", QStringLiteral("Pan"), {274, 38, 258, 98}, 69);
    PlaceSliders(*this, GroupBox9, {10, 20}, RowPitch, 172, AllCodes<Axis>(), wall_controls::Pans,
                 wall_values::Pans);

    GroupBox3 = Group(this, "GroupBox3", QStringLiteral("OverLap"), {6, 142, 526, 180}, 72);
    BtnOverLapReset =
        Button(GroupBox3, "BtnOverLapReset", QStringLiteral("Reset"), {454, 10, 64, 22}, 73);
    // Wider than the 172 of the other two groups, because this box spans 526 pixels.
    constexpr int BarWidth = 430;
    PlaceSliders(*this, GroupBox3, {10, 20}, RowPitch, BarWidth, AllCodes<Side>(),
                 wall_controls::OverLaps, wall_values::OverLaps);
}

} // namespace zevir
