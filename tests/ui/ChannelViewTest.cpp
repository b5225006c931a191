// The window follows the current channel: the order in which a channel
// switch sets the controls and what that order brings about (pan reset by a
// zoom change, marker before selection), the values each channel shows, and
// what a switch sends to the box simulator.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "WindowHarness.h"
#include "app/RightPanel.h"
#include "ui/blend/EdgeBlend1Page.h"
#include "ui/blend/EdgeBlend2Page.h"
#include "ui/blend/EdgeBlendController.h"
#include "ui/uniformity/UniformityController.h"
#include "ui/uniformity/UniformityPage.h"
#include "ui/videowall/VideoWallPage.h"
#include "warp/BoxCursor.h"
#include "ui/warp/WarpAdjustPage.h"

using namespace zevir;
using namespace zevir::test;

namespace {

bool SelectsBank(const ReceivedReport& r, std::uint8_t bank)
{
    return Carries(r, 0x00, bank);
}

std::ptrdiff_t IndexOf(const std::vector<ReceivedReport>& frames, std::uint32_t code)
{
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].code() == code)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// A channel's blend, colour, uniformity and video-wall values, all different
// from the defaults and from every other channel (salt 0..3).
void Distinct(ChannelState& ch, int salt)
{
    ch.AdjustStep = 10 + salt;
    ch.EdgeLeft = 100 + salt;
    ch.EdgeRight = 200 + salt;
    ch.EdgeTop = 300 + salt;
    ch.EdgeBottom = 400 + salt;
    ch.EdgeLeftShift = 10 + salt;
    ch.EdgeRightShift = 20 + salt;
    ch.EdgeTopShift = 30 + salt;
    ch.EdgeBottomShift = 40 + salt;
    ch.GammaTrans = 10 + salt;
    ch.GammaGain = 60 + salt;
    ch.Bias = 11 + salt;
    ch.CornerTL = -100 - salt;
    ch.CornerTR = 100 + salt;
    ch.CornerBL = -50 - salt;
    ch.CornerBR = 50 + salt;
    ch.TransOffsetR = 1 + salt;
    ch.TransOffsetG = 11 + salt;
    ch.TransOffsetB = 21 + salt;
    ch.NonTransOffsetR = 31 + salt;
    ch.NonTransOffsetG = 41 + salt;
    ch.NonTransOffsetB = 51 + salt;
    ch.ColorGainR = 61 + salt;
    ch.ColorGainG = 71 + salt;
    ch.ColorGainB = 81 + salt;
    ch.ColorOffsetR = 5 + salt;
    ch.ColorOffsetG = 15 + salt;
    ch.ColorOffsetB = 25 + salt;
    ch.UniCursorX = 2 + salt;
    ch.UniCursorY = 1 + salt;
    ch.UniGain[static_cast<std::size_t>(ch.UniCursorY * UniRowStride + ch.UniCursorX)] =
        1000 + salt;
    ch.UniOffset[static_cast<std::size_t>(ch.UniCursorY * UniRowStride + ch.UniCursorX)] =
        -100 - salt;
    ch.HZoom = 2 + salt;
    ch.VZoom = 6 + salt;
    ch.HPan = 0;
    ch.VPan = 0;
    ch.OverLapLeft = -300 - salt;
    ch.OverLapRight = 300 + salt;
    ch.OverLapTop = -20 - salt;
    ch.OverLapBottom = 20 + salt;
}

} // namespace

class ChannelViewTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();

    void startUpShowsZeroResolutions();
    void refreshSetsTheControlsInOrder();
    void zoomChangeResetsPan_data();
    void zoomChangeResetsPan();
    void edgeOfZeroShowsTheSliderAtItsMinimum();
    void gammaLabels_data();
    void gammaLabels();
    void eachChannelShowsItsOwnValuesAndSendsNone();
    void markerGoesBeforeTheSelection_data();
    void markerGoesBeforeTheSelection();
    void switchSelectsThenUploadsTheMesh_data();
    void switchSelectsThenUploadsTheMesh();
    void currentChannelButtonSendsNothing();
    void showHandlerRunsFirstForModel602_data();
    void showHandlerRunsFirstForModel602();
    void showCursorBoxIsLeftAlone_data();
    void showCursorBoxIsLeftAlone();
    void resolutionsOfTheChannel();

  private:
    bool Start(const BoxConfig& config = {});
    // Clicks the button of `channel` and waits for the box's answers.
    bool Switch(int channel);

    TMainForm& form() { return *h->form; }
    ToolState& state() { return h->tool->state(); }
    ChannelState& channel(int ch) { return state().channels[static_cast<std::size_t>(ch)]; }

    std::unique_ptr<WindowHarness> h;
};

