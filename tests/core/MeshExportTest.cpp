#include <gtest/gtest.h>

#include <memory>

#include "model/ToolState.h"
#include "persistence/MeshExport.h"
#include "persistence/SettingFile.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace zevir {
namespace {

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t word)
{
    return static_cast<std::uint16_t>(bytes.at(2 * word) | bytes.at(2 * word + 1) << 8);
}

// A file whose channel 2 holds a warped 5x5 grid and whose other channels
// are left as a fresh tool saves them (all zero).
std::vector<std::uint8_t> FileWithChannel2()
{
    auto s = std::make_unique<ToolState>();
    s->CurrentChannel = 2;
    SetGridMode(*s, GridMode::Grid5x5);
    SetOutputResolution(*s, 1920, 1080);
    s->current().GridOffset[8][8] = {40, -25};
    s->current().GridOffset[4][12] = {-12, 18};
    s->current().CornerOffset[3] = {-60, -30};
    return SerializeSettingFile(*s);
}

TEST(MeshExport, ComputesWhatLoadSettingComputesForTheChannel)
{
    const auto file = FileWithChannel2();
    const MeshExportResult result = ComputeMeshForChannel(file, 2);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.bytes.size(), 39000u);
    EXPECT_EQ(result.recordBytes, SettingRecordSize);

    // The same steps by hand on a tool that has the channel reported.
    auto s = std::make_unique<ToolState>();
    s->CurrentChannel = 2;
    SetGridMode(*s, GridMode::Grid5x5);
    SetOutputResolution(*s, 1920, 1080);
    s->current().GridOffset[8][8] = {40, -25};
    s->current().GridOffset[4][12] = {-12, 18};
    s->current().CornerOffset[3] = {-60, -30};
    RenewGrid(*s);
    CalcWarpTable(*s);
    for (int i = 0; i < MeshTable::Cols; ++i) {
        for (int j = 0; j < MeshTable::Rows; ++j) {
            const std::size_t w = static_cast<std::size_t>(i) * 78 + j;
            ASSERT_EQ(WordAt(result.bytes, w), s->MeshX.at(i, j)) << i << "," << j;
            ASSERT_EQ(WordAt(result.bytes, MeshTable::Words + w), s->MeshY.at(i, j))
                << i << "," << j;
        }
    }
    // Beyond the sampled area the tables hold the identity of the reset.
    EXPECT_EQ(WordAt(result.bytes, 124 * 78 + 77), 124 * 256);
    EXPECT_EQ(WordAt(result.bytes, MeshTable::Words + 124 * 78 + 77), 77 * 256);
}

TEST(MeshExport, AnOutputWiderThanTheTablesIsSampledAsTheLivePathSamplesIt)
{
    // A box that reports 2048x1080 for channel 2, warped there and saved.
    auto live = std::make_unique<ToolState>();
    live->CurrentChannel = 2;
    SetGridMode(*live, GridMode::Grid9x9);
    SetOutputResolution(*live, 2048, 1080);
    live->current().GridOffset[8][4] = {30, -12};
    RenewGrid(*live);
    CalcWarpTable(*live);
    const auto file = SerializeSettingFile(*live);

    const MeshExportResult result = ComputeMeshForChannel(file, 2);
    ASSERT_TRUE(result.ok()) << result.error;
    for (int i = 0; i < MeshTable::Cols; ++i)
        for (int j = 0; j < MeshTable::Rows; ++j) {
            const std::size_t w = static_cast<std::size_t>(i) * 78 + j;
            ASSERT_EQ(WordAt(result.bytes, w), live->MeshX.at(i, j)) << i << "," << j;
            ASSERT_EQ(WordAt(result.bytes, MeshTable::Words + w), live->MeshY.at(i, j));
        }
}

TEST(MeshExport, RefusesUnusableRecordsWithTheirCause)
{
    const auto good = FileWithChannel2();
    auto withField = [&](std::size_t offset, std::int32_t value) {
        auto f = good;
        for (int k = 0; k < 4; ++k)
            f[16 + 2 * 2356 + offset + k] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * k));
        return f;
    };
    // Control point (0, 4) onto point (0, 0): two equal knots in grid column 0.
    const auto equalKnots = withField(12 + 4 * 8 + 4, -270);

    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
        int channel;
        const char* cause;
    } cases[] = {
        {"unsaved channel", good, 0, "no output resolution (0x0)"},
        {"mode 7", withField(8, 7), 2, "grid mode 7"},
        {"mode -1", withField(8, -1), 2, "grid mode -1"},
        {"zero height", withField(4, 0), 2, "no output resolution"},
        {"negative width", withField(0, -1920), 2, "negative"},
        {"wider than a box reports", withField(0, 65536), 2, "larger"},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 16), 2,
         "no output resolution"},
        {"equal knots", equalKnots, 2, "arithmetic fault: division by zero"},
        {"channel 4", good, 4, "outside 0..3"},
    };
    for (const auto& c : cases) {
        const MeshExportResult r = ComputeMeshForChannel(c.file, c.channel);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.bytes.empty()) << c.what;
        EXPECT_NE(r.error.find(c.cause), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(MeshExport, FileEndingInsideTheOffsetsIsReadAsFarAsItGoes)
{
    const auto good = FileWithChannel2();
    // Cut inside GridOffset[8][8]: that point and every later one stay on the lattice.
    const std::size_t cut = 16 + 2 * 2356 + 12 + (17 * 8 + 8) * 8 + 3;
    const std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + cut);
    const MeshExportResult r = ComputeMeshForChannel(shortFile, 2);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.recordBytes, 12 + (17 * 8 + 8) * 8 + 3);

    auto s = std::make_unique<ToolState>();
    s->CurrentChannel = 2;
    SetGridMode(*s, GridMode::Grid5x5);
    SetOutputResolution(*s, 1920, 1080);
    s->current().GridOffset[4][12] = {-12, 18};
    s->current().GridOffset[8][8] = {40, 0}; // dx's three low bytes were there (40 fits in one)
    RenewGrid(*s);
    CalcWarpTable(*s);
    EXPECT_EQ(r.bytes, MeshTablesToBytes(s->MeshX, s->MeshY));
}

} // namespace
} // namespace zevir
