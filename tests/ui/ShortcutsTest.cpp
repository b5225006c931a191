// The window's keyboard, driven with real key presses on the focused control
// against the box simulator: resets, channel keys, the Warp Adjust and
// Uniformity page keys, the pages that let every key through, the link-down
// rule and the cancel key.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "WindowHarness.h"
#include "app/RightPanel.h"
#include "app/ShortcutFilter.h"
#include "widgets/TBitBtnEZ.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "ui/blend/EdgeBlendController.h"
#include "uniformity/Uniformity.h"
#include "ui/uniformity/UniformityController.h"
#include "ui/uniformity/UniformityPage.h"
#include "ui/videowall/VideoWallPage.h"
#include "warp/BoxCursor.h"
#include "ui/warp/WarpAdjustController.h"
#include "ui/warp/WarpAdjustPage.h"

using namespace zevir;
using namespace zevir::test;

namespace {

using Mods = Qt::KeyboardModifiers;
// Typed as the flag set, not the single enumerator, so that Ctrl | Shift is again a Mods value.
// The data tables store it as int and the tests turn it back with Mods(mods).
constexpr Mods None = Qt::NoModifier;
constexpr Mods Ctrl = Qt::ControlModifier;
constexpr Mods Shift = Qt::ShiftModifier;
constexpr Mods Alt = Qt::AltModifier;

// Register writes that select the pattern bank: the test pattern.
std::vector<ReceivedReport> PatternWrites(const WindowHarness& h)
{
    // The result keeps the order in which the box received the frames. A frame counts once, so the
    // size is the number of matching writes.
    std::vector<ReceivedReport> out;
    for (const auto& r : h.Received(proto::cmd::WriteRegisters))
        if (Carries(r, proto::reg::BankSelect, proto::reg::PatternBank))
            out.push_back(r);
    return out;
}

// Register writes that open the uniformity point port: one applied point each.
std::vector<ReceivedReport> PointWrites(const WindowHarness& h)
{
    std::vector<ReceivedReport> out;
    for (const auto& r : h.Received(proto::cmd::WriteRegisters))
        if (Carries(r, proto::reg::BankSelect, proto::reg::UniformityBank) &&
            Carries(r, proto::reg::UniEnable, 0x02))
            out.push_back(r);
    return out;
}

// Text commands whose letters at positions 3 to 5 are "RXT", as in "S00RXT+001", where "S00" fills
// positions 0 to 2. The whole line is returned, so a caller can compare the number behind it too.
// substr() throws on a line shorter than three characters.
std::vector<std::string> ResetLines(const WindowHarness& h)
{
    std::vector<std::string> out;
    for (const auto& r : h.Received(proto::cmd::TextCommand))
        if (LineOf(r).substr(3, 3) == "RXT")
            out.push_back(LineOf(r));
    return out;
}

// Index of point (x, y) in the row-by-row tables UniGain and UniOffset: (3, 2) is 2 * UniRowStride
// + 3. Both coordinates must be non-negative, since the sum is cast to an unsigned type.
std::size_t Entry(int x, int y)
{
    return static_cast<std::size_t>(y * UniRowStride + x);
}

// Values no channel starts with, so that a reset shows.
void Dirty(ChannelState& ch, int salt)
{
    // The callers pass the channel index as salt, so the steps become 20, 21, 22 and 23. A channel
    // that received a neighbour's values would then fail IsDirty().
    ch.AdjustStep = 20 + salt;
    // The two on/off values start as 1, so 0 is the value that tells a reset from no reset.
    ch.Marker = 0;
    ch.EdgeLeft = 200 + salt;
    ch.GammaTrans = 30;
    ch.ColorGainR = 70 + salt;
    ch.UniGain[0] = 100 + salt;
    ch.UniAutoUpdate = 0;
    ch.UniLastGain = 4000;
    ch.HZoom = 4;
    ch.OverLapTop = 33;
}

// withStep: false where the adjust step slider itself was moved.
bool IsDirty(const ChannelState& ch, int salt, bool withStep = true)
{
    // Mirrors Dirty() field by field. A field added there has to be added here and in IsDefault(),
    // or its reset goes unchecked.
    return (!withStep || ch.AdjustStep == 20 + salt) && ch.Marker == 0 &&
           ch.EdgeLeft == 200 + salt && ch.GammaTrans == 30 && ch.ColorGainR == 70 + salt &&
           ch.UniGain[0] == 100 + salt && ch.UniAutoUpdate == 0 && ch.UniLastGain == 4000 &&
           ch.HZoom == 4 && ch.OverLapTop == 33;
}

// The start values of the same ten fields that Dirty() changes. Of the gain table only entry 0 is
// looked at, because Dirty() changes no other entry.
bool IsDefault(const ChannelState& ch)
{
    return ch.AdjustStep == 8 && ch.Marker == 1 && ch.EdgeLeft == 0 && ch.GammaTrans == 22 &&
           ch.ColorGainR == 50 && ch.UniGain[0] == 8191 && ch.UniAutoUpdate == 1 &&
           ch.UniLastGain == 8191 && ch.HZoom == 0 && ch.OverLapTop == 0;
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data". A test builds its
// own window with Start(), brings a page and a control forward with Prepare(), sends a key with
// Press(), and then compares the channel state, the controls and the frames that the simulated box
// recorded.
class ShortcutsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void modifiersComeFromTheLiveKeyboardState();
    void resets_data();
    void resets();
    void channelKeys_data();
    void channelKeys();
    void channelKeyActsLikeTheButton();
    void warpArrows_data();
    void warpArrows();
    void patternKey_data();
    void patternKey();
    void patternKeyCyclesThroughAllPatterns();
    void modeKey_data();
    void modeKey();
    void uniformityArrows_data();
    void uniformityArrows();
    void uniformitySliderKeys_data();
    void uniformitySliderKeys();
    void uniformityRecallAndUpdate();
    void otherPagesLetKeysThrough_data();
    void otherPagesLetKeysThrough();
    void linkDownLetsEveryKeyThrough_data();
    void linkDownLetsEveryKeyThrough();
    void escapePressesGridRight_data();
    void escapePressesGridRight();

  private:
    // Builds, shows and (when asked) connects the window.
    bool Start(const BoxConfig& config = {}, bool connect = true);
    // Brings `page` to the front and focuses `control`; the box's answers to
    // the page change are awaited and forgotten.
    bool Prepare(int page, QWidget* control);
    // The control a test focuses on each page: a slider in mid-range, whose
    // own key handling shows whether a key reached it.
    QAbstractSlider* SliderOf(int page);
    // One key press and release on the focused control.
    void Press(int key, Mods mods);

    // Both shortcuts dereference the harness, so they may be used only after Start() has created
    // it.
    TMainForm& form() { return *h->form; }
    ToolState& state() { return h->tool->state(); }

    // Null between tests. Start() fills it and cleanup() empties it.
    std::unique_ptr<WindowHarness> h;
};

// Qt Test calls this after every test function and every data row, also when a check failed and
// the function returned early. No row therefore inherits the window, channel state or recorded
// frames of the one before.
void ShortcutsTest::cleanup()
{
    h.reset();
}

// Returns a bool instead of using QVERIFY inside, because QVERIFY leaves only the function it
// stands in. The caller wraps the call in QVERIFY and so stops before it touches a window that did
// not come up.
bool ShortcutsTest::Start(const BoxConfig& config, bool connect)
{
    h = std::make_unique<WindowHarness>(config);
    if (!h->Show())
        return false;
    // With connect false the result is true as soon as the window is shown, and the link stays
    // down.
    return !connect || h->Connect();
}

// The order matters: a control on a hidden page cannot take the focus, so the page comes first,
// and the frames are cleared last, so that whatever a test counts afterwards was caused by its own
// key.
bool ShortcutsTest::Prepare(int page, QWidget* control)
{
    form().SelectPage(page);
    control->setFocus();
    // setFocus() gives no result, and the focus can stay elsewhere, for example when the window is
    // not active. Without this check the key would go to another widget and the test would fail
    // for a misleading reason.
    if (QApplication::focusWidget() != control)
        return false;
    // With the link down the wait for the box's answers is skipped.
    if (state().connected() && !h->WaitIdle())
        return false;
    h->box->ClearReceived();
    return true;
}

// Pages not named here get the adjust step slider of the Warp Adjust page, which is also the
// answer for that page itself.
QAbstractSlider* ShortcutsTest::SliderOf(int page)
{
    switch (page) {
    case TMainForm::PageVideoWall:
        return form().TabVideoWall->SBOverLapLeft;
    case TMainForm::PageEdgeBlend1:
        return form().TabEdgeBlend1->SCGammaGain;
    case TMainForm::PageEdgeBlend2:
        return form().TabEdgeBlend2->SBCornerTL;
    case TMainForm::PageUniformity:
        return form().TabUniformity->UniGainValue;
    default:
        return form().TabWarpAdjust->TBAdjustStep;
    }
}

// The modifiers travel in the key event itself. The checks in here end only this helper: with no
// focused widget the test is marked as failed, but the calling test function still runs on.
void ShortcutsTest::Press(int key, Mods mods)
{
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClick(focused, static_cast<Qt::Key>(key), mods);
}

// Lets the event and the substituted modifier source disagree and reads from the effect which one
// was used. P shows it well: with Ctrl it goes back to pattern 0, without Ctrl it goes to the next
// pattern.
void ShortcutsTest::modifiersComeFromTheLiveKeyboardState()
{
    QVERIFY(Start());
    QSlider* step = form().TabWarpAdjust->TBAdjustStep;
    QVERIFY(Prepare(TMainForm::PageWarpAdjust, step));
    // From 4 the two outcomes differ: 0 if Ctrl counts, 5 if it does not. From 7 both would give
    // 0.
    state().current().PatternIndex = 4;
    Mods held = Ctrl;
    // The lambda refers to the local variable, so a later assignment to held changes what the next
    // key sees, with no new source to install.
    form().Shortcuts->setModifierSource([&held] { return held; });

    // Ctrl is held, the event does not say so: the keyboard wins.
    QTest::keyClick(step, Qt::Key_P);
    // Ctrl came from the source alone, so the pattern went from 4 to 0 and not to 5.
    QCOMPARE(state().current().PatternIndex, 0);
    // Nothing is held, the event says Ctrl: the keyboard wins again.
    held = None;
    QTest::keyClick(step, Qt::Key_P, Ctrl);
    // The Ctrl in the event was ignored: a plain P takes 0 to 1, where Ctrl+P would have stayed at
    // 0.
    QCOMPARE(state().current().PatternIndex, 1);
    held = Ctrl | Alt;
    QTest::keyClick(step, Qt::Key_2);
    // Channel indices count from 0, so the key 2 selects index 1.
    QCOMPARE(state().CurrentChannel, 1);

    // Back to the real keyboard.
    form().Shortcuts->setModifierSource({});
    // The channel switch has set off traffic to the box, which has to finish before the next keys.
    QVERIFY(h->WaitIdle());
    QTest::keyClick(step, Qt::Key_P);
    // current() now means the second channel, which has its own pattern index. The 1 here is a
    // step from that channel's 0, not what the first channel was left with.
    QCOMPARE(state().current().PatternIndex, 1);
    QTest::keyClick(step, Qt::Key_P, Ctrl);
    QCOMPARE(state().current().PatternIndex, 0);
}

// Two questions per row: does the reset happen on this page, and does the letter still reach the
// focused slider afterwards? On Warp Adjust and Video Wall it does, on Uniformity the page keys
// take it.
void ShortcutsTest::resets_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    // Zero-based, so CH 2 in a row's name is 1 here.
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("handled");
    // What the gain slider shows at the end, which is not always the stored gain: the reset gives
    // 8191, and where A then acts as a page key the slider goes to 8191 - 1 = 8190.
    QTest::addColumn<int>("gainShown");