void ChannelViewTest::cleanup()
{
    h.reset();
}

bool ChannelViewTest::Start(const BoxConfig& config)
{
    h = std::make_unique<WindowHarness>(config);
    return h->Show() && h->Connect();
}

bool ChannelViewTest::Switch(int ch)
{
    QPushButton* button = form().Panel->ChannelButton(ch);
    if (button == nullptr || !button->isEnabled())
        return false;
    button->click();
    return h->WaitIdle();
}

void ChannelViewTest::startUpShowsZeroResolutions()
{
    h = std::make_unique<WindowHarness>();
    QCOMPARE(form().TabWarpAdjust->ResInfo->text(), QStringLiteral("0x0"));
    QCOMPARE(form().TabVideoWall->STOutputRes->text(), QStringLiteral("0x0"));
    QCOMPARE(form().TabVideoWall->STInputRes->text(), QStringLiteral("0x0"));
    // The defaults as the window shows them, edge sliders at their minimum.
    QCOMPARE(form().TabEdgeBlend1->SBEdgeLeft->value(), 49);
    QCOMPARE(form().TabEdgeBlend1->STEdgeLeftVal->text(), QStringLiteral("0"));
    QCOMPARE(form().TabWarpAdjust->TBAdjustStep->value(), 8);
    QCOMPARE(form().TabEdgeBlend2->STColorOffsetBVal->text(), QStringLiteral("50"));
    QCOMPARE(form().TabVideoWall->STHZoomVal->text(), QStringLiteral("1"));
    QCOMPARE(h->box->ReceivedCount(), std::size_t{0});
}

void ChannelViewTest::refreshSetsTheControlsInOrder()
{
    QVERIFY(Start());
    // Every value differs, except the horizontal zoom: the pan slider then
    // moves in its own step.
    channel(0).HZoom = 5;
    Distinct(channel(1), 1);
    channel(1).HZoom = 5;
    channel(1).HPan = 3;
    channel(1).Marker = 0;
    channel(1).UniEnable = 1;
    channel(1).UniAutoUpdate = 0;
    form().UpdataChannelData();
    QVERIFY(h->WaitIdle());

    QStringList order;
    const auto track = [&order](QObject* control) {
        const QString name = control->objectName();
        if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            QObject::connect(slider, &QAbstractSlider::valueChanged, slider,
                             [&order, name] { order << name; });
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            QObject::connect(box, &QCheckBox::toggled, box, [&order, name] { order << name; });
    };
    const QStringList expected{"TBAdjustStep",
                               "CBMarker",
                               "SBEdgeLeft",
                               "SBEdgeRight",
                               "SBEdgeTop",
                               "SBEdgeBottom",
                               "SBEdgeLeftShift",
                               "SBEdgeRightShift",
                               "SBEdgeTopShift",
                               "SBEdgeBottomShift",
                               "SCGammaTrans",
                               "SCGammaGain",
                               "SCBias",
                               "SBCornerTL",
                               "SBCornerTR",
                               "SBCornerBL",
                               "SBCornerBR",
                               "SBTransOffsetR",
                               "SBTransOffsetG",
                               "SBTransOffsetB",
                               "SBNonTransOffsetR",
                               "SBNonTransOffsetG",
                               "SBNonTransOffsetB",
                               "SCColorGainR",
                               "SCColorGainG",
                               "SCColorGainB",
                               "SCColorOffsetR",
                               "SCColorOffsetG",
                               "SCColorOffsetB",
                               "UniOffsetValue",
                               "UniGainValue",
                               "CBUniformityEnable",
                               "CBUniformityAutoUpdate",
                               "SBVZoom",
                               "SBHPan",
                               "SBOverLapLeft",
                               "SBOverLapRight",
                               "SBOverLapTop",
                               "SBOverLapBottom"};
    for (const QString& name : expected) {
        QObject* control = form().findChild<QObject*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        track(control);
    }

    QVERIFY(Switch(1));
    QCOMPARE(order, expected);
}

