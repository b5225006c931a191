#include <gtest/gtest.h>

#include <string>

#include "protocol/Report.h"

using namespace zevir;

TEST(Report, NumberFieldWritesSignAndThreeDigits)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{5, "+005"}, {-12, "-012"}, {0, "+000"}, {999, "+999"}, {-999, "-999"}};
    for (const auto& c : cases) {
        OutputReport r;
        PutNumberField(r, proto::NumberFieldOffset, c.value);
        EXPECT_EQ(r.text(proto::NumberFieldOffset, 4), c.text) << c.value;
    }
}

TEST(Report, ZoomLineIsTheFixedTextWithLineEnd)
{
    OutputReport r;
    PutTextCommand(r, 2, proto::mn::HZoom, 5);
    EXPECT_EQ(r.code(), proto::cmd::TextCommand);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r.channel(), 2);
    EXPECT_EQ(r.text(33, 10), "S00HZM+005");
    EXPECT_EQ(r[43], 0x0D);
    EXPECT_EQ(r[44], 0x0A);
}

TEST(Report, TenthsLineRunsOnBehindTheLineEnd)
{
    OutputReport r;
    PutTextCommandField(r, 0, proto::mn::GammaTransition, "+2.200000");
    EXPECT_EQ(r.text(33, 10), "S00EBG+2.2");
    EXPECT_EQ(r[43], '\r');
    EXPECT_EQ(r[44], '\n');
    EXPECT_EQ(r.text(45, 3), "000");
}

TEST(Report, CommitWritesTheChannelAsA32BitValue)
{
    OutputReport r;
    r[12] = 0x55;
    PutMeshCommit(r, 2);
    EXPECT_EQ(r.code(), proto::cmd::MeshCommit);
    EXPECT_EQ(r[9], 2);
    EXPECT_EQ(r[10], 0);
    EXPECT_EQ(r[11], 0);
    EXPECT_EQ(r[12], 0);
}

TEST(Report, RegisterWriteOfBankSelectValueAndReturn)
{
    OutputReport r;
    const RegisterPair pairs[] = {{0x00, 0x03}, {0x40, 0x8A}, {0x00, 0x00}};
    PutRegisterWrite(r, 1, pairs);
    EXPECT_EQ(r.code(), proto::cmd::WriteRegisters);
    EXPECT_EQ(r.channel(), 1);
    EXPECT_EQ(r.param1(), 3);
    const std::uint8_t expected[] = {0x00, 0x03, 0x40, 0x8A, 0x00, 0x00};
    for (std::size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(r[33 + i], expected[i]) << i;
}

TEST(Report, CommandsKeepTheBytesTheyDoNotSet)
{
    OutputReport r;
    std::uint8_t addresses[128];
    for (int i = 0; i < 128; ++i)
        addresses[i] = static_cast<std::uint8_t>(i);
    PutRegisterRead(r, 0, 3, addresses);
    const OutputReport before = r;
    PutTextCommand(r, 1, proto::mn::HZoom, 5);
    for (std::size_t i = 0; i < r.size(); ++i) {
        const bool textBytes = i == 0 || (i >= 5 && i <= 9) || (i >= 33 && i <= 44);
        if (!textBytes) {
            EXPECT_EQ(r[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(r[45], before[45]);
    EXPECT_EQ(r[287], 127);
}

TEST(Report, RegisterCountsAreBoundedToTheFrame)
{
    OutputReport r;
    std::vector<RegisterPair> many(400, RegisterPair{0x12, 0x34});
    PutRegisterWrite(r, 0, many);
    EXPECT_EQ(r.param1(), proto::MaxRegisterPairs);
    std::vector<std::uint8_t> addresses(300, 7);
    PutRegisterRead(r, 0, 0, addresses);
    EXPECT_EQ(r.param1(), proto::MaxRegisterRead);
}
