// What goes out in which order while table work runs, and what the operator
// is told: register exchanges beside uploads, profile lines behind them, a
// commit that went out stays committed, a move that cannot be computed is
// reported, a setting record without a size is refused, and while a project
// push runs a request is either refused before anything changes or sent
// behind the push.
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include "PacedWorkFixture.h"
#include "SentFrames.h"
#include "TextValueFields.h"

#include "blend/BlendZones.h"
#include "persistence/ProjectPush.h"
#include "persistence/SettingFile.h"
#include "uniformity/Uniformity.h"
#include "videowall/VideoWall.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;

namespace {

class ExchangeOrderTest : public PacedWorkFixture {
  protected:
    void SetUp() override
    {
        PacedWorkFixture::SetUp();
        SetGridMode(state(), GridMode::Grid17x17);
        Cursor(8, 4);
    }
    void Cursor(int col, int row)
    {
        state().current().CursorCol = col;
        state().current().CursorRow = row;
    }
    // Index of the first report with this code, frames.size() when none.
    static std::size_t FirstOf(const std::vector<ReceivedReport>& frames, std::uint32_t code)
    {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (CodeOf(frames[i]) == code)
                return i;
        return frames.size();
    }
};

} // namespace

TEST_F(ExchangeOrderTest, ARegisterReadNeitherSetsTheWaitingBitNorWaitsBehindAnUpload)
{
    box->SetRegister(0, 0, 0x05, 0x3C);
    // Alone: the waiting bit stays clear and a point move goes ahead.
    tool->inspector().BtnReadBankClick();
    EXPECT_FALSE(state().waiting());
    EXPECT_EQ(tool->warpEditor().MovePoint(WarpEditor::Direction::Up),
              WarpEditor::MoveResult::Uploaded);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(view.cells[6][1], "3C");

    // During an upload the read goes out before the upload's commit and
    // still takes its own reply.
    box->SetRegister(0, 0, 0x05, 0x7E);
    box->ClearReceived();
    ASSERT_EQ(tool->warpEditor().MovePoint(WarpEditor::Direction::Up),
              WarpEditor::MoveResult::Uploaded);
    tool->inspector().BtnReadBankClick();
    ASSERT_TRUE(RunUntilIdle());
    const auto frames = box->Received();
    EXPECT_LT(FirstOf(frames, 0x2002), FirstOf(frames, 0x1003));
    EXPECT_EQ(view.cells[6][1], "7E");
    ExpectNoFailure();
}

TEST_F(ExchangeOrderTest, AProfileLineWaitsBehindARunningUpload)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "load");
        box->ClearReceived();
        ASSERT_EQ(tool->warpEditor().MovePoint(WarpEditor::Direction::Up),
                  WarpEditor::MoveResult::Uploaded);
        if (save)
            tool->profiles().BtnSaveProfileClick();
        else
            tool->profiles().BtnLoadProfileClick();
        ASSERT_TRUE(RunUntilIdle());
        const auto frames = box->Received();
        const std::uint32_t code = save ? 0x0501 : 0x0502;
        ASSERT_LT(FirstOf(frames, code), frames.size());
        EXPECT_GT(FirstOf(frames, code), FirstOf(frames, 0x1003));
    }
}

namespace {

enum class AfterCommit { WarpReset, NewResolution };

} // namespace

TEST_F(ExchangeOrderTest, AnUploadWhoseCommitWentOutIsReportedCommitted)
{
    for (const AfterCommit what : {AfterCommit::WarpReset, AfterCommit::NewResolution}) {
        SCOPED_TRACE(what == AfterCommit::WarpReset ? "warp reset" : "0x0005");
        SetGridMode(state(), GridMode::Grid17x17);
        Cursor(8, 4);
        view.outcomes.clear();
        box->HoldReplies(proto::reply::MeshCommitted, 1);
        ASSERT_EQ(tool->warpEditor().MovePoint(WarpEditor::Direction::Right),
                  WarpEditor::MoveResult::Uploaded);
        const auto moved = Computed(0);
        ASSERT_TRUE(PumpUntil([&] { return box->HeldReplies() == 1; }));
        if (what == AfterCommit::WarpReset) {
            tool->warpEditor().Reset();
        } else {
            box->SendOutputResolution(0);
            ASSERT_TRUE(PumpUntil([&] { return box->QueuedReplies() == 0; }));
            PumpReplies();
        }
        box->ReleaseHeld();
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_TRUE(Told("Uploaded CH 1 mesh"));
        for (const auto& o : view.outcomes)
            EXPECT_EQ(o.text.find("not committed"), std::string::npos) << o.text;
        if (what == AfterCommit::NewResolution) {
            // The box keeps the warp it committed.
            ExpectBoxHolds(0, moved);
        } else {
            EXPECT_EQ(box->MeshX(0).words, IdentityMeshX().words);
        }
    }
}