void ChannelViewTest::zoomChangeResetsPan_data()
{
    QTest::addColumn<int>("zoomFrom"); // zoom of channel 1, shown before the switch
    QTest::addColumn<int>("zoomTo");   // zoom of channel 2
    QTest::addColumn<int>("panTo");    // pan of channel 2
    QTest::addColumn<int>("panShown");

    QTest::newRow("zoom changes: pan back to 0") << 0 << 5 << 3 << 0;
    QTest::newRow("zoom changes downwards") << 7 << 2 << 2 << 0;
    QTest::newRow("same zoom: the pan stays") << 5 << 5 << 4 << 4;
}

void ChannelViewTest::zoomChangeResetsPan()
{
    QFETCH(int, zoomFrom);
    QFETCH(int, zoomTo);
    QFETCH(int, panTo);
    QFETCH(int, panShown);

    QVERIFY(Start());
    VideoWallPage& wall = *form().TabVideoWall;
    for (ChannelState* ch : {&channel(0), &channel(1)}) {
        ch->HZoom = ch->VZoom = zoomFrom;
        ch->HPan = ch->VPan = 0;
    }
    form().UpdataChannelData();
    channel(1).HZoom = channel(1).VZoom = zoomTo;
    channel(1).HPan = channel(1).VPan = panTo;
    QVERIFY(h->WaitIdle());
    h->box->ClearReceived();

    QVERIFY(Switch(1));

    const QString text = QString::number(panShown + 1);
    QCOMPARE(channel(1).HPan, panShown);
    QCOMPARE(channel(1).VPan, panShown);
    QCOMPARE(wall.SBHPan->value(), panShown);
    QCOMPARE(wall.SBVPan->value(), panShown);
    QCOMPARE(wall.STHPanVal->text(), text);
    QCOMPARE(wall.STVPanVal->text(), text);
    QCOMPARE(wall.STHZoomVal->text(), QString::number(zoomTo + 1));
    QCOMPARE(channel(1).HZoom, zoomTo);
    // The pan can go as far as the zoom.
    if (zoomFrom != zoomTo)
        QCOMPARE(wall.SBHPan->maximum(), zoomTo);
    // The other channel keeps its values.
    QCOMPARE(channel(0).HZoom, zoomFrom);
    QVERIFY(h->Received(proto::cmd::TextCommand).empty());
}

void ChannelViewTest::edgeOfZeroShowsTheSliderAtItsMinimum()
{
    QVERIFY(Start());
    EdgeBlend1Page& page = *form().TabEdgeBlend1;
    channel(0).EdgeLeft = 300;
    channel(0).EdgeRight = 250;
    channel(0).EdgeTop = 60;
    channel(0).EdgeBottom = 800;
    form().UpdataChannelData();
    QCOMPARE(page.SBEdgeLeft->value(), 300);
    QCOMPARE(page.STEdgeBottomVal->text(), QStringLiteral("800"));
    QVERIFY(h->WaitIdle());

    QVERIFY(Switch(1));

    for (QScrollBar* bar : {page.SBEdgeLeft, page.SBEdgeRight, page.SBEdgeTop, page.SBEdgeBottom})
        QCOMPARE(bar->value(), 49);
    for (QLabel* label :
         {page.STEdgeLeftVal, page.STEdgeRightVal, page.STEdgeTopVal, page.STEdgeBottomVal})
        QCOMPARE(label->text(), QStringLiteral("0"));
    const ChannelState& ch = channel(1);
    QCOMPARE(ch.EdgeLeft + ch.EdgeRight + ch.EdgeTop + ch.EdgeBottom, 0);

    // And back: the first channel's widths are whole again.
    QVERIFY(Switch(0));
    QCOMPARE(page.SBEdgeTop->value(), 60);
    QCOMPARE(page.STEdgeTopVal->text(), QStringLiteral("60"));
    QCOMPARE(channel(0).EdgeRight, 250);
}

