#include "ui/videowall/VideoWallPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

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
    const QString noRes = QStringLiteral("----x----");
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");

    TntLabel42 = Label(this, "TntLabel42", QStringLiteral("Output Mode :"), {10, 10, 100, 20}, 82);
    STOutputRes = StaticText(this, "STOutputRes", noRes, {112, 10, 110, 20});
    TntLabel43 = Label(this, "TntLabel43", QStringLiteral("Input Mode :"), {278, 10, 100, 20}, 83);
    STInputRes = StaticText(this, "STInputRes", noRes, {380, 10, 110, 20});

    GroupBox6 = Group(this, "GroupBox6", QStringLiteral("Zoom"), {6, 38, 262, 98}, 66);
    AddSliderRow(GroupBox6, {10, 20}, 172,
                 {"TntLabel38", QStringLiteral("Horizontal Zoom"), 67, "SBHZoom", 0, 14, 0,
                  "STHZoomVal", one},
                 TntLabel38, SBHZoom, STHZoomVal);
    AddSliderRow(
        GroupBox6, {10, 20 + RowPitch}, 172,
        {"TntLabel39", QStringLiteral("Vertical Zoom"), 68, "SBVZoom", 0, 14, 0, "STVZoomVal", one},
        TntLabel39, SBVZoom, STVZoomVal);

    GroupBox9 = Group(this, "GroupBox9", QStringLiteral("Pan"), {274, 38, 258, 98}, 69);
    AddSliderRow(
        GroupBox9, {10, 20}, 172,
        {"TntLabel40", QStringLiteral("Horizontal Pan"), 70, "SBHPan", 0, 14, 0, "STHPanVal", one},
        TntLabel40, SBHPan, STHPanVal);
    AddSliderRow(
        GroupBox9, {10, 20 + RowPitch}, 172,
        {"TntLabel41", QStringLiteral("Vertical Pan"), 71, "SBVPan", 0, 14, 0, "STVPanVal", one},
        TntLabel41, SBVPan, STVPanVal);

    GroupBox3 = Group(this, "GroupBox3", QStringLiteral("OverLap"), {6, 142, 526, 180}, 72);
    BtnOverLapReset =
        Button(GroupBox3, "BtnOverLapReset", QStringLiteral("Reset"), {454, 10, 64, 22}, 73);
    constexpr int BarWidth = 430;
    AddSliderRow(GroupBox3, {10, 20}, BarWidth,
                 {"TntLabel18", QStringLiteral("Left Edge"), 74, "SBOverLapLeft", -900, 900, 0,
                  "STOverLapLeftVal", zero},
                 TntLabel18, SBOverLapLeft, STOverLapLeftVal);
    AddSliderRow(GroupBox3, {10, 20 + RowPitch}, BarWidth,
                 {"TntLabel35", QStringLiteral("Right Edge"), 75, "SBOverLapRight", -900, 900, 0,
                  "STOverLapRightVal", zero},
                 TntLabel35, SBOverLapRight, STOverLapRightVal);
    AddSliderRow(GroupBox3, {10, 20 + 2 * RowPitch}, BarWidth,
                 {"TntLabel36", QStringLiteral("Top Edge"), 76, "SBOverLapTop", -900, 900, 0,
                  "STOverLapTopVal", zero},
                 TntLabel36, SBOverLapTop, STOverLapTopVal);
    AddSliderRow(GroupBox3, {10, 20 + 3 * RowPitch}, BarWidth,
                 {"TntLabel37", QStringLiteral("Bottom Edge"), 77, "SBOverLapBottom", -900, 900, 0,
                  "STOverLapBottomVal", zero},
                 TntLabel37, SBOverLapBottom, STOverLapBottomVal);
}

} // namespace zevir
