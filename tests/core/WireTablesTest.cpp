// The wire tables written out: every command and reply code, the cursor and
// pattern registers and their values. The box simulator decodes with the
// tool's own constants, so only these literals catch a wrong one.
#include "SentFrames.h"
#include "ToolFixture.h"
#include "link/ResetCommands.h"

using namespace zevir;
using namespace zevir::test;

namespace {

class WireTables : public ToolFixture {
  protected:
    bool Settle()
    {
        return PumpUntil([&] { return box->QueuedReplies() == 0 && !state().waiting(); });
    }

    // A reply frame with its code written byte by byte.
    static InputReport Reply(std::uint32_t code)
    {
        InputReport r;
        r[5] = static_cast<std::uint8_t>(code);
        r[6] = static_cast<std::uint8_t>(code >> 8);
        r[7] = static_cast<std::uint8_t>(code >> 16);
        r[8] = static_cast<std::uint8_t>(code >> 24);
        return r;
    }
    void Dispatch(std::uint32_t code, std::size_t times = 1)
    {
        for (std::size_t i = 0; i < times; ++i) {
            InputReport r = Reply(code);
            tool->dispatcher().ProcessReply(r);
        }
    }
    std::uint32_t LastCode() const { return CodeOf(box->Received().back()); }

    // The only frame sent by `act`, as register pairs after the pair count check.
    Pairs OneRegisterWrite(const std::function<void()>& act, std::size_t pairCount)
    {
        box->ClearReceived();
        act();
        const auto frames = box->Received();
        if (frames.size() != 1) {
            ADD_FAILURE() << frames.size() << " frames";
            return {};
        }
        EXPECT_EQ(CodeOf(frames[0]), 0x2001u);
        EXPECT_EQ(frames[0].bytes[10], pairCount);
        return PairsOf(frames[0]);
    }
};

} // namespace

TEST_F(WireTables, EveryCommandGoesOutWithItsCode)
{
    box->ClearReceived();
    ConnectAndSettle();
    const auto connect = CodesOf(box->Received());
    ASSERT_GE(connect.size(), 2u);
    EXPECT_EQ(connect[0], 0x0001u) << "GetVersion";
    EXPECT_EQ(connect[1], 0x0002u) << "GetInformation";

    const struct {
        const char* sender;
        std::function<void()> act;
        std::vector<std::uint32_t> codes; // all of them, in order of first appearance
    } cases[] = {
        {"SelectChannel", [&] { tool->channelSetup().SelectChannel(1); }, {0x0003}},
        {"ResetBoxWarp", [&] { tool->warpEditor().ResetBoxWarp(); }, {0x0101}},
        {"SendAllResetCommand", [&] { SendAllResetCommand(ctx()); }, {0x0102}},
        {"SetEdgeBlendMarker", [&] { tool->blendZones().SetEdgeBlendMarker(1); }, {0x0202}},
        {"ResetUniformity", [&] { tool->uniformity().ResetUniformity(); }, {0x0301}},
        {"Save to Box",
         [&] { tool->saveToBox().BtnSaveMapClick(0); },
         {0x1004, 0x1005, 0x0401, 0x3001}},
        {"BtnSaveProfileClick", [&] { tool->profiles().BtnSaveProfileClick(); }, {0x0501}},
        {"BtnLoadProfileClick", [&] { tool->profiles().BtnLoadProfileClick(); }, {0x0502}},
        {"SendTable", [&] { tool->meshUpload().SendTable(); }, {0x1001, 0x1002, 0x1003}},
        {"WriteRegisters", [&] { tool->cursor().DrawCursor(); }, {0x2001}},
        {"ReadRegisters", [&] { tool->inspector().BtnReadBankClick(); }, {0x2002}},
        {"TextCommand", [&] { tool->videoWall().SendZoomCoommamd(Axis::Horizontal, 5); }, {0x3001}},
    };
    for (const auto& c : cases) {
        box->ClearReceived();
        c.act();
        ASSERT_TRUE(Settle()) << c.sender;
        std::vector<std::uint32_t> seen;
        for (std::uint32_t code : CodesOf(box->Received()))
            if (std::find(seen.begin(), seen.end(), code) == seen.end())
                seen.push_back(code);
        EXPECT_EQ(seen, c.codes) << c.sender;
    }
}