void ChannelViewTest::gammaLabels_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("trans");
    QTest::addColumn<QString>("bias");

    // Channel 2 has gamma 3.0 and bias 0.9; channel 1 the defaults 2.2 and 2.2.
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << "3"
                           << "0.9";
    QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany) << "3"
                           << "0,9";
}

void ChannelViewTest::gammaLabels()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, trans);
    QFETCH(QString, bias);

    const QLocale saved;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&saved] { QLocale::setDefault(saved); });
    QVERIFY(Start());
    EdgeBlend1Page& page = *form().TabEdgeBlend1;
    const QString point = locale.decimalPoint();
    QCOMPARE(page.STGammaTransVal->text(), "2" + point + "2");
    QCOMPARE(page.STBiasVal->text(), "2" + point + "2");
    QCOMPARE(page.STGammaGainVal->text(), QStringLiteral("50"));
    channel(1).GammaTrans = 30;
    channel(1).Bias = 9;
    channel(1).GammaGain = 75;

    QVERIFY(Switch(1));
    QCOMPARE(page.STGammaTransVal->text(), trans);
    QCOMPARE(page.STBiasVal->text(), bias);
    QCOMPARE(page.STGammaGainVal->text(), QStringLiteral("75"));

    QVERIFY(Switch(0));
    QCOMPARE(page.STGammaTransVal->text(), "2" + point + "2");
    QCOMPARE(page.STBiasVal->text(), "2" + point + "2");
    QVERIFY(h->Received(proto::cmd::TextCommand).empty());
}

void ChannelViewTest::eachChannelShowsItsOwnValuesAndSendsNone()
{
    QVERIFY(Start());
    for (int ch = 0; ch < ChannelCount; ++ch) {
        Distinct(channel(ch), ch);
        channel(ch).PatternIndex = ch + 1;
    }
    form().UpdataChannelData();
    QVERIFY(h->WaitIdle());
    const auto before = state().channels;
    h->box->ClearReceived();

    EdgeBlend1Page& b1 = *form().TabEdgeBlend1;
    EdgeBlend2Page& b2 = *form().TabEdgeBlend2;
    UniformityPage& uni = *form().TabUniformity;
    VideoWallPage& wall = *form().TabVideoWall;
    WarpAdjustPage& warp = *form().TabWarpAdjust;
    for (int ch : {1, 2, 3, 0, 2}) {
        QVERIFY(Switch(ch));
        const ChannelState& c = channel(ch);
        const QString at = QStringLiteral("channel %1").arg(ch);
        QVERIFY2(warp.TBAdjustStep->value() == c.AdjustStep, qPrintable(at));
        QCOMPARE(warp.STAdjustValue->text(), QString::number(c.AdjustStep));
        QCOMPARE(warp.CBPatternSel->currentIndex(), c.PatternIndex);
        QCOMPARE(b1.SBEdgeRight->value(), c.EdgeRight);
        QCOMPARE(b1.STEdgeBottomVal->text(), QString::number(c.EdgeBottom));
        QCOMPARE(b2.SBEdgeTopShift->value(), c.EdgeTopShift);
        QCOMPARE(b2.STEdgeLeftShiftVal->text(), QString::number(c.EdgeLeftShift));
        QCOMPARE(b1.SCGammaGain->value(), c.GammaGain);
        QCOMPARE(b1.STBiasVal->text(), EdgeBlendController::TenthsLabel(c.Bias));
        QCOMPARE(b2.SBCornerTL->value(), c.CornerTL);
        QCOMPARE(b2.STCornerBRVal->text(), QString::number(c.CornerBR));
        QCOMPARE(b1.SBTransOffsetG->value(), c.TransOffsetG);
        QCOMPARE(b1.STNonTransOffsetBVal->text(), QString::number(c.NonTransOffsetB));
        QCOMPARE(b2.SCColorGainB->value(), c.ColorGainB);
        QCOMPARE(b2.STColorOffsetRVal->text(), QString::number(c.ColorOffsetR));
        const auto entry = static_cast<std::size_t>(c.UniCursorY * UniRowStride + c.UniCursorX);
        QCOMPARE(uni.UniGainValue->value(), c.UniGain[entry]);
        QCOMPARE(uni.UniOffsetValue->value(), c.UniOffset[entry]);
        QCOMPARE(uni.STUnGainVal->text(), UniformityController::GainFactorText(c.UniGain[entry]));
        QCOMPARE(wall.SBVZoom->value(), c.VZoom);
        QCOMPARE(wall.STHZoomVal->text(), QString::number(c.HZoom + 1));
        QCOMPARE(wall.SBOverLapLeft->value(), c.OverLapLeft);
        QCOMPARE(wall.STOverLapBottomVal->text(), QString::number(c.OverLapBottom));
    }
    // The values went through the controls' handlers and came back unchanged.
    for (int ch = 0; ch < ChannelCount; ++ch) {
        const ChannelState& now = channel(ch);
        const ChannelState& was = before[static_cast<std::size_t>(ch)];
        QCOMPARE(now.EdgeLeft, was.EdgeLeft);
        QCOMPARE(now.EdgeBottomShift, was.EdgeBottomShift);
        QCOMPARE(now.GammaTrans, was.GammaTrans);
        QCOMPARE(now.CornerBL, was.CornerBL);
        QCOMPARE(now.NonTransOffsetR, was.NonTransOffsetR);
        QCOMPARE(now.ColorOffsetG, was.ColorOffsetG);
        QCOMPARE(now.VZoom, was.VZoom);
        QCOMPARE(now.OverLapTop, was.OverLapTop);
        QVERIFY(now.UniGain == was.UniGain);
        QCOMPARE(now.PatternIndex, was.PatternIndex);
    }
    // No blend, colour or video-wall line, and no pattern write, on a switch.
    QVERIFY(h->Received(proto::cmd::TextCommand).empty());
    for (const auto& r : h->Received(proto::cmd::WriteRegisters))
        QVERIFY(!SelectsBank(r, proto::reg::PatternBank));
    QCOMPARE(h->Received(proto::cmd::SelectChannel).size(), std::size_t{5});
}

