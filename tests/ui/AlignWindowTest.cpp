// The camera alignment window on the simulated box with the virtual rig as
// its camera: opened with F3, run to a result and accepted, or cancelled in
// the middle of the capture.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <map>
#include <optional>

#include "WindowHarness.h"
#include "app/CloseGuard.h"
#include "app/RightPanel.h"
#include "ui/align/AlignResultView.h"
#include "ui/align/AlignWindow.h"
#include "ui/align/CameraView.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;

namespace {

BoxConfig SmallBox()
{
    BoxConfig config;
    config.output.fill({640, 360});
    config.input.fill({640, 360});
    return config;
}

AlignWindow* OpenWithF3(WindowHarness& w)
{
    QTest::keyClick(w.form.get(), Qt::Key_F3);
    auto* window = w.form->findChild<AlignWindow*>(QStringLiteral("AlignWindow"));
    if (window)
        window->SetSettleMs(0);
    return window;
}

// What the box keeps for its channels: tables and the last value of every
// text line.
struct BoxHolds {
    std::array<std::array<std::uint16_t, MeshTable::Words>, 4> meshX{}, meshY{};
    std::map<std::pair<int, std::string>, std::optional<int>> text;
    bool operator==(const BoxHolds&) const = default;
};

BoxHolds HoldsOf(const BoxSimulator& box)
{
    BoxHolds h;
    for (int c = 0; c < 4; ++c) {
        h.meshX[static_cast<std::size_t>(c)] = box.MeshX(c).words;
        h.meshY[static_cast<std::size_t>(c)] = box.MeshY(c).words;
    }
    for (const TextLine& line : box.TextLines())
        if (line.value)
            h.text[{line.channel, line.mnemonic}] = box.TextValue(line.channel, line.mnemonic);
    return h;
}

// A click as the window system delivers it: a window that a modal one
// blocks does not get it.
void SystemClick(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(top, widget->rect().center()));
}

std::pair<MeshTable, MeshTable> TablesOf(const ToolState& state, int channel)
{
    auto copy = std::make_unique<ToolState>(state);
    copy->CurrentChannel = channel;
    CopyGridToWork(*copy);
    CalcWarpTable(*copy);
    return {copy->MeshX, copy->MeshY};
}

} // namespace