TEST_F(ExchangeOrderTest, APointMoveThatCannotBeComputedIsReported)
{
    SetGridMode(state(), GridMode::Grid17x17);
    // Column 9 on column 8 makes two equal knots in every row.
    for (int r = 0; r < GridSize; ++r) {
        state().current().ControlGrid[9][static_cast<std::size_t>(r)].x = 960;
        state().current().GridOffset[9][static_cast<std::size_t>(r)].dx = 0;
    }
    Cursor(8, 3);
    view.outcomes.clear();
    view.errors.clear();
    box->ClearReceived();
    ASSERT_EQ(tool->warpEditor().MovePoint(WarpEditor::Direction::Up),
              WarpEditor::MoveResult::MathFault);
    PumpReplies();
    const bool failedOutcome =
        std::any_of(view.outcomes.begin(), view.outcomes.end(),
                    [](const OperationOutcome& o) { return o.result == OperationResult::Failed; });
    EXPECT_TRUE(failedOutcome || !view.errors.empty()) << "the operator is told";
    EXPECT_TRUE(ReceivedWithCode(0x1001).empty());
}

TEST_F(ExchangeOrderTest, ASettingRecordWithoutASizeIsRefusedBeforeAnythingChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zero.pxw");
    const struct {
        const char* name;
        int offsetInRecord; // width at 0, height at 4
    } cases[] = {{"width 0", 0}, {"height 0", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file holds a moved point on CH 1 and no size on CH 3.
        ASSERT_EQ(tool->warpEditor().MovePoint(WarpEditor::Direction::Up),
                  WarpEditor::MoveResult::Uploaded);
        ASSERT_TRUE(RunUntilIdle());
        ASSERT_TRUE(tool->settings().SaveSetting(path));
        tool->warpEditor().Pop_Undo_Data();
        ASSERT_TRUE(RunUntilIdle());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(16 + 2356 * 2 + c.offsetInRecord));
        const char zero[4] = {0, 0, 0, 0};
        ASSERT_EQ(file.write(zero, 4), 4);
        file.close();

        const auto before = SerializeSettingFile(state());
        view.errors.clear();
        box->ClearReceived();
        EXPECT_FALSE(tool->settings().LoadSetting(path));
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(SerializeSettingFile(state()), before);
        EXPECT_EQ(box->ReceivedCount(), 0u);
        EXPECT_FALSE(view.errors.empty());
    }
}

namespace {

enum class Ask { OverlapReset, LoadSetting, SaveToBox, SliderLine, UniUpdate, UniEnable, UniReset };

// The channel's values and uniformity as the tool holds them, with its warp.
std::vector<std::int32_t> Held(const ToolState& s)
{
    std::vector<std::int32_t> out;
    for (const ChannelState& c : s.channels) {
        for (const TextValueField& f : TextValueFields)
            out.push_back(c.*(f.field));
        out.insert(out.end(), c.UniGain.begin(), c.UniGain.end());
        out.insert(out.end(), c.UniOffset.begin(), c.UniOffset.end());
        out.push_back(c.UniEnable);
    }
    for (const std::uint8_t b : SerializeSettingFile(s))
        out.push_back(b);
    return out;
}

} // namespace