void ChannelViewTest::markerGoesBeforeTheSelection_data()
{
    QTest::addColumn<int>("markerFrom");
    QTest::addColumn<int>("markerTo");

    QTest::newRow("on to off") << 1 << 0;
    QTest::newRow("off to on") << 0 << 1;
    QTest::newRow("same") << 1 << 1;
}

void ChannelViewTest::markerGoesBeforeTheSelection()
{
    QFETCH(int, markerFrom);
    QFETCH(int, markerTo);

    QVERIFY(Start());
    channel(0).Marker = markerFrom;
    form().UpdataChannelData();
    channel(2).Marker = markerTo;
    QVERIFY(h->WaitIdle());
    h->box->ClearReceived();

    QVERIFY(Switch(2));

    const auto frames = h->box->Received();
    const auto markers = h->Received(proto::cmd::EdgeBlendMarker);
    QCOMPARE(form().TabEdgeBlend1->CBMarker->isChecked(), markerTo != 0);
    QCOMPARE(channel(2).Marker, markerTo);
    QCOMPARE(channel(0).Marker, markerFrom);
    if (markerFrom == markerTo) {
        QVERIFY(markers.empty());
        return;
    }
    QCOMPARE(markers.size(), std::size_t{1});
    QCOMPARE(int(markers.front().bytes[proto::ChannelOffset]), 2);
    QCOMPARE(int(markers.front().bytes[proto::Param1Offset]), markerTo);
    QCOMPARE(h->box->Marker(2), markerTo != 0);
    QVERIFY(IndexOf(frames, proto::cmd::EdgeBlendMarker) <
            IndexOf(frames, proto::cmd::SelectChannel));
}

void ChannelViewTest::switchSelectsThenUploadsTheMesh_data()
{
    QTest::addColumn<bool>("edgeBlend");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("to");

    QTest::newRow("Warp Adjust") << true << int(TMainForm::PageWarpAdjust) << 0 << 1;
    QTest::newRow("Uniformity, blend pages shown")
        << true << int(TMainForm::PageUniformity) << 4 << 3;
    QTest::newRow("Uniformity, blend pages hidden")
        << false << int(TMainForm::PageUniformity) << 2 << 2;
    QTest::newRow("Video Wall") << false << int(TMainForm::PageVideoWall) << 1 << 3;
}