    QTest::newRow("Ctrl+Shift+R, Warp Adjust, CH 2")
        << int(TMainForm::PageWarpAdjust) << int(Qt::Key_R) << 1 << false << 8191;
    QTest::newRow("Ctrl+Shift+A, Warp Adjust, CH 2")
        << int(TMainForm::PageWarpAdjust) << int(Qt::Key_A) << 1 << false << 8191;
    QTest::newRow("Ctrl+Shift+R, Video Wall, CH 4")
        << int(TMainForm::PageVideoWall) << int(Qt::Key_R) << 3 << false << 8191;
    QTest::newRow("Ctrl+Shift+R, Uniformity, CH 3")
        << int(TMainForm::PageUniformity) << int(Qt::Key_R) << 2 << true << 8191;
    // The letter goes on to the page keys: A also lowers the gain by one.
    QTest::newRow("Ctrl+Shift+A, Uniformity, CH 1")
        << int(TMainForm::PageUniformity) << int(Qt::Key_A) << 0 << true << 8190;
}

// Makes the four channels differ from their start values, presses the combination and checks three
// things: the frames sent, which channels were reset, and whether the window follows. R resets the
// current channel only, A resets them all.
void ShortcutsTest::resets()
{
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(int, current);
    QFETCH(bool, handled);
    QFETCH(int, gainShown);

    QVERIFY(Start());
    // The channel is selected before the values are changed, so the switch works on untouched
    // channels and the dirty values are the last thing set.
    h->tool->channelSwitch().BtnChClick(current);
    for (int ch = 0; ch < ChannelCount; ++ch)
        Dirty(state().channels[static_cast<std::size_t>(ch)], ch);
    // The channel data was changed behind the window's back. This brings the dirty values into the
    // controls, so that the defaults checked at the end can only come from the reset.
    form().UpdataChannelData();
    QWidget* control = SliderOf(page);
    QVERIFY(Prepare(page, control));
    // A copy of the port's frame buffer, taken once the page change has settled. It must be taken
    // before the key, because the reset command writes into that buffer.
    const Report::Bytes before = h->tool->context().port.report().bytes();
    KeyRecorder reached(control);

    Press(key, Ctrl | Shift);
    QVERIFY(h->WaitIdle());

    // The reset itself does not use up the key. A handled row means that the page keys took the
    // letter after the reset.
    QCOMPARE(reached.Presses(key), handled ? 0 : 1);
    QCOMPARE(state().CurrentChannel, current);
    if (key == Qt::Key_R) {
        // The text is the same for every channel; the channel to reset is named by the frame's
        // channel byte, checked below.
        QCOMPARE(ResetLines(*h), std::vector<std::string>{"S00RXT+001"});
        const ReceivedReport frame = h->Received(proto::cmd::TextCommand).front();
        QCOMPARE(int(frame.bytes[proto::ChannelOffset]), current);
        QCOMPARE(int(frame.bytes[proto::TextCrOffset]), 0x0D);
        QCOMPARE(int(frame.bytes[proto::TextLfOffset]), 0x0A);
        QVERIFY(h->Received(proto::cmd::ResetAll).empty());
        for (int ch = 0; ch < ChannelCount; ++ch) {
            const ChannelState& c = state().channels[static_cast<std::size_t>(ch)];
            // The other three channels must still hold the values made with their own index, so a
            // reset of the wrong channel or of several shows here, and the message names the
            // channel.
            QVERIFY2(ch == current ? IsDefault(c) : IsDirty(c, ch),
                     qPrintable(QString::number(ch)));
        }
    } else {
        const auto all = h->Received(proto::cmd::ResetAll);
        // One frame resets the box as a whole: it is not repeated per channel, and no "RXT" line
        // goes with it.
        QCOMPARE(all.size(), std::size_t{1});
        QCOMPARE(h->box->ResetAllCount(), 1);
        // Only the report ID and the code are written; the rest is what the
        // previous command left.
        Report::Bytes expected = before;
        expected[proto::ReportIdOffset] = 0;
        expected[proto::CodeOffset] = 0x02;
        expected[proto::CodeOffset + 1] = 0x01;
        expected[proto::CodeOffset + 2] = 0;
        expected[proto::CodeOffset + 3] = 0;
        QVERIFY(all.front().bytes == expected);
        QVERIFY(ResetLines(*h).empty());
        for (const ChannelState& c : state().channels)
            QVERIFY(IsDefault(c));
    }
    // The window shows the current channel's defaults.
    QCOMPARE(form().TabWarpAdjust->TBAdjustStep->value(), 8);
    QCOMPARE(form().TabEdgeBlend1->STEdgeLeftVal->text(), QStringLiteral("0"));
    // The expected text comes from the page's own formatter, so this checks the value 22 and not
    // how it is written.
    QCOMPARE(form().TabEdgeBlend1->STGammaTransVal->text(), EdgeBlendController::TenthsLabel(22));
    QVERIFY(form().TabEdgeBlend1->CBMarker->isChecked());
    QCOMPARE(form().TabEdgeBlend2->STColorGainRVal->text(), QStringLiteral("50"));
    // The stored zoom is 0 and the label shows 1, so the two differ by one here.
    QCOMPARE(form().TabVideoWall->STHZoomVal->text(), QStringLiteral("1"));
    QCOMPARE(form().TabVideoWall->STOverLapTopVal->text(), QStringLiteral("0"));
    QVERIFY(form().TabUniformity->CBUniformityAutoUpdate->isChecked());
    QCOMPARE(form().TabUniformity->UniGainValue->value(), gainShown);
}