class TestAlignWindow : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void offersTheRigAndEveryOutput()
    {
        WindowHarness w(SmallBox());
        QVERIFY(w.Show());
        QVERIFY(w.form->Panel->BtnAlign->toolTip().contains(QStringLiteral("F3")));
        AlignWindow* window = OpenWithF3(w);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->CameraBox->count(), 1);
        QCOMPARE(window->CameraBox->itemText(0), QStringLiteral("Virtual rig camera"));
        for (int c = 0; c < 4; ++c) {
            QComboBox* box = window->OutputBoxes[static_cast<std::size_t>(c)];
            QCOMPARE(box->count(), 5);
            QCOMPARE(box->currentText(), QStringLiteral("Virtual output %1").arg(c + 1));
        }
        // Without a box there is nothing to align.
        QTest::mouseClick(window->BtnRun, Qt::LeftButton);
        QCOMPARE(window->Status->text(), QStringLiteral("No box is connected."));
    }

    void runsToTheResultAndAccepts()
    {
        WindowHarness w(SmallBox());
        QVERIFY(w.Show());
        QVERIFY(w.Connect());
        const auto before = w.box->MeshX(0).words;
        const auto unchanged = TablesOf(w.tool->state(), 0).first.words;
        AlignWindow* window = OpenWithF3(w);
        QVERIFY(window);
        QTest::mouseClick(window->BtnRun, Qt::LeftButton);
        QVERIFY(window->run());
        QVERIFY(!window->BtnRun->isEnabled());
        QVERIFY(PumpUntil([&] { return window->BtnAutoCorners->isEnabled(); }, 300000));
        const int total = window->run()->framesTotal();
        QCOMPARE(window->Progress->value(), total);
        QCOMPARE(window->Progress->maximum(), total);
        QVERIFY(window->View->handlesShown());
        QCOMPARE(window->View->picture().size(), QSize(1280, 720));

        QTest::mouseClick(window->BtnAutoCorners, Qt::LeftButton);
        // The window stays live while the solve runs; Cancel still works.
        QVERIFY(!window->BtnAutoCorners->isEnabled());
        QVERIFY(window->BtnCancel->isEnabled());
        QVERIFY(
            PumpUntil([&] { return window->run()->phase() == AlignRun::Phase::Solved; }, 300000));
        QVERIFY2(window->run()->result().ok(), window->run()->result().error.c_str());
        QVERIFY(window->BtnAccept->isEnabled());
        for (int c = 1; c <= 4; ++c)
            QVERIFY(window->Result->text().contains(QStringLiteral("CH %1: ").arg(c)));
        // Nothing reached the box before the operator accepts: back from the
        // capture's plain tables, it holds the warp the tool had.
        QVERIFY(w.WaitIdle());
        QVERIFY(w.box->MeshX(0).words == unchanged);

        QTest::mouseClick(window->BtnAccept, Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return window->run()->phase() == AlignRun::Phase::Done; }, 120000));
        QVERIFY(w.WaitIdle());
        QVERIFY(window->Status->text().contains(QStringLiteral("in the box")));
        for (int c = 0; c < 4; ++c) {
            const auto [x, y] = TablesOf(w.tool->state(), c);
            QVERIFY(w.box->MeshX(c).words == x.words);
            QVERIFY(w.box->MeshY(c).words == y.words);
        }
        QVERIFY(w.box->MeshX(0).words != before);
        QVERIFY(w.box->MeshX(0).words != unchanged);
    }

    void cancelsInTheMiddleOfTheCapture()
    {
        WindowHarness w(SmallBox());
        QVERIFY(w.Show());
        QVERIFY(w.Connect());
        // The tables of the warp the tool holds, which the box gets back.
        std::array<std::array<std::uint16_t, MeshTable::Words>, 4> before;
        for (int c = 0; c < 4; ++c)
            before[static_cast<std::size_t>(c)] = TablesOf(w.tool->state(), c).first.words;
        AlignWindow* window = OpenWithF3(w);
        QVERIFY(window);
        QTest::mouseClick(window->BtnRun, Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return window->Progress->value() >= 10; }, 120000));
        QCOMPARE(window->BtnCancel->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(window->BtnCancel, Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return window->run()->phase() == AlignRun::Phase::Done; }, 120000));
        QVERIFY(w.WaitIdle());
        QCOMPARE(window->Status->text(), QStringLiteral("Cancelled: the box is as it was."));
        QVERIFY(window->BtnRun->isEnabled());
        for (int c = 0; c < 4; ++c)
            QVERIFY(w.box->MeshX(c).words == before[static_cast<std::size_t>(c)]);
    }

    void aChannelClickDuringTheCaptureUploadsNothing()
    {
        WindowHarness w(SmallBox());
        QVERIFY(w.Show());
        QVERIFY(w.Connect());
        AlignWindow* window = OpenWithF3(w);
        QVERIFY(window);
        QTest::mouseClick(window->BtnRun, Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return window->Progress->value() >= 5; }, 120000));
        QVERIFY(w.WaitIdle());
        w.box->ClearReceived();
        const int seen = window->Progress->value();
        QCOMPARE(QApplication::activeModalWidget(), window);
        SystemClick(w.form->Panel->BtnCh3);
        QVERIFY(PumpUntil([&] { return window->Progress->value() >= seen + 3; }, 120000));
        QCOMPARE(w.tool->state().CurrentChannel, 0);
        QVERIFY(w.Received(proto::cmd::MeshXPacket).empty());
        QVERIFY(w.box->Received().empty());
        window->StopRun();
        QVERIFY(PumpUntil([&] { return window->run()->phase() == AlignRun::Phase::Done; }, 120000));
    }

    void closingTheMainWindowDuringTheCaptureAsksThenPutsTheBoxBack()
    {
        WindowHarness w(SmallBox());
        QVERIFY(w.Show());
        QVERIFY(w.Connect());
        // Values of the operator's that the capture turns off.
        w.tool->state().channels[0].EdgeRight = 120;
        w.tool->state().channels[3].HZoom = 3;
        QVERIFY(w.tool->projectPush().SendValues());
        QVERIFY(PumpUntil([&] { return !w.tool->projectPush().Running() && w.Idle(); }, 60000));
        QVERIFY(w.WaitIdle());
        const BoxHolds before = HoldsOf(*w.box);
        QCOMPARE(w.box->TextValue(0, "REB"), std::optional<int>(120));

        AlignWindow* window = OpenWithF3(w);
        QVERIFY(window);
        QTest::mouseClick(window->BtnRun, Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return window->Progress->value() >= 10; }, 120000));
        QCOMPARE(w.box->TextValue(0, "REB"), std::optional<int>(0));

        // Closed by the session or a script: the window asks first.
        QVERIFY(!w.form->close());
        QVERIFY(w.form->isVisible());
        QVERIFY(w.tool->state().connected());
        QMessageBox* question = w.form->Closing->Question;
        QVERIFY(question);
        QVERIFY(question->isVisible());
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("BtnStop")),
                          Qt::LeftButton);
        QVERIFY(PumpUntil([&] { return !w.form->isVisible(); }, 120000));
        QVERIFY(!w.tool->state().connected());
        QVERIFY(HoldsOf(*w.box) == before);
        QCOMPARE(w.box->TextValue(0, "REB"), std::optional<int>(120));
        QCOMPARE(w.box->TextValue(3, "HZM"), std::optional<int>(3));
    }
};

QTEST_MAIN(TestAlignWindow)
#include "AlignWindowTest.moc"