void ChannelViewTest::switchSelectsThenUploadsTheMesh()
{
    QFETCH(bool, edgeBlend);
    QFETCH(int, page);
    QFETCH(int, tab);
    QFETCH(int, to);

    BoxConfig config;
    config.edgeBlend = edgeBlend;
    config.output[static_cast<std::size_t>(to)] = {1280, 720};
    QVERIFY(Start(config));
    form().SelectPage(page);
    QVERIFY(h->WaitIdle());
    h->box->ClearReceived();

    QVERIFY(Switch(to));

    const auto frames = h->box->Received();
    const std::ptrdiff_t select = IndexOf(frames, proto::cmd::SelectChannel);
    QVERIFY(select >= 0);
    QCOMPARE(int(frames[static_cast<std::size_t>(select)].bytes[proto::ChannelOffset]), to);
    QCOMPARE(int(frames[static_cast<std::size_t>(select)].bytes[proto::Param1Offset]), tab);
    QCOMPARE(h->box->SelectedTab(), tab);
    // Right after the selection: 42 X packets, 42 Y packets, the commit; nothing else.
    QCOMPARE(frames.size() - static_cast<std::size_t>(select) - 1, std::size_t{85});
    for (int i = 0; i < 85; ++i) {
        const ReceivedReport& r = frames[static_cast<std::size_t>(select + 1 + i)];
        const std::uint32_t code = i < 42   ? proto::cmd::MeshXPacket
                                   : i < 84 ? proto::cmd::MeshYPacket
                                            : proto::cmd::MeshCommit;
        QCOMPARE(r.code(), code);
        if (i < 84)
            QCOMPARE(int(r.bytes[proto::ChannelOffset]), (i % 42) * 3);
    }
    const ReceivedReport& commit = frames.back();
    const std::uint32_t named = static_cast<std::uint32_t>(commit.bytes[9]) |
                                static_cast<std::uint32_t>(commit.bytes[10]) << 8 |
                                static_cast<std::uint32_t>(commit.bytes[11]) << 16 |
                                static_cast<std::uint32_t>(commit.bytes[12]) << 24;
    QCOMPARE(named, std::uint32_t(to));
    // The box holds the new channel's tables: those of its own resolution.
    QCOMPARE(h->box->CommitCount(to), 1);
    QVERIFY(h->box->MeshX(to).words == state().MeshX.words);
    QVERIFY(h->box->MeshY(to).words == state().MeshY.words);
    QCOMPARE(form().TabWarpAdjust->ResInfo->text(), QStringLiteral("1280x720"));
}

void ChannelViewTest::currentChannelButtonSendsNothing()
{
    QVERIFY(Start());
    QVERIFY(Switch(2));
    channel(2).EdgeLeft = 500; // not shown: a refresh would put it on the slider
    h->box->ClearReceived();

    form().Panel->BtnCh3->click();
    QVERIFY(h->WaitIdle());

    QCOMPARE(h->box->ReceivedCount(), std::size_t{0});
    QCOMPARE(state().CurrentChannel, 2);
    QVERIFY(form().Panel->BtnCh3->isChecked());
    QCOMPARE(form().TabEdgeBlend1->SBEdgeLeft->value(), 49);
}

void ChannelViewTest::showHandlerRunsFirstForModel602_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pattern");        // of the new channel after the switch
    QTest::addColumn<QList<int>>("markers"); // the marker commands sent, in order

    // The page's handler switches the marker off, then the refresh shows the
    // new channel's marker, which is on.
    QTest::newRow("602, Uniformity")
        << 602 << int(TMainForm::PageUniformity) << 0 << QList<int>{0, 1};
    QTest::newRow("602, Warp Adjust")
        << 602 << int(TMainForm::PageWarpAdjust) << 5 << QList<int>{0, 1};
    QTest::newRow("other model, Uniformity")
        << 0 << int(TMainForm::PageUniformity) << 5 << QList<int>{1};
}