TEST_F(WireTables, EveryReplyIsTakenByItsCode)
{
    ConnectAndSettle();
    // Replies reach the tool only as written below.
    box->SetSilent(true);

    InputReport version = Reply(0x0001);
    version[9] = 0;
    version[10] = 1;
    version[11] = 2;
    tool->dispatcher().ProcessReply(version);
    EXPECT_EQ(view.log.back(), "Ver :258");

    InputReport info = Reply(0x0002);
    info[11] = 0x5A; // model code 0x025A = 602
    info[12] = 0x02;
    info[33 + 8] = 0x00; // channel 2 only: 1280 x 720
    info[34 + 8] = 0x05;
    info[35 + 8] = 0xD0;
    info[36 + 8] = 0x02;
    tool->dispatcher().ProcessReply(info);
    EXPECT_EQ(state().ModelCode, 602);
    EXPECT_EQ(state().ActiveChannelMask, 0x04);
    EXPECT_EQ(state().CurrentChannel, 2);

    InputReport input = Reply(0x0004);
    input[9] = 2;
    input[33 + 8] = 0x20; // 800 x 600
    input[34 + 8] = 0x03;
    input[35 + 8] = 0x58;
    input[36 + 8] = 0x02;
    tool->dispatcher().ProcessReply(input);
    EXPECT_EQ(state().channels[2].InputWidth, 800);
    EXPECT_EQ(view.inputRes, "800x600");

    InputReport output = Reply(0x0005);
    output[9] = 2;
    output[33 + 8] = 0x00; // 1024 x 768
    output[34 + 8] = 0x04;
    output[35 + 8] = 0x00;
    output[36 + 8] = 0x03;
    tool->dispatcher().ProcessReply(output);
    EXPECT_EQ(state().channels[2].OutputWidth, 1024);
    EXPECT_EQ(view.outputRes, "1024x768");

    // The mesh chain: 42 X packets, 42 Y packets, the commit.
    box->ClearReceived();
    tool->meshUpload().SendTable();
    ASSERT_EQ(box->ReceivedCount(), 1u);
    Dispatch(0x1001, 42);
    ASSERT_EQ(box->ReceivedCount(), 43u);
    EXPECT_EQ(LastCode(), 0x1002u);
    Dispatch(0x1002, 42);
    ASSERT_EQ(box->ReceivedCount(), 85u);
    EXPECT_EQ(LastCode(), 0x1003u);
    Dispatch(0x1003);
    EXPECT_EQ(view.log.back(), "Write Done!");
    EXPECT_FALSE(state().waiting());

    // Save to Box: six gain packets, six offset packets, the save, the WPM line.
    box->ClearReceived();
    tool->saveToBox().BtnSaveMapClick(3);
    ASSERT_EQ(box->ReceivedCount(), 1u);
    Dispatch(0x1004, 6);
    ASSERT_EQ(box->ReceivedCount(), 7u);
    EXPECT_EQ(LastCode(), 0x1005u);
    Dispatch(0x1005, 6);
    ASSERT_EQ(box->ReceivedCount(), 13u);
    EXPECT_EQ(LastCode(), 0x0401u);
    Dispatch(0x0401);
    ASSERT_EQ(box->ReceivedCount(), 14u);
    EXPECT_EQ(LineOf(box->Received().back()), "S00WPM+009");
    Dispatch(0x3001);
    EXPECT_FALSE(state().waiting());

    // Register read-back: the written reply asks again, the read reply fills the cell.
    box->ClearReceived();
    tool->inspector().BtnReadBankClick();
    ASSERT_EQ(box->ReceivedCount(), 1u);
    InputReport read = Reply(0x2002);
    read[10] = 1;
    read[33] = 0x21;
    read[34] = 0xAB;
    tool->dispatcher().ProcessReply(read);
    EXPECT_EQ(view.cells[2][3], "AB");
    tool->inspector().SetCurrentCell({2, 3});
    tool->inspector().RegGridKeyPress('\r');
    tool->inspector().RegGridSetEditText(2, 3, "7");
    ASSERT_EQ(box->ReceivedCount(), 2u);
    EXPECT_EQ(LastCode(), 0x2001u);
    Dispatch(0x2001);
    ASSERT_EQ(box->ReceivedCount(), 3u);
    EXPECT_EQ(LastCode(), 0x2002u);
}

TEST_F(WireTables, CursorPositionDisplayAndColourRegisters)
{
    ConnectAndSettle();
    ChannelState& ch = state().current();
    ch.CursorCol = 8;
    ch.CursorRow = 8;
    // (952, 532) on 1920 x 1080: 0x03B8, 0x0214.
    EXPECT_EQ(
        OneRegisterWrite([&] { tool->cursor().DrawCursor(); }, 6),
        (Pairs{
            {0x00, 0x03}, {0x42, 0xB8}, {0x43, 0x03}, {0x44, 0x14}, {0x45, 0x02}, {0x00, 0x00}}));
    EXPECT_EQ(OneRegisterWrite([&] { tool->cursor().ShowCursor(0); }, 3),
              (Pairs{{0x00, 0x03}, {0x40, 0x8A}, {0x00, 0x00}}));
    EXPECT_EQ(OneRegisterWrite([&] { tool->cursor().ShowCursor(1); }, 3),
              (Pairs{{0x00, 0x03}, {0x40, 0x8B}, {0x00, 0x00}}));

    const struct {
        int pattern, flag;
        std::uint8_t r, g, b;
    } colours[] = {
        {3, 0, 0xFF, 0x80, 0x00}, // limit, whatever the pattern
        {0, 1, 0xFF, 0xFF, 0xFF}, // white when no pattern is on
        {1, 1, 0xFF, 0xFF, 0xFF}, {2, 1, 0xFF, 0x00, 0x00}, {3, 1, 0x00, 0xFF, 0x00},
        {4, 1, 0x00, 0x00, 0xFF}, {5, 1, 0x00, 0xFF, 0xFF}, {6, 1, 0xFF, 0x00, 0xFF},
        {7, 1, 0xFF, 0xFF, 0x00},
    };
    for (const auto& c : colours) {
        ch.PatternIndex = c.pattern;
        EXPECT_EQ(OneRegisterWrite([&] { tool->cursor().SetCursorColor(c.flag); }, 5),
                  (Pairs{{0x00, 0x04}, {0x38, c.r}, {0x48, c.g}, {0x58, c.b}, {0x00, 0x00}}))
            << "pattern " << c.pattern << " flag " << c.flag;
    }
}

TEST_F(WireTables, PatternCodes)
{
    ConnectAndSettle();
    const std::uint8_t codes[] = {0x00, 0x77, 0x17, 0x27, 0x47, 0x67, 0x53, 0x37};
    for (const Pattern pattern : AllCodes<Pattern>())
        EXPECT_EQ(OneRegisterWrite([&] { tool->cursor().EnablePattern(pattern); }, 3),
                  (Pairs{{0x00, 0x05}, {0x52, codes[Index(pattern)]}, {0x00, 0x00}}))
            << "pattern " << Index(pattern);
}