// Rows with switchedTo -1 come in two kinds. With handled true the key is taken although nothing
// changes, as for the current or an absent channel. With handled false the combination is no
// shortcut at all and goes on to the focused slider.
void ShortcutsTest::channelKeys_data()
{
    QTest::addColumn<int>("absent"); // channel the box does not report, -1: none
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("switchedTo"); // -1: no switch
    QTest::addColumn<bool>("handled");

    const int warp = TMainForm::PageWarpAdjust;
    // Modifiers travel through the table as int, like the keys, because the columns are declared
    // as int.
    const int ctrlAlt = int(Ctrl | Alt);
    QTest::newRow("Ctrl+Alt+1, the current channel")
        << -1 << warp << int(Qt::Key_1) << ctrlAlt << -1 << true;
    QTest::newRow("Ctrl+Alt+2") << -1 << warp << int(Qt::Key_2) << ctrlAlt << 1 << true;
    QTest::newRow("Ctrl+Alt+3") << -1 << warp << int(Qt::Key_3) << ctrlAlt << 2 << true;
    QTest::newRow("Ctrl+Alt+4") << -1 << warp << int(Qt::Key_4) << ctrlAlt << 3 << true;
    QTest::newRow("Ctrl+Alt+3, CH 3 absent")
        << 2 << warp << int(Qt::Key_3) << ctrlAlt << -1 << true;
    QTest::newRow("Ctrl+Alt+4, CH 4 absent, Video Wall")
        << 3 << int(TMainForm::PageVideoWall) << int(Qt::Key_4) << ctrlAlt << -1 << true;
    QTest::newRow("Ctrl+Alt+2, Video Wall")
        << -1 << int(TMainForm::PageVideoWall) << int(Qt::Key_2) << ctrlAlt << 1 << true;
    QTest::newRow("Ctrl+Alt+4, Uniformity")
        << -1 << int(TMainForm::PageUniformity) << int(Qt::Key_4) << ctrlAlt << 3 << true;
    // Not exactly Ctrl and Alt: no channel key, and no key of the Warp Adjust page.
    QTest::newRow("Ctrl+Shift+2") << -1 << warp << int(Qt::Key_2) << int(Ctrl | Shift) << -1
                                  << false;
    QTest::newRow("Ctrl+Alt+Shift+2")
        << -1 << warp << int(Qt::Key_2) << int(Ctrl | Alt | Shift) << -1 << false;
    QTest::newRow("Ctrl+2") << -1 << warp << int(Qt::Key_2) << int(Ctrl) << -1 << false;
    // The keypad's digits are not the channel keys; the Uniformity page takes them all the same.
    QTest::newRow("Ctrl+Alt+keypad 2")
        << -1 << warp << int(Qt::Key_2) << int(Ctrl | Alt | Qt::KeypadModifier) << -1 << false;
    QTest::newRow("Ctrl+Alt+keypad 2, Uniformity")
        << -1 << int(TMainForm::PageUniformity) << int(Qt::Key_2)
        << int(Ctrl | Alt | Qt::KeypadModifier) << -1 << true;
}

