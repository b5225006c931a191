#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/ToolState.h"
#include "persistence/MeshExport.h"
#include "persistence/MeshFormat.h"
#include "persistence/SettingFile.h"

using namespace zevir;

namespace {

// Channel 0 of a setting file: a 32 x 16 output, 2x2 grid, no offsets, so the
// mesh shows the picture as it is over 3 x 2 mesh points.
MeshExportResult PlainMesh()
{
    ToolState s;
    s.channels[0].OutputWidth = 32;
    s.channels[0].OutputHeight = 16;
    return ComputeMeshForChannel(SerializeSettingFile(s), 0);
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

} // namespace

TEST(MeshFormat, CsvListsEveryPointOfTheOutputRowByRowInPixels)
{
    const MeshExportResult mesh = PlainMesh();
    ASSERT_TRUE(mesh.ok()) << mesh.error;
    EXPECT_EQ(MeshCsv(mesh), "column,row,x,y\n"
                             "0,0,0,0\n"
                             "1,0,16,0\n"
                             "2,0,32,0\n"
                             "0,1,0,16\n"
                             "1,1,16,16\n"
                             "2,1,32,16\n");
}

TEST(MeshFormat, CsvKeepsSixteenthsOfAPixel)
{
    MeshExportResult mesh = PlainMesh();
    mesh.meshX.at(1, 0) = 16 * 16 + 1; // 16 + 1/16 pixel
    mesh.meshY.at(1, 0) = 3 * 16 + 8;  // 3.5 pixels
    EXPECT_NE(MeshCsv(mesh).find("\n1,0,16.0625,3.5\n"), std::string::npos) << MeshCsv(mesh);
}

TEST(MeshFormat, WordsFromC000UpAreLeftOfOrAboveThePicture)
{
    MeshExportResult mesh = PlainMesh();
    mesh.meshX.at(2, 0) = 0xFFF0; // -16 sixteenths: -1 pixel
    mesh.meshY.at(2, 0) = 0xC001; // -16383 sixteenths: the far edge above
    mesh.meshX.at(0, 1) = 0xBFF0; // 49136 sixteenths: 3071 pixels, still positive
    const std::string csv = MeshCsv(mesh);
    EXPECT_NE(csv.find("\n2,0,-1,-1023.9375\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n0,1,3071,16\n"), std::string::npos) << csv;
    // In the PFM, x of point (2, 0) is -1 / 32: a negative float.
    const std::vector<std::uint8_t> pfm = MeshPfm(mesh);
    const std::size_t header = std::string("PF\n3 2\n-1.0\n").size();
    const std::size_t at = header + (3 + 2) * 12; // top row comes second
    float x = 0;
    std::memcpy(&x, pfm.data() + at, sizeof x);
    EXPECT_FLOAT_EQ(x, -1.0f / 32.0f);
}

TEST(MeshFormat, PfmHoldsNormalisedPositionsBottomRowFirst)
{
    const MeshExportResult mesh = PlainMesh();
    ASSERT_TRUE(mesh.ok()) << mesh.error;
    const std::vector<std::uint8_t> pfm = MeshPfm(mesh);
    const std::string header = "PF\n3 2\n-1.0\n";
    ASSERT_EQ(pfm.size(), header.size() + 3 * 2 * 3 * 4);
    EXPECT_EQ(std::string(pfm.begin(), pfm.begin() + static_cast<long>(header.size())), header);
    // 0.0f, 0.5f and 1.0f as little-endian floats.
    const std::vector<std::uint8_t> pixels = Bytes({
        // bottom row (mesh row 1): y = 16 / 16 = 1
        0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0,       // x 0
        0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0,    // x 0.5
        0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, // x 1
        // top row (mesh row 0): y = 0
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       // x 0
        0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,    // x 0.5
        0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, // x 1
    });
    EXPECT_EQ(std::vector<std::uint8_t>(pfm.begin() + static_cast<long>(header.size()), pfm.end()),
              pixels);
}