void ChannelViewTest::showHandlerRunsFirstForModel602()
{
    QFETCH(int, model);
    QFETCH(int, page);
    QFETCH(int, pattern);
    QFETCH(QList<int>, markers);

    BoxConfig config;
    config.modelCode = static_cast<std::uint16_t>(model);
    QVERIFY(Start(config));
    form().SelectPage(page);
    QVERIFY(h->WaitIdle());
    channel(0).Marker = 0;
    form().UpdataChannelData();
    QVERIFY(h->WaitIdle());
    channel(0).PatternIndex = 3;
    channel(1).PatternIndex = 5;
    h->box->ClearReceived();

    QVERIFY(Switch(1));

    QList<int> sent;
    for (const auto& r : h->Received(proto::cmd::EdgeBlendMarker))
        sent << r.bytes[proto::Param1Offset];
    QCOMPARE(sent, markers);
    QVERIFY(h->box->Marker(1));

    QCOMPARE(channel(1).PatternIndex, pattern);
    QCOMPARE(channel(0).PatternIndex, 3);
    QCOMPARE(form().TabWarpAdjust->CBPatternSel->currentIndex(), pattern);
    const auto frames = h->box->Received();
    std::ptrdiff_t patternWrite = -1;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].code() == proto::cmd::WriteRegisters &&
            SelectsBank(frames[i], proto::reg::PatternBank)) {
            patternWrite = static_cast<std::ptrdiff_t>(i);
            break;
        }
    if (model != 602) {
        QCOMPARE(patternWrite, std::ptrdiff_t{-1});
        return;
    }
    // The page's state goes to the box for the new channel before the selection.
    QVERIFY(patternWrite >= 0);
    QVERIFY(patternWrite < IndexOf(frames, proto::cmd::SelectChannel));
    QCOMPARE(int(frames[static_cast<std::size_t>(patternWrite)].bytes[proto::ChannelOffset]), 1);
    QCOMPARE(h->box->Register(1, proto::reg::PatternBank, proto::reg::Pattern),
             BoxCursor::PatternCode(CodeFrom<Pattern>(pattern).value()));
}

void ChannelViewTest::showCursorBoxIsLeftAlone_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("visibleTo");

    QTest::newRow("unchecked, next channel shows its cursor") << false << 1;
    QTest::newRow("checked, next channel hides its cursor") << true << 0;
}

void ChannelViewTest::showCursorBoxIsLeftAlone()
{
    QFETCH(bool, checked);
    QFETCH(int, visibleTo);

    QVERIFY(Start());
    QCheckBox* box = form().TabWarpAdjust->CBSowCursor;
    if (box->isChecked() != checked)
        box->click();
    QCOMPARE(box->isChecked(), checked);
    QCOMPARE(channel(0).CursorVisible, checked ? 1 : 0);
    channel(3).CursorVisible = visibleTo;
    QVERIFY(h->WaitIdle());
    h->box->ClearReceived();

    QVERIFY(Switch(3));
    QCOMPARE(box->isChecked(), checked);
    QCOMPARE(channel(3).CursorVisible, visibleTo);
    QVERIFY(Switch(0));
    QCOMPARE(box->isChecked(), checked);
    // The cursor's visibility is not written on a switch.
    for (const auto& r : h->Received(proto::cmd::WriteRegisters))
        QVERIFY(!SelectsBank(r, proto::reg::CursorBank));
}

void ChannelViewTest::resolutionsOfTheChannel()
{
    BoxConfig config;
    config.output[1] = {1280, 720};
    config.input[1] = {1024, 768};
    config.input[0] = {3840, 2160};
    QVERIFY(Start(config));
    QCOMPARE(form().TabWarpAdjust->ResInfo->text(), QStringLiteral("1920x1080"));
    QCOMPARE(form().TabVideoWall->STInputRes->text(), QStringLiteral("3840x2160"));

    QVERIFY(Switch(1));
    QCOMPARE(form().TabWarpAdjust->ResInfo->text(), QStringLiteral("1280x720"));
    QCOMPARE(form().TabVideoWall->STOutputRes->text(), QStringLiteral("1280x720"));
    QCOMPARE(form().TabVideoWall->STInputRes->text(), QStringLiteral("1024x768"));
}

QTEST_MAIN(ChannelViewTest)
#include "ChannelViewTest.moc"