// Starts on channel 0 with the box set up as the row says, presses the key and checks either a
// complete switch or no trace of one.
void ShortcutsTest::channelKeys()
{
    QFETCH(int, absent);
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, switchedTo);
    QFETCH(bool, handled);

    BoxConfig config;
    // An output size of 0 by 0 makes the simulated box report the channel as absent.
    if (absent >= 0)
        config.output[static_cast<std::size_t>(absent)] = {0, 0};
    QVERIFY(Start(config));
    QCOMPARE(state().CurrentChannel, 0);
    QWidget* control = SliderOf(page);
    QVERIFY(Prepare(page, control));
    // Read on whatever page is shown, since the step must stay the same whether or not this slider
    // has the focus.
    const int step = form().TabWarpAdjust->TBAdjustStep->value();
    KeyRecorder reached(control);

    Press(key, Mods(mods));
    QVERIFY(h->WaitIdle());

    QCOMPARE(reached.Presses(key), handled ? 0 : 1);
    const auto selections = h->Received(proto::cmd::SelectChannel);
    if (switchedTo < 0) {
        QCOMPARE(state().CurrentChannel, 0);
        // Stricter than looking for a channel selection: a key that does not switch sends no frame
        // of any kind.
        QCOMPARE(h->box->ReceivedCount(), std::size_t{0});
        // The button of an absent channel must not light up just because its key was pressed.
        if (absent >= 0)
            QVERIFY(!form().Panel->ChannelButton(absent)->isChecked());
    } else {
        QCOMPARE(state().CurrentChannel, switchedTo);
        QVERIFY(form().Panel->ChannelButton(switchedTo)->isChecked());
        // The switches in the table lead away from channel 1, so its button must have been
        // released, which shows that the buttons stay exclusive.
        QVERIFY(!form().Panel->BtnCh1->isChecked());
        QCOMPARE(selections.size(), std::size_t{1});
        QCOMPARE(int(selections.front().bytes[proto::ChannelOffset]), switchedTo);
        // The selection frame also tells the box which tab is visible, next to the channel number.
        QCOMPARE(int(selections.front().bytes[proto::Param1Offset]), form().VisibleTabIndex());
        QCOMPARE(h->box->SelectedChannel(), switchedTo);
        // A switch brings the new channel's mesh to the box, and it does so once.
        QCOMPARE(h->Received(proto::cmd::MeshCommit).size(), std::size_t{1});
    }
    // No key reached a slider of the page.
    QCOMPARE(form().TabWarpAdjust->TBAdjustStep->value(), step);
}

// Switches from channel 1 to channel 3 twice, first by key and then by button, and compares the
// two recordings frame by frame. The key may therefore neither skip nor add a step of the button's
// work, nor change the order.
void ShortcutsTest::channelKeyActsLikeTheButton()
{
    QVERIFY(Start());
    // Channel 3 differs from channel 1 in what the refresh sends.
    state().channels[2].Marker = 0;
    state().channels[2].UniEnable = 1;
    QVERIFY(Prepare(TMainForm::PageWarpAdjust, form().TabWarpAdjust->TBAdjustStep));

    Press(Qt::Key_3, Ctrl | Alt);
    QVERIFY(h->WaitIdle());
    // Held as a copy, because the box's recording is cleared before the button's turn.
    const auto byKey = h->box->Received();
    const int pageAfterKey = form().ActivePage();

    // Going back to channel 1 gives the button the same starting point as the key. The frames of
    // this return are thrown away below.
    form().Panel->BtnCh1->click();
    QVERIFY(h->WaitIdle());
    QCOMPARE(state().CurrentChannel, 0);
    h->box->ClearReceived();
    form().Panel->BtnCh3->click();
    QVERIFY(h->WaitIdle());
    const auto byButton = h->box->Received();

    QCOMPARE(state().CurrentChannel, 2);
    QCOMPARE(form().ActivePage(), pageAfterKey);
    // Equal sizes also keep the index into byButton in range in the loop below.
    QCOMPARE(byKey.size(), byButton.size());
    // Guards against a hollow success: two empty or very short recordings would match as well.
    QVERIFY(byKey.size() > 85);
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        QCOMPARE(byKey[i].code(), byButton[i].code());
        // The bytes each command writes; the rest of the frame is what came before.
        QCOMPARE(byKey[i].bytes[proto::ChannelOffset], byButton[i].bytes[proto::ChannelOffset]);
        // The two kinds of mesh packet are left out of the comparison of this byte; they are
        // matched by code and channel alone.
        if (byKey[i].code() != proto::cmd::MeshXPacket &&
            byKey[i].code() != proto::cmd::MeshYPacket)
            QCOMPARE(byKey[i].bytes[proto::Param1Offset], byButton[i].bytes[proto::Param1Offset]);
        // For register writes the complete list of register and value pairs must agree, in the
        // same order.
        if (byKey[i].code() == proto::cmd::WriteRegisters)
            QVERIFY(PairsOf(byKey[i]) == PairsOf(byButton[i]));
    }
}

// Ctrl alone moves the cursor, here by 8 to the neighbouring point of the 3x3 mode. Shift alone
// moves the point by one pixel, and the other combinations in the table move it by the adjust
// step. Left and up are negative.
void ShortcutsTest::warpArrows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    // The expected cursor position, followed by the expected offset of the point it started from.
    // In a row either the cursor leaves (8, 8) or the offset changes, not both.
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");

    // From the middle point of the 3x3 mode with the adjust step 8.
    QTest::newRow("Ctrl+Left moves the cursor")
        << int(Qt::Key_Left) << int(Ctrl) << 0 << 8 << 0 << 0;
    QTest::newRow("Ctrl+Up moves the cursor") << int(Qt::Key_Up) << int(Ctrl) << 8 << 0 << 0 << 0;
    QTest::newRow("Ctrl+Right moves the cursor")
        << int(Qt::Key_Right) << int(Ctrl) << 16 << 8 << 0 << 0;
    QTest::newRow("Ctrl+Down moves the cursor")
        << int(Qt::Key_Down) << int(Ctrl) << 8 << 16 << 0 << 0;
    QTest::newRow("Left") << int(Qt::Key_Left) << int(None) << 8 << 8 << -8 << 0;
    QTest::newRow("Up") << int(Qt::Key_Up) << int(None) << 8 << 8 << 0 << -8;
    QTest::newRow("Right") << int(Qt::Key_Right) << int(None) << 8 << 8 << 8 << 0;
    QTest::newRow("Down") << int(Qt::Key_Down) << int(None) << 8 << 8 << 0 << 8;
    QTest::newRow("Shift+Right: one pixel") << int(Qt::Key_Right) << int(Shift) << 8 << 8 << 1 << 0;
    QTest::newRow("Shift+Up: one pixel") << int(Qt::Key_Up) << int(Shift) << 8 << 8 << 0 << -1;
    QTest::newRow("Ctrl+Shift+Right")
        << int(Qt::Key_Right) << int(Ctrl | Shift) << 8 << 8 << 8 << 0;
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Alt) << 8 << 8 << -8 << 0;
    QTest::newRow("Ctrl+Alt+Down") << int(Qt::Key_Down) << int(Ctrl | Alt) << 8 << 8 << 0 << 8;
    QTest::newRow("Shift+Alt+Left") << int(Qt::Key_Left) << int(Shift | Alt) << 8 << 8 << -8 << 0;
    // The keypad's arrows (Num Lock off) are arrows.
    QTest::newRow("keypad Right") << int(Qt::Key_Right) << int(Qt::KeypadModifier) << 8 << 8 << 8
                                  << 0;
    QTest::newRow("Shift+keypad Down")
        << int(Qt::Key_Down) << int(Shift | Qt::KeypadModifier) << 8 << 8 << 0 << 1;
    QTest::newRow("Ctrl+keypad Up")
        << int(Qt::Key_Up) << int(Ctrl | Qt::KeypadModifier) << 8 << 0 << 0 << 0;
}

