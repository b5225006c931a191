#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "model/ToolState.h"
#include "persistence/SettingFile.h"
#include "persistence/SettingLoad.h"
#include "warp/WarpModel.h"

namespace zevir {
namespace {

// Four channels with distinct, recognisable values in every stored field.
std::unique_ptr<ToolState> FilledState()
{
    auto s = std::make_unique<ToolState>();
    for (int ch = 0; ch < ChannelCount; ++ch) {
        ChannelState& c = s->channels[ch];
        c.OutputWidth = 1920 - 100 * ch;
        c.OutputHeight = 1080 + ch;
        c.GridMode = ch + 2;
        for (int col = 0; col < 17; ++col)
            for (int row = 0; row < 17; ++row)
                c.GridOffset[col][row] = {ch * 1000 + col * 17 + row,
                                          -(ch * 1000 + row * 17 + col)};
        for (int i = 0; i < 4; ++i)
            c.CornerOffset[i] = {-(ch * 10 + i), 70000 * (i + 1)};
    }
    return s;
}

std::int32_t ReadI32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t u = 0;
    for (int k = 3; k >= 0; --k)
        u = (u << 8) | b.at(at + k);
    return static_cast<std::int32_t>(u);
}

TEST(SettingFile, FreshStateIsTheHeaderAndZeros)
{
    auto s = std::make_unique<ToolState>();
    const auto file = SerializeSettingFile(*s);
    ASSERT_EQ(file.size(), 9440u);
    const std::uint8_t header[16] = {'V', 'U', 'Z', 'U', 'V', 'E', 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(file.data(), header, 16), 0);
    for (std::size_t i = 16; i < file.size(); ++i)
        ASSERT_EQ(file[i], 0) << i;
}

TEST(SettingFile, FieldsSitAtTheirOffsetsLittleEndianColumnByColumn)
{
    auto s = FilledState();
    const auto file = SerializeSettingFile(*s);
    for (int ch = 0; ch < 4; ++ch) {
        const std::size_t rec = 16 + 2356 * ch;
        EXPECT_EQ(ReadI32(file, rec + 0), 1920 - 100 * ch);
        EXPECT_EQ(ReadI32(file, rec + 4), 1080 + ch);
        EXPECT_EQ(ReadI32(file, rec + 8), ch + 2);
        // Column 3, row 5: record offset 12 + (17 * 3 + 5) * 8.
        EXPECT_EQ(ReadI32(file, rec + 12 + 56 * 8), ch * 1000 + 3 * 17 + 5);
        EXPECT_EQ(ReadI32(file, rec + 12 + 56 * 8 + 4), -(ch * 1000 + 5 * 17 + 3));
        EXPECT_EQ(ReadI32(file, rec + 2324 + 3 * 8), -(ch * 10 + 3));
        EXPECT_EQ(ReadI32(file, rec + 2324 + 3 * 8 + 4), 280000);
    }
    EXPECT_EQ(file[16 + 2356 + 0], 0x1C); // 1820 = 0x071C, low byte first
    EXPECT_EQ(file[16 + 2356 + 1], 0x07);
}

TEST(SettingFile, RoundTripOfAllFourChannelsIsByteExact)
{
    auto saved = FilledState();
    const auto file = SerializeSettingFile(*saved);

    auto loaded = std::make_unique<ToolState>();
    for (int ch = 0; ch < 4; ++ch) {
        ChannelRecord record;
        EXPECT_EQ(ReadChannelRecord(file, ch, record), SettingRecordSize);
        EXPECT_EQ(record, RecordFromChannel(saved->channels[ch]));
        StoreRecordInChannel(record, loaded->channels[ch]);
    }
    EXPECT_EQ(SerializeSettingFile(*loaded), file);
}

TEST(SettingFile, ShortFileIsReadSequentiallyOverThePreviousValues)
{
    const auto full = SerializeSettingFile(*FilledState());
    ChannelRecord before;
    before.OutputWidth = 0x11223344;
    before.OutputHeight = 77;
    before.GridMode = 5;
    before.GridOffset[0][0] = {0x55667788, 0x0A0B0C0D};
    before.GridOffset[0][1] = {9, 9};
    before.CornerOffset[2] = {3, 4};

    {
        // Header only: channel 0 keeps everything.
        const std::vector<std::uint8_t> file(full.begin(), full.begin() + 16);
        ChannelRecord r = before;
        EXPECT_EQ(ReadChannelRecord(file, 0, r), 0u);
        EXPECT_EQ(r, before);
    }
    {
        // Ends two bytes into OutputHeight: its high bytes stay, later fields stay.
        const std::vector<std::uint8_t> file(full.begin(), full.begin() + 16 + 6);
        ChannelRecord r = before;
        EXPECT_EQ(ReadChannelRecord(file, 0, r), 6u);
        EXPECT_EQ(r.OutputWidth, 1920);
        EXPECT_EQ(r.OutputHeight, (77 & ~0xFFFF) | 1080);
        EXPECT_EQ(r.GridMode, 5);
        EXPECT_EQ(r.GridOffset[0][0], before.GridOffset[0][0]);
    }
    {
        // Ends inside the dy of GridOffset[0][0]: dx whole, dy's low byte only.
        const std::vector<std::uint8_t> file(full.begin(), full.begin() + 16 + 12 + 5);
        ChannelRecord r = before;
        EXPECT_EQ(ReadChannelRecord(file, 0, r), 17u);
        EXPECT_EQ(r.GridMode, 2);
        EXPECT_EQ(r.GridOffset[0][0].dx, 0);
        EXPECT_EQ(r.GridOffset[0][0].dy, static_cast<std::int32_t>(0x0A0B0C00u | 0x00u));
        EXPECT_EQ(r.GridOffset[0][1], before.GridOffset[0][1]);
        EXPECT_EQ(r.CornerOffset, before.CornerOffset);
    }
    {
        // Channel 2 of a file that ends inside channel 1: nothing read.
        const std::vector<std::uint8_t> file(full.begin(), full.begin() + 16 + 2356 + 100);
        ChannelRecord r = before;
        EXPECT_EQ(ReadChannelRecord(file, 2, r), 0u);
        EXPECT_EQ(r, before);
        EXPECT_EQ(ReadChannelRecord(file, 7, r), 0u) << "channel outside 0..3";
    }
}

TEST(SettingFile, ReportedChannelIsResetBeforeItsOffsetsAreRead)
{
    const auto full = SerializeSettingFile(*FilledState());
    // 16-byte header only: resolution and mode stay, the grid goes back to the lattice.
    auto s = std::make_unique<ToolState>();
    s->CurrentChannel = 1;
    SetGridMode(*s, GridMode::Grid5x5);
    SetOutputResolution(*s, 1280, 720);
    s->current().GridOffset[4][4] = {10, 10};
    s->current().CornerOffset[0] = {5, 5};
    RenewGrid(*s);
    ApplyReportedChannelRecord(*s, std::span(full).first(16));
    const ChannelState& ch = s->current();
    EXPECT_EQ(ch.OutputWidth, 1280);
    EXPECT_EQ(ch.GridMode, 3);
    EXPECT_EQ(ch.GridOffset[4][4], Offset{});
    EXPECT_EQ(ch.ControlGrid[4][4], (PointF{320, 180}));
    EXPECT_EQ(ch.CornerPos[0], (PointF{0, 0}));

    // The whole record: offsets applied and the points rebuilt from the new lattice.
    ApplyReportedChannelRecord(*s, full);
    EXPECT_EQ(ch.OutputWidth, 1820);
    EXPECT_EQ(ch.OutputHeight, 1081);
    EXPECT_EQ(ch.GridMode, 3);
    EXPECT_EQ(ch.ActiveCols, 5);
    EXPECT_EQ(ch.GridOffset[2][3], (Offset{1000 + 2 * 17 + 3, -(1000 + 3 * 17 + 2)}));
    EXPECT_EQ(ch.ControlGrid[2][3].x, float(ch.LatticeX[2] + 1037));
    EXPECT_EQ(ch.CornerPos[1], (PointF{1820 - 11, 140000}));

    // An unreported channel takes the fields as they are, nothing rebuilt.
    ApplyUnreportedChannelRecord(*s, full, 3);
    EXPECT_EQ(s->channels[3].GridMode, 5);
    EXPECT_EQ(s->channels[3].ControlGrid[0][0], (PointF{0, 0}));
    EXPECT_EQ(s->channels[3].GridOffset[1][0].dx, 3017);
}

TEST(SettingFile, ValidationNamesTheFaultOfAnUnusableRecord)
{
    const struct {
        std::int32_t width, height, mode;
        const char* reason; // nullptr: valid
    } cases[] = {
        {1920, 1080, 6, nullptr},         {0, 0, 0, nullptr},
        {1984, 1232, 0, nullptr},         {1920, 1080, 7, "grid mode 7"},
        {1920, 1080, -1, "grid mode -1"}, {-1, 1080, 0, "negative"},
        {1920, -5, 0, "negative"},        {65536, 1080, 0, "larger"},
        {1920, 65536, 0, "larger"},       {2048, 1080, 0, nullptr},
        {3840, 2160, 6, nullptr},
    };
    for (const auto& c : cases) {
        ChannelRecord r;
        r.OutputWidth = c.width;
        r.OutputHeight = c.height;
        r.GridMode = c.mode;
        const auto reason = ValidateChannelRecord(r);
        if (!c.reason) {
            EXPECT_FALSE(reason) << *reason;
        } else {
            ASSERT_TRUE(reason) << c.width << "x" << c.height << " mode " << c.mode;
            EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
        }
    }
}

} // namespace
} // namespace zevir