TEST_F(ExchangeOrderTest, WhileAPushRunsARequestIsRefusedBeforeAnythingChangesOrSentBehindIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("other.pxw");
    ASSERT_TRUE(tool->settings().SaveSetting(path));
    // The push is on CH 2 (its lines recorded, the first of them out) when
    // the operator asks, on CH 2: its overlap left is 40, the uniformity
    // cursor at column 2, row 1 (entry 34), one point away from neutral.
    const Pairs update = {{0x00, 0x01}, {0x24, 0x02}, {0x25, 0x22}, {0x25, 0x00}, {0x26, 0x00},
                          {0x26, 0x02}, {0x26, 0x08}, {0x26, 0xE0}, {0x26, 0xFF}, {0x26, 0xFF},
                          {0x26, 0xFF}, {0x26, 0xFF}, {0x26, 0xFF}, {0x24, 0x01}, {0x00, 0x00}};
    const struct {
        const char* name;
        Ask ask;
        const char* refusal; // null: the request goes out behind the push
        std::uint32_t code;  // the request's frame
        Pairs pairs;
    } rows[] = {
        {"overlap reset",
         Ask::OverlapReset,
         "Not reset: the project is still being sent to the box",
         0,
         {}},
        {"load setting",
         Ask::LoadSetting,
         "Not loaded: the project is still being sent to the box",
         0,
         {}},
        {"save to box",
         Ask::SaveToBox,
         "Not saved: the project is still being sent to the box",
         0,
         {}},
        {"slider line", Ask::SliderLine, nullptr, 0x3001, {}},
        {"uniformity update", Ask::UniUpdate, nullptr, 0x2001, update},
        {"uniformity enable off",
         Ask::UniEnable,
         nullptr,
         0x2001,
         {{0x00, 0x01}, {0x24, 0x00}, {0x00, 0x00}}},
        {"uniformity reset", Ask::UniReset, nullptr, 0x0301, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        state().CurrentChannel = 1;
        ChannelState& ch2 = state().current();
        ch2.OverLapLeft = 40;
        ch2.UniGain.fill(8191);
        ch2.UniOffset.fill(0);
        ch2.UniGain[3 * 32 + 5] = 9000;
        ch2.UniEnable = 1;
        ch2.UniCursorX = 2;
        ch2.UniCursorY = 1;
        ASSERT_TRUE(RunUntilIdle());
        box->ClearReceived();
        view.outcomes.clear();
        ASSERT_TRUE(tool->projectPush().SendValues());
        auto onCh2 = [&] {
            for (const auto& f : box->Received())
                if (CodeOf(f) == 0x3001 && f.bytes[9] == 1)
                    return true;
            return false;
        };
        for (int step = 0; step < 1000 && !onCh2(); ++step) {
            PumpReplies();
            ASSERT_TRUE(timers.AdvanceToNextGap());
        }
        ASSERT_TRUE(tool->runner().HasKind(BoxOperation::Kind::ProjectPush));
        const auto before = Held(state());
        const std::size_t sentBefore = box->ReceivedCount();

        switch (row.ask) {
        case Ask::OverlapReset:
            tool->videoWall().ResetOverLap();
            break;
        case Ask::LoadSetting:
            EXPECT_FALSE(tool->settings().LoadSetting(path));
            break;
        case Ask::SaveToBox:
            tool->saveToBox().BtnSaveMapClick(4);
            break;
        case Ask::SliderLine:
            tool->blendZones().StoreEdge(Side::Left, 333);
            tool->blendZones().SetEdgeBlend(Side::Left, 333);
            break;
        case Ask::UniUpdate:
            tool->uniformity().Update({16383, -512});
            break;
        case Ask::UniEnable:
            tool->uniformity().SetEnableFlag(false);
            break;
        case Ask::UniReset:
            tool->uniformity().Reset();
            break;
        }
        if (row.refusal != nullptr) {
            // Told at once, and nothing in the tool has changed.
            ASSERT_FALSE(view.outcomes.empty());
            EXPECT_EQ(view.outcomes.back().text, row.refusal);
            EXPECT_TRUE(Held(state()) == before);
        }
        ASSERT_TRUE(RunUntilIdle());

        const auto frames = box->Received();
        if (row.refusal != nullptr) {
            // Nothing of the request went out: no reset line, no upload, no save.
            for (std::size_t i = sentBefore; i < frames.size(); ++i) {
                EXPECT_FALSE(frames[i].bytes[9] == 1 && LineOf(frames[i]) == "S00OLE+000");
                EXPECT_NE(CodeOf(frames[i]), 0x1001u);
                EXPECT_NE(CodeOf(frames[i]), 0x1004u);
            }
            EXPECT_EQ(box->TextValue(1, "OLE"), 40);
            EXPECT_FALSE(box->Slot(4).has_value());
            continue;
        }
        // The request went out once, after everything the push sent CH 2.
        std::vector<std::size_t> asked;
        std::size_t lastPushed = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::uint32_t code = CodeOf(frames[i]);
            if (frames[i].bytes[9] != 1 || (code != 0x3001 && code != 0x2001 && code != 0x0301))
                continue;
            // The push resets the uniformity of CH 2 as well: of two resets
            // the request's is the later one.
            const bool mine =
                code == row.code &&
                (code == 0x0301 || (code == 0x3001 ? LineOf(frames[i]) == "S00LEB+333"
                                                   : PairsOf(frames[i]) == row.pairs));
            if (mine)
                asked.push_back(i);
            else
                lastPushed = i;
        }
        ASSERT_EQ(asked.size(), row.ask == Ask::UniReset ? 2u : 1u);
        EXPECT_GT(asked.back(), lastPushed);
        // The box ends with the request.
        const UniformityTables held = box->Uniformity(1);
        switch (row.ask) {
        case Ask::SliderLine:
            EXPECT_EQ(box->TextValue(1, "LEB"), 333);
            break;
        case Ask::UniUpdate:
            EXPECT_EQ(held.gain[34], 16383);
            EXPECT_EQ(held.offset[34], -512);
            EXPECT_EQ(held.gain[101], 9000);
            EXPECT_EQ(held.enable, 1);
            break;
        case Ask::UniEnable:
            EXPECT_EQ(held.gain[101], 9000);
            EXPECT_EQ(held.enable, 0);
            break;
        case Ask::UniReset:
            EXPECT_EQ(held, UniformityTables::Neutral());
            break;
        default:
            break;
        }
        ExpectNoFailure();
    }
}