// Puts the cursor on the middle point, presses one arrow and checks that exactly one of the two
// effects took place: a moved cursor or a moved point.
void ShortcutsTest::warpArrows()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, dx);
    QFETCH(int, dy);

    QVERIFY(Start());
    WarpAdjustPage& page = *form().TabWarpAdjust;
    // Comes before the cursor is set, because choosing a mode sends the cursor home and would undo
    // the 8, 8 below.
    form().warpController->WPModeBtnClick(1);
    ChannelState& ch = state().current();
    ch.CursorCol = 8;
    ch.CursorRow = 8;
    // The table's 8 and -8 rest on this step, so a different default fails here and not in a
    // confusing way further down.
    QCOMPARE(ch.AdjustStep, 8);
    QVERIFY(Prepare(TMainForm::PageWarpAdjust, page.TBAdjustStep));
    KeyRecorder reached(page.TBAdjustStep);

    Press(key, Mods(mods));
    QVERIFY(h->WaitIdle());

    QCOMPARE(reached.Presses(key), 0);
    // The focused slider would have taken the arrow as a step of its own, which would show here.
    QCOMPARE(page.TBAdjustStep->value(), 8);
    QCOMPARE(ch.CursorCol, col);
    QCOMPARE(ch.CursorRow, row);
    // Read at the starting point, not at the cursor: after a pure cursor move this offset must
    // still be 0.
    QCOMPARE(ch.GridOffset[8][8].dx, dx);
    QCOMPARE(ch.GridOffset[8][8].dy, dy);
    // Holds after the Shift rows too: the one-pixel step leaves no fine mode behind for later
    // moves.
    QCOMPARE(state().FineStep, 0);
    const bool moved = dx != 0 || dy != 0;
    // A point move uploads the channel's tables; a cursor move draws the cursor.
    const auto commits = h->Received(proto::cmd::MeshCommit);
    QCOMPARE(commits.size(), std::size_t{moved ? 1u : 0u});
    // The last register write is the one looked at, since the cursor is what gets drawn at the
    // end. back() needs at least one such write.
    if (!moved)
        QVERIFY(Carries(h->Received(proto::cmd::WriteRegisters).back(), proto::reg::BankSelect,
                        proto::reg::CursorBank));
}

// Without Ctrl the key goes to the next of eight patterns, whatever Shift or Alt say: 6 gives 7
// and 7 gives 0. With Ctrl, alone or combined, it goes to pattern 0 from anywhere.
void ShortcutsTest::patternKey_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("to");

    QTest::newRow("P from 0") << 0 << int(None) << 1;
    QTest::newRow("P from 6") << 6 << int(None) << 7;
    QTest::newRow("P from 7 wraps to 0") << 7 << int(None) << 0;
    QTest::newRow("Shift+P") << 2 << int(Shift) << 3;
    QTest::newRow("Alt+P") << 2 << int(Alt) << 3;
    QTest::newRow("Ctrl+P") << 5 << int(Ctrl) << 0;
    QTest::newRow("Ctrl+Shift+P") << 5 << int(Ctrl | Shift) << 0;
    QTest::newRow("Ctrl+Alt+P") << 4 << int(Ctrl | Alt) << 0;
    QTest::newRow("Ctrl+P from 0") << 0 << int(Ctrl) << 0;
}

void ShortcutsTest::patternKey()
{
    QFETCH(int, from);
    QFETCH(int, mods);
    QFETCH(int, to);

    QVERIFY(Start());
    WarpAdjustPage& page = *form().TabWarpAdjust;
    state().current().PatternIndex = from;
    // The index was written straight into the channel, so the list box is set to match. The check
    // at the end then shows that the key moved both.
    page.CBPatternSel->setCurrentIndex(from);
    QVERIFY(Prepare(TMainForm::PageWarpAdjust, page.TBAdjustStep));
    KeyRecorder reached(page.TBAdjustStep);

    Press(Qt::Key_P, Mods(mods));
    QVERIFY(h->WaitIdle());

    QCOMPARE(reached.Presses(Qt::Key_P), 0);
    QCOMPARE(state().current().PatternIndex, to);
    QCOMPARE(page.CBPatternSel->currentIndex(), to);
    // One write per key press, even for Ctrl+P from 0, where the index does not change.
    QCOMPARE(PatternWrites(*h).size(), std::size_t{1});
    // The register holds a code derived from the index, not the index itself, so the expected
    // value goes through the same conversion. The 0 is the channel.
    QCOMPARE(h->box->Register(0, proto::reg::PatternBank, proto::reg::Pattern),
             BoxCursor::PatternCode(CodeFrom<Pattern>(to).value()));
}

// Presses P eight times in one window, so that state carried from one press to the next is tested
// too, which the single-step rows cannot show.
void ShortcutsTest::patternKeyCyclesThroughAllPatterns()
{
    QVERIFY(Start());
    WarpAdjustPage& page = *form().TabWarpAdjust;
    // The eight presses make one full round only if the list has eight entries.
    QCOMPARE(page.CBPatternSel->count(), 8);
    QVERIFY(Prepare(TMainForm::PageWarpAdjust, page.TBAdjustStep));
    QCOMPARE(state().current().PatternIndex, 0);
    std::vector<int> seen;
    std::vector<std::uint8_t> written;
    for (int i = 0; i < 8; ++i) {
        Press(Qt::Key_P, None);
        QVERIFY(h->WaitIdle());
        seen.push_back(state().current().PatternIndex);
        // Collected after every press, because the register keeps just the latest value.
        written.push_back(h->box->Register(0, proto::reg::PatternBank, proto::reg::Pattern));
    }
    // The first press already leaves pattern 0, so the round begins with 1 and closes with 0.
    QCOMPARE(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(written[static_cast<std::size_t>(i)],
                 BoxCursor::PatternCode(
                     CodeFrom<Pattern>(seen[static_cast<std::size_t>(i)]).value()));
    QCOMPARE(PatternWrites(*h).size(), std::size_t{8});
}

// One row for each of the seven modes, with the wrap from the last: (6 + 1) % 7 = 0. The remaining
// two rows show that modifiers make no difference to M.
void ShortcutsTest::modeKey_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("to");

    for (int mode = 0; mode < 7; ++mode)
        QTest::addRow("M in mode %d", mode) << mode << int(None) << (mode + 1) % 7;
    QTest::newRow("Ctrl+M") << 2 << int(Ctrl) << 3;
    QTest::newRow("Ctrl+Alt+Shift+M") << 6 << int(Ctrl | Alt | Shift) << 0;
}

