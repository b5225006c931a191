// The edge-blend, uniformity and video-wall handlers on the real pages,
// driven like an operator against the box simulator: labels follow every
// change, the box gets one line per finished action and nothing for values
// set from code.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SentFrames.h"
#include "link/OperationRunner.h"
#include "model/ChannelDefaults.h"
#include "persistence/ProjectPush.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "tool/Tool.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "ui/blend/EdgeBlendController.h"
#include "ui/uniformity/UniformityController.h"
#include "ui/uniformity/UniformityPage.h"
#include "ui/videowall/VideoWallController.h"
#include "ui/videowall/VideoWallPage.h"
#include "widgets/PageShowFilter.h"
#include "widgets/ScrollAction.h"
#include "widgets/TBitBtnEZ.h"

using namespace zevir;

namespace {

// The lines are read anew from the box on each call, so a QTRY macro that repeats this call sees
// lines that arrive while it waits.
std::vector<std::string> SentLines(const BoxSimulator& box)
{
    return test::Lines(box.Received());
}

// The point is in the bar's own coordinates and depends on its present size, range and value. It
// holds only until one of these changes, so take it right before the mouse event that uses it.
QPoint PartCentre(QScrollBar* bar, QStyle::SubControl part)
{
    // The option is filled by hand because the bar's own initStyleOption is protected. Range,
    // slider position and page step together decide where the style puts the thumb.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.maximum = bar->maximum();
    opt.minimum = bar->minimum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    // initFrom knows nothing of the bar's direction, so the horizontal state is added here for
    // styles that look at the state rather than at the orientation.
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

// The slider protocol bound to a slider of a page.
ScrollAction* ActionOf(const QAbstractSlider* slider)
{
    // Only direct children are searched. The result is null when no protocol is bound to the
    // slider, so callers check it before they use it.
    return slider->findChild<ScrollAction*>(QString(), Qt::FindDirectChildrenOnly);
}

// sendEvent delivers the event at once and straight to the widget: it needs no keyboard focus, and
// the handlers have run when this returns.
void Key(QWidget* w, QEvent::Type type, int key, bool repeat = false)
{
    QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &e);
}

// One held key: a press, `repeats` auto-repeated steps and the release.
void HoldKey(QWidget* w, int key, int repeats)
{
    // The first press already makes one step, so the value moves `repeats` + 1 steps in all: 2
    // repeats take a zoom slider from 0 to 3, and 0 repeats are a single tap.
    Key(w, QEvent::KeyPress, key);
    for (int i = 0; i < repeats; ++i) {
        // Auto-repeat arrives as release and press pairs that both carry the repeat flag. Only the
        // last release below lacks it, and that is how the end of the action can be told from a
        // step in between.
        Key(w, QEvent::KeyRelease, key, true);
        Key(w, QEvent::KeyPress, key, true);
    }
    Key(w, QEvent::KeyRelease, key);
}

} // namespace

// Every test gets a box, a tool and a set of pages of its own from init(), which Qt runs before
// each slot, and cleanup() takes them down again. A test usually brings its page to the front
// first and then calls Connect(), which empties the box's record, so that what the page sent on
// being shown is not counted. Sliders set from code prepare a value without sending, while keys,
// clicks and drags are the actions whose lines are checked.
class PageHandlersTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void cornerDragShowsEveryStepAndSendsOnce();
    void edgeAtItsMinimumMeansOff();
    void gammaLabelUsesTheUserSeparatorWhileTheLineKeepsThePoint();
    void valuesSetFromCodeAreShownButNotSent();
    void edgeResetLeavesTheSlidersOff();
    void showingAnEdgePageSetsThePatternWithoutItsHandler();
    void zoomResetsAndLimitsThePan();
    void overlapResetLeavesTheWindowFreeWhileItRuns();
    void overlapResetRefusedDuringAPushChangesNothing();
    void uniformityGainLabelAndCursorMoves();
    void everySliderStoresItsOwnFieldAndSendsItsOwnLine();

  private:
    // Declared outside the slots section, since Qt Test would otherwise run it as a test of its
    // own.
    void Connect();

    // Shared with the simulator backend inside the tool: the tool talks to the same box whose
    // record the tests read.
    std::shared_ptr<BoxSimulator> box;
    std::unique_ptr<Tool> tool;
    std::unique_ptr<QTabWidget> tabs;
    // This pointer and the page pointers below do not own anything. The widgets belong to the tab
    // widget, so the pointers are dead once cleanup() has reset it, until init() sets them again.
    QComboBox* patternSel = nullptr;
    EdgeBlend1Page* page1 = nullptr;
    EdgeBlend2Page* page2 = nullptr;
    VideoWallPage* wallPage = nullptr;
    UniformityPage* uniPage = nullptr;
    QLocale savedLocale;
};

