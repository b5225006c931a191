/*
 * Creates the warp page's controls at fixed positions and gives them the ids and order their
 * handlers depend on. Mode buttons are built in a loop from parallel arrays and registered in an
 * exclusive group under their mode number, the pattern list is filled in code order, and the save
 * buttons go into an array indexed by slot. The controller connects the signals afterwards, so
 * nothing set here triggers a handler.
 */
#include "ui/warp/WarpAdjustPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "widgets/FormBuilder.h"
#include "widgets/TBitBtnEZ.h"

namespace zevir {

using namespace form;

WarpAdjustPage::WarpAdjustPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabWarpAdjust"));
    Bind(this, 1);

    TntGroupBox1 = Group(this, "TntGroupBox1", QStringLiteral("Mode"), {6, 4, 525, 56}, 2);
    // This array and the next two are parallel: position 3 is the name, the caption and the field
    // of the 5x5 button. A reordering must be made in all three, because the position is also the
    // mode id.
    const char* modeNames[GridModeCount] = {"WP2x2Btn", "WP3x3Btn", "WP5x3Btn",  "WP5x5Btn",
                                            "WP9x5Btn", "WP9x9Btn", "WP17x17Btn"};
    const char* modeCaptions[GridModeCount] = {"2x2", "3x3", "5x3", "5x5", "9x5", "9x9", "17x17"};
    // Addresses of the page's own fields, so the loop can fill each named pointer.
    QToolButton** modeButtons[GridModeCount] = {&WP2x2Btn, &WP3x3Btn, &WP5x3Btn,  &WP5x5Btn,
                                                &WP9x5Btn, &WP9x9Btn, &WP17x17Btn};
    GridModeButtons = new QButtonGroup(this);
    GridModeButtons->setExclusive(true);
    // Buttons are 66 wide at a pitch of 73. Mode 6 starts at 10 + 6 * 73 = 448 and ends at 514,
    // inside the 525-pixel group.
    for (int mode = 0; mode < GridModeCount; ++mode) {
        auto* button =
            SpeedButton(TntGroupBox1, modeNames[mode], QString::fromLatin1(modeCaptions[mode]),
                        {10 + mode * 73, 20, 66, 28});
        *modeButtons[mode] = button;
        // The id is given explicitly because Qt would otherwise assign negative ids, which match
        // no mode.
        GridModeButtons->addButton(button, mode);
    }
    WP2x2Btn->setChecked(true);

    TntGroupBox3 =
        Group(this, "TntGroupBox3", QStringLiteral("Adjust Point Select"), {6, 66, 176, 196}, 3);
    // The four arrows form a cross around an empty cell at (64, 66).
    BtnCursorUp = ArrowButton(TntGroupBox3, "BtnCursorUp", Qt::UpArrow, {64, 22, 48, 42});
    BtnCursorLeft = ArrowButton(TntGroupBox3, "BtnCursorLeft", Qt::LeftArrow, {14, 66, 48, 42});
    BtnCursorRight = ArrowButton(TntGroupBox3, "BtnCursorRight", Qt::RightArrow, {114, 66, 48, 42});
    BtnCursorDown = ArrowButton(TntGroupBox3, "BtnCursorDown", Qt::DownArrow, {64, 110, 48, 42});
    CBSowCursor = CheckBox(TntGroupBox3, "CBSowCursor", QStringLiteral("Show Cursor"),
                           {14, 162, 150, 22}, true, 4);

    // These arrows are children of the page, so their coordinates are page coordinates. The
    // columns 190, 242 and 294 end at 342, between the group on the left and the boxes starting at
    // 350.
    BtnGridUp = ArrowButton(this, "BtnGridUp", Qt::UpArrow, {242, 72, 48, 48});
    BtnGridLeft = ArrowButton(this, "BtnGridLeft", Qt::LeftArrow, {190, 124, 48, 48});
    BtnGridRight = ArrowButton(this, "BtnGridRight", Qt::RightArrow, {294, 124, 48, 48});
    BtnGridDown = ArrowButton(this, "BtnGridDown", Qt::DownArrow, {242, 176, 48, 48});
    // Placeholder text until other code writes to the label. Its width of 152 matches the arrow
    // block above it.
    ResInfo = new QLabel(QStringLiteral("^__^"), this);
    ResInfo->setObjectName(QStringLiteral("ResInfo"));
    ResInfo->setGeometry(190, 236, 152, 24);
    ResInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ResInfo->setAlignment(Qt::AlignCenter);

    TntGroupBox2 =
        Group(this, "TntGroupBox2", QStringLiteral("Change Step"), {350, 66, 181, 72}, 5);
    TBAdjustStep = TrackBar(TntGroupBox2, "TBAdjustStep", 1, 64, 8, 1, 4, 4, {8, 24, 128, 36});
    // The text repeats the 8 given to TrackBar. Setting the slider to the value it already has
    // emits no signal, so the label would not correct itself.
    STAdjustValue =
        StaticText(TntGroupBox2, "STAdjustValue", QStringLiteral("8"), {140, 30, 34, 20});

    BtnReset = Button(this, "BtnReset", QStringLiteral("Reset"), {350, 146, 86, 30}, 15);
    BtnUndo = Button(this, "BtnUndo", QStringLiteral("Undo"), {445, 146, 86, 30}, 16);

    TntGroupBox5 = Group(this, "TntGroupBox5", QStringLiteral("Pattern"), {350, 200, 181, 62}, 6);
    CBPatternSel = new QComboBox(TntGroupBox5);
    CBPatternSel->setObjectName(QStringLiteral("CBPatternSel"));
    CBPatternSel->setGeometry(10, 26, 161, 24);
    // The item index is converted directly to a Pattern code by the selection handler, so the
    // order must follow that enum, with Off at 0.
    CBPatternSel->addItems({QStringLiteral("Off"), QStringLiteral("White"), QStringLiteral("Red"),
                            QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Cyan"),
                            QStringLiteral("Magenta"), QStringLiteral("Yellow")});
    CBPatternSel->setCurrentIndex(0);
    Bind(CBPatternSel, 7);

    TntGroupBox4 =
        Group(this, "TntGroupBox4", QStringLiteral("Save to Box"), {6, 272, 525, 66}, 17);
    // Slot 9 starts at 10 + 9 * 51 = 469 and ends at 515, so ten buttons fit the 525-pixel group.
    for (int slot = 0; slot < SaveSlotCount; ++slot) {
        // Kept in a local so that the bytes behind constData() stay valid during the call.
        const QByteArray name = "BtnSaveMap" + QByteArray::number(slot);
        auto* button = Button(TntGroupBox4, name.constData(), QString::number(slot + 1),
                              {10 + slot * 51, 24, 46, 30});
        // The tag is the zero-based slot, one less than the caption.
        SetTag(button, slot);
        BtnSaveMap[static_cast<std::size_t>(slot)] = button;
    }
}

} // namespace zevir