void ShortcutsTest::modeKey()
{
    QFETCH(int, from);
    QFETCH(int, mods);
    QFETCH(int, to);

    QVERIFY(Start());
    WarpAdjustPage& page = *form().TabWarpAdjust;
    // Goes through the button's handler, so that the channel and the checked button agree before
    // the key.
    form().warpController->WPModeBtnClick(from);
    // Any column other than 0 would do. It is set after the mode click, which would send the
    // cursor home, and it lets the last check see that the key does so too.
    state().current().CursorCol = 16;
    QVERIFY(Prepare(TMainForm::PageWarpAdjust, page.TBAdjustStep));
    KeyRecorder reached(page.TBAdjustStep);

    Press(Qt::Key_M, Mods(mods));
    QVERIFY(h->WaitIdle());

    QCOMPARE(reached.Presses(Qt::Key_M), 0);
    QCOMPARE(state().current().GridMode, to);
    QCOMPARE(page.GridModeButtons->checkedId(), to);
    // As the mode button does: the cursor goes home.
    QCOMPARE(state().current().CursorCol, 0);
}

// The arrows move the point cursor by one. Ctrl alone also applies the slider values to the point
// just reached; Ctrl with Shift only moves. The auto update setting changes neither the move nor
// whether values are applied.
void ShortcutsTest::uniformityArrows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("autoUpdate");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("applies");

    // From the point (5, 5).
    QTest::newRow("Left, auto update on") << int(Qt::Key_Left) << int(None) << 1 << 4 << 5 << false;
    QTest::newRow("Left, auto update off")
        << int(Qt::Key_Left) << int(None) << 0 << 4 << 5 << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << int(None) << 1 << 5 << 4 << false;
    QTest::newRow("Shift+Right") << int(Qt::Key_Right) << int(Shift) << 1 << 6 << 5 << false;
    QTest::newRow("Ctrl+Shift+Down")
        << int(Qt::Key_Down) << int(Ctrl | Shift) << 1 << 5 << 6 << false;
    QTest::newRow("Ctrl+Left, auto update off")
        << int(Qt::Key_Left) << int(Ctrl) << 0 << 4 << 5 << true;
    QTest::newRow("Ctrl+Left, auto update on")
        << int(Qt::Key_Left) << int(Ctrl) << 1 << 4 << 5 << true;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Ctrl) << 0 << 5 << 4 << true;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Ctrl) << 0 << 6 << 5 << true;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Ctrl) << 0 << 5 << 6 << true;
}

// Gives the target point and the sliders different values, so the result tells the direction of
// the copy: 3000 in the table means the sliders were applied, 1000 on the slider means the point
// was loaded.
void ShortcutsTest::uniformityArrows()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, autoUpdate);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, applies);

    QVERIFY(Start());
    UniformityPage& page = *form().TabUniformity;
    QVERIFY(Prepare(TMainForm::PageUniformity, page.UniGainValue));
    page.CBUniformityAutoUpdate->setChecked(autoUpdate != 0);
    ChannelState& ch = state().current();
    // Confirms that the check box reaches the channel state, on which the row's meaning depends.
    QCOMPARE(ch.UniAutoUpdate, autoUpdate);
    ch.UniCursorX = 5;
    ch.UniCursorY = 5;
    ch.UniGain[Entry(x, y)] = 1000;
    ch.UniOffset[Entry(x, y)] = -20;
    page.UniGainValue->setValue(3000);
    page.UniOffsetValue->setValue(7);
    // Cleared a second time, after the preparation, so that frames caused by the check box or the
    // sliders cannot be counted as the key's.
    h->box->ClearReceived();
    KeyRecorder reached(page.UniGainValue);

    Press(key, Mods(mods));
    QVERIFY(h->WaitIdle());

    QCOMPARE(reached.Presses(key), 0);
    QCOMPARE(ch.UniCursorX, x);
    QCOMPARE(ch.UniCursorY, y);
    // Ctrl applies the values without switching auto update on, and a plain arrow does not switch
    // it off.
    QCOMPARE(ch.UniAutoUpdate, autoUpdate);
    QVERIFY(page.CBUniformityAutoUpdate->isChecked() == (autoUpdate != 0));
    if (applies) {
        QCOMPARE(ch.UniGain[Entry(x, y)], 3000);
        QCOMPARE(ch.UniOffset[Entry(x, y)], 7);
        QCOMPARE(page.UniGainValue->value(), 3000);
        QCOMPARE(page.UniOffsetValue->value(), 7);
        // A single point is written: the one arrived at, not the one left as well.
        QCOMPARE(PointWrites(*h).size(), std::size_t{1});
    } else {
        QCOMPARE(ch.UniGain[Entry(x, y)], 1000);
        QCOMPARE(page.UniGainValue->value(), 1000);
        QCOMPARE(page.UniOffsetValue->value(), -20);
        QCOMPARE(page.STUnOffsetVal->text(), QStringLiteral("-20"));
        QVERIFY(PointWrites(*h).empty());
    }
}

// Z and X move the gain by 450, A and S by 1; C and V move the offset by 10, D and F by 1. The
// gain stays within 0 to 16383 and the offset within -512 to 511: Z from 300 would give -150 and
// stops at 0, V from 505 would give 515 and stops at 511.
void ShortcutsTest::uniformitySliderKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("gainFrom");
    QTest::addColumn<int>("offsetFrom");
    QTest::addColumn<int>("gainTo");
    QTest::addColumn<int>("offsetTo");

    const int z = Qt::Key_Z, x = Qt::Key_X, a = Qt::Key_A, s = Qt::Key_S;
    const int c = Qt::Key_C, v = Qt::Key_V, d = Qt::Key_D, f = Qt::Key_F;
    QTest::newRow("Z clamps at 0") << z << int(None) << 300 << 0 << 0 << 0;
    QTest::newRow("Z") << z << int(None) << 1000 << 0 << 550 << 0;
    QTest::newRow("X clamps at 16383") << x << int(None) << 16000 << 0 << 16383 << 0;
    QTest::newRow("X") << x << int(None) << 100 << 0 << 550 << 0;
    QTest::newRow("Shift+X") << x << int(Shift) << 100 << 0 << 550 << 0;
    QTest::newRow("A") << a << int(None) << 100 << 0 << 99 << 0;
    QTest::newRow("A at 0") << a << int(None) << 0 << 0 << 0 << 0;
    QTest::newRow("S") << s << int(None) << 5 << 0 << 6 << 0;
    QTest::newRow("Ctrl+S at 16383") << s << int(Ctrl) << 16383 << 0 << 16383 << 0;
    QTest::newRow("C clamps at -512") << c << int(None) << 8000 << -505 << 8000 << -512;
    QTest::newRow("C") << c << int(None) << 8000 << 0 << 8000 << -10;
    QTest::newRow("V clamps at 511") << v << int(None) << 8000 << 505 << 8000 << 511;
    QTest::newRow("V") << v << int(None) << 8000 << 0 << 8000 << 10;
    QTest::newRow("D") << d << int(None) << 8000 << 3 << 8000 << 2;
    QTest::newRow("D at -512") << d << int(None) << 8000 << -512 << 8000 << -512;
    QTest::newRow("F") << f << int(Alt) << 8000 << 3 << 8000 << 4;
    QTest::newRow("F at 511") << f << int(None) << 8000 << 511 << 8000 << 511;
    // The last three keys do nothing here, yet the test still expects them not to reach the
    // slider. Home is the telling one, as a focused slider would jump to its minimum.
    QTest::newRow("Q: no action") << int(Qt::Key_Q) << int(None) << 100 << 5 << 100 << 5;
    QTest::newRow("Home: no action") << int(Qt::Key_Home) << int(None) << 100 << 5 << 100 << 5;
    QTest::newRow("Escape: no action") << int(Qt::Key_Escape) << int(None) << 100 << 5 << 100 << 5;
}