void PageHandlersTest::init()
{
    // A default-constructed QLocale is a copy of the present default, so it has to be taken before
    // the next line replaces that default.
    savedLocale = QLocale();
    // German writes a decimal comma, which tells text made for the operator ("2,3") from text made
    // for the box ("2.3"). Under a locale with a point the two could not be told apart.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    box = std::make_shared<BoxSimulator>();
    tool = std::make_unique<Tool>(std::make_unique<SimulatorBackend>(box));
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(tool->state(), ch);

    // The first tab is a plain widget that only carries the pattern list. It is in front at the
    // start, so bringing any of the real pages forward is a true page change.
    tabs = std::make_unique<QTabWidget>();
    auto* warp = new QWidget;
    patternSel = new QComboBox(warp);
    patternSel->addItems({"Off", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"});
    page1 = new EdgeBlend1Page;
    page2 = new EdgeBlend2Page;
    wallPage = new VideoWallPage;
    uniPage = new UniformityPage;
    tabs->addTab(warp, "Warp Adjust");
    tabs->addTab(wallPage, "Video Wall");
    tabs->addTab(page1, "Edge Blend 1");
    tabs->addTab(page2, "Edge Blend 2");
    tabs->addTab(uniPage, "Uniformity");
    auto* blend = new EdgeBlendController(*tool, *page1, *page2, patternSel, tabs.get());
    auto* wall = new VideoWallController(*tool, *wallPage, nullptr, patternSel, tabs.get());
    auto* uniformity = new UniformityController(*tool, *uniPage, patternSel, tabs.get());
    // As the window does: each controller hears when its pages come to the front.
    PageShowFilter::Install(*blend, blend);
    PageShowFilter::Install(*wall, wall);
    PageShowFilter::Install(*uniformity, uniformity);
    // The drag and click tests work with pixel positions, so the window has a fixed size and must
    // be on the screen before a test asks the style for positions.
    tabs->resize(560, 420);
    tabs->show();
    QVERIFY(QTest::qWaitForWindowExposed(tabs.get()));
}

void PageHandlersTest::cleanup()
{
    // The same button call connects and disconnects, so it is made only while connected; otherwise
    // it would start a new connection during the teardown.
    if (tool->state().connected())
        tool->link().LinkBtnClick();
    // The controllers were built on references to the tool and the pages, so the window goes
    // before the tool. The test lets go of the box last.
    tabs.reset();
    tool.reset();
    box.reset();
    // The default locale belongs to the whole process and would otherwise stay German after the
    // test.
    QLocale::setDefault(savedLocale);
}

void PageHandlersTest::Connect()
{
    tool->link().LinkBtnClick();
    // Connecting is over when a channel has reported itself and the box has neither replies queued
    // nor input left. Clearing the record earlier would let late frames of the connection slip
    // into a test's count.
    QTRY_VERIFY(tool->state().ActiveChannelMask != 0 && box->QueuedReplies() == 0 &&
                box->Drained());
    box->ClearReceived();
}

void PageHandlersTest::cornerDragShowsEveryStepAndSendsOnce()
{
    tabs->setCurrentWidget(page2);
    Connect();
    QScrollBar* bar = page2->SBCornerBR;
    // The thumb's centre at the starting value, so the press takes hold of the thumb and does not
    // page the bar.
    const QPoint thumb = PartCentre(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    QStringList shown;
    // The drag goes left in steps of 10 pixels and on past the bar's left end, so the value is
    // sure to run into its lower limit.
    for (int x = thumb.x(); x > -40; x -= 10) {
        const QPoint at(x, thumb.y());
        // The move is built by hand to carry the left button as held down; a scroll bar ignores
        // moves without it.
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        shown << page2->STCornerBRVal->text();
    }
    // Guards against a drag that never took hold: there must be at least four moves, and the label
    // must differ between the first and the last.
    QVERIFY(shown.size() > 3 && shown.front() != shown.back());
    QCOMPARE(shown.back(), QStringLiteral("-300"));
    // The label has followed every step by now, yet no line may leave before the button is
    // released.
    QVERIFY(SentLines(*box).empty());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(0, thumb.y()));
    QTRY_COMPARE(SentLines(*box), std::vector<std::string>{"S00OBR-300"});
    // No second line: no end is on its way and the box's answer has been handled.
    QVERIFY(ActionOf(bar) != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!ActionOf(bar)->EndScheduled() && box->Drained(), 30000);
    QCOMPARE(SentLines(*box).size(), 1u);
    QCOMPARE(tool->state().current().CornerBR, -300);
}

void PageHandlersTest::edgeAtItsMinimumMeansOff()
{
    tabs->setCurrentWidget(page1);
    Connect();
    // Setting the value from code sends nothing, so the lines counted below come from the keys
    // alone.
    page1->SBEdgeLeft->setValue(51);
    // Four steps from 51: 50, 49, and two more that stay at the minimum of 49. That position
    // stands for off, so it is shown as 0 and sent as +000.
    HoldKey(page1->SBEdgeLeft, Qt::Key_Left, 3);
    QCOMPARE(page1->SBEdgeLeft->value(), 49);
    QCOMPARE(page1->STEdgeLeftVal->text(), QStringLiteral("0"));
    QTRY_COMPARE(SentLines(*box), std::vector<std::string>{"S00LEB+000"});
    // One step up from off lands on 50, the smallest width that is shown and sent as itself.
    HoldKey(page1->SBEdgeLeft, Qt::Key_Right, 0);
    QCOMPARE(page1->STEdgeLeftVal->text(), QStringLiteral("50"));
    QTRY_COMPARE(SentLines(*box).size(), 2u);
    QCOMPARE(SentLines(*box).back(), std::string("S00LEB+050"));
}

void PageHandlersTest::gammaLabelUsesTheUserSeparatorWhileTheLineKeepsThePoint()
{
    tabs->setCurrentWidget(page1);
    Connect();
    QScrollBar* bar = page1->SCGammaTrans;
    const QPoint add = PartCentre(bar, QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(bar, Qt::LeftButton, {}, add);
    // The slider counts tenths: 23 is 2.3, shown with the user's comma and sent with a point. A
    // whole number such as 30 is shown without decimals, as "3".
    QCOMPARE(bar->value(), 23);
    QCOMPARE(page1->STGammaTransVal->text(), QStringLiteral("2,3"));
    QTRY_COMPARE(SentLines(*box), std::vector<std::string>{"S00EBG+2.3"});
    bar->setValue(30);
    QCOMPARE(page1->STGammaTransVal->text(), QStringLiteral("3"));
}

void PageHandlersTest::valuesSetFromCodeAreShownButNotSent()
{
    tabs->setCurrentWidget(page2);
    Connect();
    // The sliders sit on three pages of which only one is in front: labels and fields must follow
    // on the hidden pages too.
    page2->SCColorGainG->setValue(7);
    page2->SBEdgeTopShift->setValue(120);
    page1->SCBias->setValue(25);
    wallPage->SBOverLapTop->setValue(-900);
    QCOMPARE(page2->STColorGainGVal->text(), QStringLiteral("7"));
    QCOMPARE(page2->STEdgeTopShiftVal->text(), QStringLiteral("120"));
    QCOMPARE(page1->STBiasVal->text(), QStringLiteral("2,5"));
    QCOMPARE(wallPage->STOverLapTopVal->text(), QStringLiteral("-900"));
    const ChannelState& ch = tool->state().current();
    QCOMPARE(ch.ColorGainG, 7);
    QCOMPARE(ch.EdgeTopShift, 120);
    QCOMPARE(ch.Bias, 25);
    QCOMPARE(ch.OverLapTop, -900);
    // Nothing is sent: no end is on its way, also after serving what the changes set off.
    const QAbstractSlider* set[] = {page2->SCColorGainG, page2->SBEdgeTopShift, page1->SCBias,
                                    wallPage->SBOverLapTop};
    // One round of events lets anything the changes have posted run, so an end it would schedule
    // shows up in the checks below.
    QCoreApplication::processEvents();
    for (const QAbstractSlider* slider : set) {
        QVERIFY2(ActionOf(slider) != nullptr, qPrintable(slider->objectName()));
        QVERIFY2(!ActionOf(slider)->EndScheduled(), qPrintable(slider->objectName()));
    }
    QCOMPARE(box->ReceivedCount(), 0u);
}

void PageHandlersTest::edgeResetLeavesTheSlidersOff()
{
    tabs->setCurrentWidget(page1);
    Connect();
    page1->SBEdgeRight->setValue(300);
    page1->BtnEdgeReset->click();
    // Compared without waiting: all four lines are out when click() returns, in the order left,
    // right, top, bottom. The sliders then rest at 49, their off position, and not at 0.
    QCOMPARE(SentLines(*box),
             (std::vector<std::string>{"S00LEB+000", "S00REB+000", "S00TEB+000", "S00BEB+000"}));
    for (QScrollBar* bar :
         {page1->SBEdgeLeft, page1->SBEdgeRight, page1->SBEdgeTop, page1->SBEdgeBottom})
        QCOMPARE(bar->value(), 49);
    for (QLabel* label :
         {page1->STEdgeLeftVal, page1->STEdgeRightVal, page1->STEdgeTopVal, page1->STEdgeBottomVal})
        QCOMPARE(label->text(), QStringLiteral("0"));
}

void PageHandlersTest::showingAnEdgePageSetsThePatternWithoutItsHandler()
{
    Connect();
    // Written straight into the state, so the list still stands at 0 and only showing the page can
    // bring it to 2.
    tool->state().current().PatternIndex = 2;
    QSignalSpy picked(patternSel, &QComboBox::currentIndexChanged);
    tabs->setCurrentWidget(page2);
    QCOMPARE(patternSel->currentIndex(), 2);
    // The index has changed but no signal came, so whatever handles the operator's choice of a
    // pattern has not run.
    QCOMPARE(picked.count(), 0);
    const auto frames = box->Received();
    // Showing the page sends three frames. The last one is the marker command, with 1 as its first
    // parameter for on.
    QCOMPARE(frames.size(), 3u);
    QCOMPARE(frames[2].code(), proto::cmd::EdgeBlendMarker);
    QCOMPARE(frames[2].bytes[proto::Param1Offset], 1);
    QVERIFY(box->Marker(0));

    // The other pages switch the marker off.
    box->ClearReceived();
    tabs->setCurrentWidget(wallPage);
    QCOMPARE(box->Received().back().bytes[proto::Param1Offset], 0);
    // The uniformity page also takes the pattern back to index 0, in the list and in the channel's
    // state.
    tabs->setCurrentWidget(uniPage);
    QCOMPARE(patternSel->currentIndex(), 0);
    QCOMPARE(tool->state().current().PatternIndex, 0);
    QVERIFY(!box->Marker(0));
}

void PageHandlersTest::zoomResetsAndLimitsThePan()
{
    tabs->setCurrentWidget(wallPage);
    Connect();
    // Zoom and pan are shown one higher than the slider value: pan 5 reads "6", and zoom 3 below
    // reads "4" but is sent as +003.
    wallPage->SBHPan->setValue(5);
    QCOMPARE(wallPage->STHPanVal->text(), QStringLiteral("6"));
    HoldKey(wallPage->SBHZoom, Qt::Key_Right, 2);
    QCOMPARE(wallPage->STHZoomVal->text(), QStringLiteral("4"));
    QCOMPARE(wallPage->STHPanVal->text(), QStringLiteral("1"));
    // Zooming to 3 puts the pan back to 0 and makes 3 its maximum. The pan follows without a line
    // of its own: only the zoom line is sent.
    QCOMPARE(wallPage->SBHPan->value(), 0);
    QCOMPARE(wallPage->SBHPan->maximum(), 3);
    QCOMPARE(tool->state().current().HPan, 0);
    QTRY_COMPARE(SentLines(*box), std::vector<std::string>{"S00HZM+003"});

    // Six steps from 0 stop at the maximum of 3, and the one line sent carries the limited value.
    HoldKey(wallPage->SBHPan, Qt::Key_Right, 5);
    QCOMPARE(wallPage->SBHPan->value(), 3);
    QCOMPARE(wallPage->STHPanVal->text(), QStringLiteral("4"));
    QTRY_COMPARE(SentLines(*box).size(), 2u);
    QCOMPARE(SentLines(*box).back(), std::string("S00HPN+003"));
}

void PageHandlersTest::overlapResetLeavesTheWindowFreeWhileItRuns()
{
    tabs->setCurrentWidget(wallPage);
    Connect();
    tool->state().current().OverLapLeft = 40;
    wallPage->SBOverLapLeft->setValue(40);
    QTest::mouseClick(wallPage->BtnOverLapReset, Qt::LeftButton);
    // The click has returned with the reset under way: its first line is
    // out, the rest follow by the box's answers and the pauses.
    QVERIFY(tool->videoWall().resetRunning());
    // Slider and field are at 0 as soon as the reset has started, well before its last line is
    // out.
    QCOMPARE(wallPage->SBOverLapLeft->value(), 0);
    QCOMPARE(tool->state().current().OverLapLeft, 0);
    // Meanwhile the operator goes on working.
    HoldKey(wallPage->SBHZoom, Qt::Key_Right, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!tool->videoWall().resetRunning(), 10000);
    // Four lines of the reset and one for the zoom step. The zoom line may fall anywhere between
    // the others, so they are sorted by the prefix "S00O" and the order is checked within the
    // reset alone.
    QTRY_COMPARE(SentLines(*box).size(), 5u);
    std::vector<std::string> reset, others;
    for (const std::string& line : SentLines(*box))
        (line.rfind("S00O", 0) == 0 ? reset : others).push_back(line);
    QCOMPARE(reset,
             (std::vector<std::string>{"S00OLE+000", "S00ORE+000", "S00OTE+000", "S00OBE+000"}));
    QCOMPARE(others, std::vector<std::string>{"S00HZM+001"});
}

void PageHandlersTest::overlapResetRefusedDuringAPushChangesNothing()
{
    tabs->setCurrentWidget(wallPage);
    Connect();
    wallPage->SBOverLapLeft->setValue(40);
    wallPage->SBOverLapBottom->setValue(-300);
    // Taken after the two sliders were set. The right and top overlaps, which the test never
    // touches, are compared with this copy afterwards.
    const ChannelState before = tool->state().current();
    // The push's first line is out and its next one waits for a timer: no
    // event is handled before the click, so the push is still running.
    QVERIFY(tool->projectPush().SendValues());
    QVERIFY(tool->runner().HasKind(BoxOperation::Kind::ProjectPush));
    wallPage->BtnOverLapReset->click();
    QVERIFY(!tool->videoWall().resetRunning());
    QCOMPARE(wallPage->SBOverLapLeft->value(), 40);
    QCOMPARE(wallPage->SBOverLapBottom->value(), -300);
    QCOMPARE(wallPage->STOverLapLeftVal->text(), QStringLiteral("40"));
    const ChannelState& now = tool->state().current();
    QCOMPARE(now.OverLapLeft, 40);
    QCOMPARE(now.OverLapRight, before.OverLapRight);
    QCOMPARE(now.OverLapTop, before.OverLapTop);
    QCOMPARE(now.OverLapBottom, -300);
    // The reset's first line did not go out either.
    const std::vector<std::string> sent = SentLines(*box);
    // The left overlap is 40 here, so a line that sets it to +000 could only come from the reset.
    QVERIFY(std::find(sent.begin(), sent.end(), "S00OLE+000") == sent.end());
}

void PageHandlersTest::uniformityGainLabelAndCursorMoves()
{
    tabs->setCurrentWidget(uniPage);
    Connect();
    QCOMPARE(uniPage->STUnGainVal->text(), QStringLiteral("1.0"));
    // The detour over 100 makes sure that 8191 arrives as a change, since a slider set to the
    // value it already has emits nothing. 8191 stands for a gain of 1 and is shown with a point
    // even under the German locale.
    uniPage->UniGainValue->setValue(100);
    uniPage->UniGainValue->setValue(8191);
    QCOMPARE(uniPage->STUnGainVal->text(), QStringLiteral("1.000000"));

    ChannelState& ch = tool->state().current();
    // Point 1 is the one right of the start. Its values go straight into the state, so the sliders
    // can show them only if moving the cursor loads them from there.
    ch.UniGain[1] = 4000;
    ch.UniOffset[1] = -12;
    uniPage->CBUniformityAutoUpdate->setChecked(false);
    QCOMPARE(ch.UniAutoUpdate, 0);
    uniPage->BtnUniCurRight->click();
    QCOMPARE(uniPage->UniGainValue->value(), 4000);
    QCOMPARE(uniPage->UniOffsetValue->value(), -12);
    QCOMPARE(uniPage->STUnOffsetVal->text(), QStringLiteral("-12"));
    QCOMPARE(ch.UniCursorX, 1);

    box->ClearReceived();
    // Ticking the box from code is enough here to store the setting and to write it to the box's
    // register.
    uniPage->CBUniformityEnable->setChecked(true);
    QCOMPARE(ch.UniEnable, 1);
    QCOMPARE(box->Register(0, 1, 0x24), 1);
    // Both sliders return to neutral, gain 8191 and offset 0, and the last frame is the reset
    // command.
    uniPage->BtnResetUniformity->click();
    QCOMPARE(uniPage->UniGainValue->value(), 8191);
    QCOMPARE(uniPage->UniOffsetValue->value(), 0);
    QCOMPARE(box->Received().back().code(), proto::cmd::ResetUniformity);
}

void PageHandlersTest::everySliderStoresItsOwnFieldAndSendsItsOwnLine()
{
    // One step right from `from`: the field, the text and the one line sent.
    const struct {
        // Object names of the slider and its label, by which the loop finds them on whichever page
        // they are.
        const char* bar;
        const char* text;
        // Starting values differ between neighbours, such as 100, 200, 300 and 400 for the four
        // edges, so a label or field tied to the wrong slider shows a number that does not fit.
        int from;
        // A pointer to the channel's member lets one loop check every field. It must hold `from` +
        // 1 after the step, also where the label shows something else, as with zoom and pan.
        std::int32_t ChannelState::*field;
        const char* shown;
        std::string line;
    } rows[] = {
        {"SBEdgeLeft", "STEdgeLeftVal", 100, &ChannelState::EdgeLeft, "101", "S00LEB+101"},
        {"SBEdgeRight", "STEdgeRightVal", 200, &ChannelState::EdgeRight, "201", "S00REB+201"},
        {"SBEdgeTop", "STEdgeTopVal", 300, &ChannelState::EdgeTop, "301", "S00TEB+301"},
        {"SBEdgeBottom", "STEdgeBottomVal", 400, &ChannelState::EdgeBottom, "401", "S00BEB+401"},
        {"SCGammaTrans", "STGammaTransVal", 12, &ChannelState::GammaTrans, "1,3", "S00EBG+1.3"},
        {"SCGammaGain", "STGammaGainVal", 60, &ChannelState::GammaGain, "61", "S00EBA+061"},
        {"SCBias", "STBiasVal", 16, &ChannelState::Bias, "1,7", "S00EBL+1.7"},
        {"SBNonTransOffsetR", "STNonTransOffsetRVal", 30, &ChannelState::NonTransOffsetR, "31",
         "S00ENR+031"},
        {"SBNonTransOffsetG", "STNonTransOffsetGVal", 32, &ChannelState::NonTransOffsetG, "33",
         "S00ENG+033"},
        {"SBNonTransOffsetB", "STNonTransOffsetBVal", 34, &ChannelState::NonTransOffsetB, "35",
         "S00ENB+035"},
        {"SBTransOffsetR", "STTransOffsetRVal", 20, &ChannelState::TransOffsetR, "21",
         "S00ETR+021"},
        {"SBTransOffsetG", "STTransOffsetGVal", 22, &ChannelState::TransOffsetG, "23",
         "S00ETG+023"},
        {"SBTransOffsetB", "STTransOffsetBVal", 24, &ChannelState::TransOffsetB, "25",
         "S00ETB+025"},
        {"SBEdgeLeftShift", "STEdgeLeftShiftVal", 10, &ChannelState::EdgeLeftShift, "11",
         "S00EFL+011"},
        {"SBEdgeRightShift", "STEdgeRightShiftVal", 20, &ChannelState::EdgeRightShift, "21",
         "S00EFR+021"},
        {"SBEdgeTopShift", "STEdgeTopShiftVal", 30, &ChannelState::EdgeTopShift, "31",
         "S00EFT+031"},
        {"SBEdgeBottomShift", "STEdgeBottomShiftVal", 40, &ChannelState::EdgeBottomShift, "41",
         "S00EFB+041"},
        {"SBCornerTL", "STCornerTLVal", -60, &ChannelState::CornerTL, "-59", "S00OTL-059"},
        {"SBCornerTR", "STCornerTRVal", 60, &ChannelState::CornerTR, "61", "S00OTR+061"},
        {"SBCornerBL", "STCornerBLVal", -70, &ChannelState::CornerBL, "-69", "S00OBL-069"},
        {"SBCornerBR", "STCornerBRVal", 70, &ChannelState::CornerBR, "71", "S00OBR+071"},
        {"SCColorGainR", "STColorGainRVal", 40, &ChannelState::ColorGainR, "41", "S00EGR+041"},
        {"SCColorGainG", "STColorGainGVal", 42, &ChannelState::ColorGainG, "43", "S00EGG+043"},
        {"SCColorGainB", "STColorGainBVal", 44, &ChannelState::ColorGainB, "45", "S00EGB+045"},
        {"SCColorOffsetR", "STColorOffsetRVal", 50, &ChannelState::ColorOffsetR, "51",
         "S00EOR+051"},
        {"SCColorOffsetG", "STColorOffsetGVal", 52, &ChannelState::ColorOffsetG, "53",
         "S00EOG+053"},
        {"SCColorOffsetB", "STColorOffsetBVal", 56, &ChannelState::ColorOffsetB, "57",
         "S00EOB+057"},
        {"SBHZoom", "STHZoomVal", 8, &ChannelState::HZoom, "10", "S00HZM+009"},
        {"SBVZoom", "STVZoomVal", 6, &ChannelState::VZoom, "8", "S00VZM+007"},
        {"SBHPan", "STHPanVal", 4, &ChannelState::HPan, "6", "S00HPN+005"},
        {"SBVPan", "STVPanVal", 2, &ChannelState::VPan, "4", "S00VPN+003"},
        {"SBOverLapLeft", "STOverLapLeftVal", -112, &ChannelState::OverLapLeft, "-111",
         "S00OLE-111"},
        {"SBOverLapRight", "STOverLapRightVal", 221, &ChannelState::OverLapRight, "222",
         "S00ORE+222"},
        {"SBOverLapTop", "STOverLapTopVal", -334, &ChannelState::OverLapTop, "-333", "S00OTE-333"},
        {"SBOverLapBottom", "STOverLapBottomVal", 443, &ChannelState::OverLapBottom, "444",
         "S00OBE+444"},
    };
    Connect();
    for (const auto& row : rows) {
        auto* bar = tabs->findChild<QScrollBar*>(QString::fromLatin1(row.bar));
        auto* text = tabs->findChild<QLabel*>(QString::fromLatin1(row.text));
        QVERIFY2(bar != nullptr && text != nullptr, row.bar);
        // The slider's page is brought to the front as an operator would have it. When the page is
        // already there, nothing happens.
        for (QWidget* page : std::initializer_list<QWidget*>{page1, page2, wallPage})
            if (page->isAncestorOf(bar))
                tabs->setCurrentWidget(page);
        // Changing the page can itself send frames, so the box and the tool must come to rest
        // before the record is cleared. Otherwise a late line would be counted for this row.
        QTRY_VERIFY(box->QueuedReplies() == 0 && box->Drained() && !tool->state().waiting());
        // The horizontal zoom row comes before its pan row and leaves the zoom at 9, so the pan
        // has room to go from 4 to 5.
        bar->setValue(row.from);
        box->ClearReceived();
        HoldKey(bar, Qt::Key_Right, 0);
        // The whole record is compared, so a second line or the line of another slider fails the
        // row as well.
        QTRY_COMPARE(SentLines(*box), std::vector<std::string>{row.line});
        QCOMPARE(tool->state().current().*row.field, row.from + 1);
        QCOMPARE(text->text(), QString::fromLatin1(row.shown));
    }
}

QTEST_MAIN(PageHandlersTest)
#include "PageHandlersTest.moc"
