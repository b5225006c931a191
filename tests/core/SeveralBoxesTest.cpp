// Connect with several boxes attached: the operator (through the view) picks
// one, only that box is opened and talked to, and the others' plugging does
// not touch the link.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EventPump.h"
#include "SentFrames.h"
#include "ToolFixture.h"
#include "tool/Tool.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"

using namespace zevir;
using namespace zevir::test;

namespace {

// Answers Connect's question with a fixed row and remembers what it was offered.
class ChoosingView : public RecordingView {
  public:
    int answer = 0;
    int asked = 0;
    std::vector<BoxChoice> offered;
    int ChooseBox(const std::vector<BoxChoice>& boxes) override
    {
        ++asked;
        offered = boxes;
        return answer;
    }
};

class SeveralBoxesTest : public ::testing::Test {
  protected:
    void Make(int count)
    {
        boxes = SimulatorBackend::MakeBoxes(count);
        auto backend = std::make_unique<SimulatorBackend>(boxes);
        sim = backend.get();
        tool = std::make_unique<Tool>(std::move(backend));
        tool->context().pause = [](int) {};
        tool->SetView(&view);
    }

    ~SeveralBoxesTest() override
    {
        if (tool && tool->state().connected())
            tool->link().LinkBtnClick();
        tool.reset();
    }

    bool ConnectedTo(std::size_t index)
    {
        return PumpUntil([&] { return tool->state().FirmwareVersion != 0 && view.updates > 0; }) &&
               boxes[index]->ReceivedCount() > 0;
    }

    std::vector<std::shared_ptr<BoxSimulator>> boxes;
    SimulatorBackend* sim = nullptr;
    ChoosingView view;
    std::unique_ptr<Tool> tool;
};

} // namespace

TEST_F(SeveralBoxesTest, ConnectOffersEveryBoxAndTalksOnlyToTheChosenOne)
{
    Make(3);
    view.answer = 1;
    tool->link().LinkBtnClick();
    ASSERT_TRUE(ConnectedTo(1));

    ASSERT_EQ(view.asked, 1);
    ASSERT_EQ(view.offered.size(), 3u);
    EXPECT_EQ(view.offered[0].path, "sim:1");
    EXPECT_EQ(view.offered[2].path, "sim:3");
    EXPECT_EQ(view.offered[1].serial, "SIM0002");
    EXPECT_EQ(view.offered[1].version, 0u);
    const auto frames = boxes[1]->Received();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(CodeOf(frames[0]), 0x0001u);
    EXPECT_EQ(CodeOf(frames[1]), 0x0002u);
    EXPECT_EQ(boxes[0]->ReceivedCount(), 0u);
    EXPECT_EQ(boxes[2]->ReceivedCount(), 0u);
}

TEST_F(SeveralBoxesTest, AVersionMetInThisRunIsOfferedNextTime)
{
    Make(2);
    view.answer = 1;
    tool->link().LinkBtnClick();
    ASSERT_TRUE(ConnectedTo(1));
    tool->link().LinkBtnClick();
    view.answer = 0;
    tool->link().LinkBtnClick();
    ASSERT_EQ(view.offered.size(), 2u);
    EXPECT_EQ(view.offered[0].version, 0u);
    // The simulated box reports version 1.2.3.
    EXPECT_EQ(view.offered[1].version, 0x010203u);
}

TEST_F(SeveralBoxesTest, ChoosingNoneOpensNothing)
{
    Make(2);
    view.answer = -1;
    tool->link().LinkBtnClick();
    EXPECT_FALSE(tool->state().connected());
    EXPECT_FALSE(tool->link().hasDevice());
    EXPECT_FALSE(view.linkConnectedCaption);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes[0]->ReceivedCount() + boxes[1]->ReceivedCount(), 0u);
}

TEST_F(SeveralBoxesTest, OneBoxConnectsWithoutAsking)
{
    Make(1);
    tool->link().LinkBtnClick();
    ASSERT_TRUE(ConnectedTo(0));
    EXPECT_EQ(view.asked, 0);
}

TEST_F(SeveralBoxesTest, AGivenPathOpensThatBoxOrNothing)
{
    struct Case {
        const char* path;
        int box; // -1: none is opened
        HidBackend::OpenError error;
    };
    const Case cases[] = {
        {"sim:3", 2, HidBackend::OpenError::None},
        {"sim:9", -1, HidBackend::OpenError::NotFound},
        {"/dev/hidraw0", -1, HidBackend::OpenError::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Make(3);
        tool->link().SetDevicePath(c.path);
        tool->link().LinkBtnClick();
        EXPECT_EQ(view.asked, 0);
        EXPECT_EQ(tool->link().openError(), c.error);
        if (c.box >= 0) {
            ASSERT_TRUE(ConnectedTo(static_cast<std::size_t>(c.box)));
            tool->link().LinkBtnClick();
        } else {
            EXPECT_FALSE(tool->state().connected());
        }
        std::size_t others = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (static_cast<int>(i) != c.box)
                others += boxes[i]->ReceivedCount();
        EXPECT_EQ(others, 0u);
        tool.reset();
    }
}

TEST_F(SeveralBoxesTest, AnotherBoxLeavingKeepsTheLink)
{
    Make(3);
    view.answer = 2;
    tool->link().LinkBtnClick();
    ASSERT_TRUE(ConnectedTo(2));
    boxes[0]->Unplug();
    // The change notice is queued at once; anything queued after it runs after it.
    QObject probe;
    bool noticed = false;
    QMetaObject::invokeMethod(
        &probe, [&] { noticed = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(PumpUntil([&] { return noticed; }));
    EXPECT_TRUE(tool->state().connected());
    boxes[2]->Unplug();
    EXPECT_TRUE(PumpUntil([&] { return !tool->state().connected(); }));
}