void ShortcutsTest::uniformitySliderKeys()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, gainFrom);
    QFETCH(int, offsetFrom);
    QFETCH(int, gainTo);
    QFETCH(int, offsetTo);

    QVERIFY(Start());
    UniformityPage& page = *form().TabUniformity;
    QVERIFY(Prepare(TMainForm::PageUniformity, page.UniGainValue));
    page.UniGainValue->setValue(gainFrom);
    page.UniOffsetValue->setValue(offsetFrom);
    // A full copy, not a reference, so that the stored tables can be compared after the key.
    const ChannelState before = state().current();
    // Needed for the Escape row: that key presses this button on the Warp Adjust page and must not
    // do so from here.
    QSignalSpy gridRight(form().TabWarpAdjust->BtnGridRight, &QAbstractButton::clicked);
    KeyRecorder reached(page.UniGainValue);

    Press(key, Mods(mods));
    QVERIFY(h->WaitIdle());

    QCOMPARE(reached.Presses(key), 0);
    QCOMPARE(page.UniGainValue->value(), gainTo);
    QCOMPARE(page.UniOffsetValue->value(), offsetTo);
    QCOMPARE(page.STUnGainVal->text(), UniformityController::GainFactorText(gainTo));
    QCOMPARE(page.STUnOffsetVal->text(), QString::number(offsetTo));
    // Nothing goes to the box and nothing is stored until the values are applied.
    QCOMPARE(h->box->ReceivedCount(), std::size_t{0});
    QVERIFY(state().current().UniGain == before.UniGain);
    QVERIFY(state().current().UniOffset == before.UniOffset);
    QCOMPARE(gridRight.count(), 0);
}

// First L, which brings the last applied gain and offset back to the sliders, then Space, which
// applies the sliders to a point and in turn becomes what L would recall.
void ShortcutsTest::uniformityRecallAndUpdate()
{
    QVERIFY(Start());
    UniformityPage& page = *form().TabUniformity;
    QVERIFY(Prepare(TMainForm::PageUniformity, page.UniGainValue));
    ChannelState& ch = state().current();
    ch.UniLastGain = 4000;
    ch.UniLastOffset = -30;
    // Sliders away from the remembered values, so that the recall has something to change.
    page.UniGainValue->setValue(100);
    page.UniOffsetValue->setValue(5);

    Press(Qt::Key_L, None);
    QVERIFY(h->WaitIdle());
    QCOMPARE(page.UniGainValue->value(), 4000);
    QCOMPARE(page.UniOffsetValue->value(), -30);
    QCOMPARE(page.STUnOffsetVal->text(), QStringLiteral("-30"));
    QCOMPARE(h->box->ReceivedCount(), std::size_t{0});

    // Space applies the sliders to the point under the cursor.
    ch.UniCursorX = 3;
    ch.UniCursorY = 2;
    page.UniGainValue->setValue(5000);
    page.UniOffsetValue->setValue(-40);
    KeyRecorder reached(page.UniGainValue);
    Press(Qt::Key_Space, None);
    QVERIFY(h->WaitIdle());
    QCOMPARE(reached.Presses(Qt::Key_Space), 0);
    QCOMPARE(ch.UniGain[Entry(3, 2)], 5000);
    QCOMPARE(ch.UniOffset[Entry(3, 2)], -40);
    // Applying also renews the remembered pair, which was 4000 and -30 until now.
    QCOMPARE(ch.UniLastGain, 5000);
    QCOMPARE(ch.UniLastOffset, -40);
    const auto writes = PointWrites(*h);
    QCOMPARE(writes.size(), std::size_t{1});
    QCOMPARE(int(writes.front().bytes[proto::ChannelOffset]), 0);
    // The order is part of what is tested: select the bank, open the point port, send the index
    // with the low byte first and then the high byte, then the data, then put the enable register
    // back to the channel's own setting and return to bank 0.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> expected{
        {proto::reg::BankSelect, proto::reg::UniformityBank},
        {proto::reg::UniEnable, 0x02},
        {proto::reg::UniIndex, static_cast<std::uint8_t>(Entry(3, 2) & 0xFF)},
        {proto::reg::UniIndex, static_cast<std::uint8_t>(Entry(3, 2) >> 8)}};
    for (std::uint8_t b : Uniformity::PackPoint(5000, -40))
        expected.emplace_back(proto::reg::UniData, b);
    // Without this the register would keep the value 0x02 that opened the port.
    expected.emplace_back(proto::reg::UniEnable, static_cast<std::uint8_t>(ch.UniEnable));
    expected.emplace_back(proto::reg::BankSelect, 0x00);
    QVERIFY(PairsOf(writes.front()) == expected);
}

// Arrows and letters that mean something on Warp Adjust or Uniformity must be ordinary keys on the
// Video Wall and Edge Blend pages.
void ShortcutsTest::otherPagesLetKeysThrough_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    // Counted in single steps with a sign, so that pages with different step sizes share one
    // table. Letters have 0: they arrive, but a slider does nothing with them.
    QTest::addColumn<int>("moves"); // the focused slider's change

    const int wall = TMainForm::PageVideoWall;
    QTest::newRow("Video Wall, Right") << wall << int(Qt::Key_Right) << int(None) << 1;
    QTest::newRow("Video Wall, Ctrl+Left") << wall << int(Qt::Key_Left) << int(Ctrl) << -1;
    QTest::newRow("Video Wall, P") << wall << int(Qt::Key_P) << int(None) << 0;
    QTest::newRow("Video Wall, M") << wall << int(Qt::Key_M) << int(None) << 0;
    QTest::newRow("Video Wall, Z") << wall << int(Qt::Key_Z) << int(None) << 0;
    QTest::newRow("Edge Blend 1, Left")
        << int(TMainForm::PageEdgeBlend1) << int(Qt::Key_Left) << int(None) << -1;
    QTest::newRow("Edge Blend 2, Shift+Right")
        << int(TMainForm::PageEdgeBlend2) << int(Qt::Key_Right) << int(Shift) << 1;
}

// Proves both sides: the slider received the key and moved as it would by itself, and neither the
// pattern nor the grid mode changed.
void ShortcutsTest::otherPagesLetKeysThrough()
{
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, moves);

    QVERIFY(Start());
    QAbstractSlider* bar = SliderOf(page);
    QVERIFY(Prepare(page, bar));
    const int from = bar->value();
    const int pattern = state().current().PatternIndex;
    const int mode = state().current().GridMode;
    KeyRecorder reached(bar);

    Press(key, Mods(mods));
    QVERIFY(h->WaitIdle());

    QCOMPARE(reached.Presses(key), 1);
    // A row with -1 expects the start value less one single step. This needs a start value that is
    // not at the end of the range, which SliderOf() provides.
    QCOMPARE(bar->value(), from + moves * bar->singleStep());
    QCOMPARE(state().current().PatternIndex, pattern);
    QCOMPARE(state().current().GridMode, mode);
    QVERIFY(PatternWrites(*h).empty());
}

// The same keys that act in the tests above, resets and channel keys included, now with the
// expectation that they do nothing but reach the slider.
void ShortcutsTest::linkDownLetsEveryKeyThrough_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("moves"); // the focused slider's change

    const int warp = TMainForm::PageWarpAdjust;
    const int uni = TMainForm::PageUniformity;
    QTest::newRow("Ctrl+Shift+R") << warp << int(Qt::Key_R) << int(Ctrl | Shift) << 0;
    QTest::newRow("Ctrl+Shift+A") << warp << int(Qt::Key_A) << int(Ctrl | Shift) << 0;
    QTest::newRow("Ctrl+Alt+2") << warp << int(Qt::Key_2) << int(Ctrl | Alt) << 0;
    QTest::newRow("P") << warp << int(Qt::Key_P) << int(None) << 0;
    QTest::newRow("M") << warp << int(Qt::Key_M) << int(None) << 0;
    QTest::newRow("Right on Warp Adjust") << warp << int(Qt::Key_Right) << int(None) << 1;
    QTest::newRow("Ctrl+Left on Warp Adjust") << warp << int(Qt::Key_Left) << int(Ctrl) << -1;
    QTest::newRow("Right on Uniformity") << uni << int(Qt::Key_Right) << int(None) << 1;
    QTest::newRow("X on Uniformity") << uni << int(Qt::Key_X) << int(None) << 0;
    QTest::newRow("Ctrl+Shift+A on Uniformity") << uni << int(Qt::Key_A) << int(Ctrl | Shift) << 0;
}

// Sets up a state in which each shortcut would leave a visible change, drops the link and checks
// that the key changed nothing except the focused slider.
void ShortcutsTest::linkDownLetsEveryKeyThrough()
{
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, moves);

    // Connected once, so that the box's channels are known, then disconnected.
    QVERIFY(Start());
    // Puts the cursor in the middle of the 3x3 mode, where an arrow could move it in any
    // direction. At an edge, a missing move would prove less.
    form().warpController->WPModeBtnClick(1);
    state().current().CursorCol = 8;
    state().current().CursorRow = 8;
    h->tool->link().LinkBtnClick();
    QVERIFY(!state().connected());
    // One bit for each of the four channels. They are still known after the disconnect, so a
    // channel key cannot be idle merely because its channel is absent.
    QCOMPARE(int(state().ActiveChannelMask), 0x0F);
    // Done after the disconnect, so that link traffic cannot touch these values. A reset would
    // turn them back into defaults.
    for (int ch = 0; ch < ChannelCount; ++ch)
        Dirty(state().channels[static_cast<std::size_t>(ch)], ch);
    QAbstractSlider* slider = SliderOf(page);
    QVERIFY(Prepare(page, slider));
    const int from = slider->value();
    const ChannelState before = state().current();
    KeyRecorder reached(slider);

    Press(key, Mods(mods));
    // Polls for the key to arrive instead of waiting for the box, which has no traffic to finish
    // with the link down.
    QTRY_COMPARE(reached.Presses(key), 1);
    QCOMPARE(slider->value(), from + moves * slider->singleStep());
    QCOMPARE(state().CurrentChannel, 0);
    // The adjust step is left out for channel 0 when the slider moves, because on Warp Adjust that
    // slider changes the step itself. The other channels are compared in full.
    for (int ch = 0; ch < ChannelCount; ++ch)
        QVERIFY(IsDirty(state().channels[static_cast<std::size_t>(ch)], ch, ch != 0 || moves == 0));
    // The focused step slider moved as it does without the shortcuts.
    if (page == TMainForm::PageWarpAdjust && moves != 0)
        QCOMPARE(state().current().AdjustStep, slider->value());
    const ChannelState& after = state().current();
    QCOMPARE(after.PatternIndex, before.PatternIndex);
    QCOMPARE(after.GridMode, before.GridMode);
    QCOMPARE(after.CursorCol, before.CursorCol);
    QVERIFY(after.GridOffset == before.GridOffset);
    QCOMPARE(after.UniCursorX, before.UniCursorX);
    QCOMPARE(h->box->ReceivedCount(), std::size_t{0});
}

// What decides is the page, not the link: Escape clicks the button on Warp Adjust with or without
// a connection, and on the two other pages listed it does not.
void ShortcutsTest::escapePressesGridRight_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("clicks");

    QTest::newRow("Warp Adjust, connected") << true << int(TMainForm::PageWarpAdjust) << 1;
    QTest::newRow("Warp Adjust, not connected") << false << int(TMainForm::PageWarpAdjust) << 1;
    QTest::newRow("Uniformity, connected") << true << int(TMainForm::PageUniformity) << 0;
    QTest::newRow("Video Wall, not connected") << false << int(TMainForm::PageVideoWall) << 0;
}

// Watches the button's clicked signal, so the test sees a real button press and does not depend on
// what the button then does to the grid.
void ShortcutsTest::escapePressesGridRight()
{
    QFETCH(bool, connected);
    QFETCH(int, page);
    QFETCH(int, clicks);

    QVERIFY(Start({}, connected));
    QVERIFY(Prepare(page, SliderOf(page)));
    QSignalSpy pressed(form().TabWarpAdjust->BtnGridRight, &QAbstractButton::clicked);

    Press(Qt::Key_Escape, None);
    QVERIFY(h->WaitIdle());
    QCOMPARE(pressed.count(), clicks);
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The
// class is declared in a .cpp file, so its generated moc code has to be included at the end.
QTEST_MAIN(ShortcutsTest)
#include "ShortcutsTest.moc"
