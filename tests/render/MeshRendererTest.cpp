#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/ToolState.h"
#include "render/MeshRenderer.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"
#include "warp/GridModes.h"

using namespace zevir;

namespace {

constexpr QRgb Black = 0xFF000000u;

// Every pixel holds its own position (plus one, so none is black).
QImage CoordinatePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | (unsigned(x + 1) << 12) | unsigned(y + 1));
    return image;
}

QPoint SourceOf(QRgb pixel)
{
    return {int((pixel >> 12) & 0xFFF) - 1, int(pixel & 0xFFF) - 1};
}

QImage NoisePicture(int w, int h)
{
    QRandomGenerator random(7);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
    return image;
}

std::unique_ptr<ToolState> Channel(int mode, int w, int h)
{
    auto state = std::make_unique<ToolState>();
    SetGridMode(*state, GridModeFrom(mode));
    SetOutputResolution(*state, w, h);
    return state;
}

void Fill(MeshTable& table, std::uint16_t word)
{
    table.words.fill(word);
}

} // namespace

TEST(MeshRenderer, IdentityTablesRenderTheInputUnchanged)
{
    auto state = Channel(0, 1920, 1080);
    const QImage input = NoisePicture(1920, 1080);
    EXPECT_EQ(RenderWarpedPicture(state->MeshX, state->MeshY, input), input);
}

TEST(MeshRenderer, OutputBeyondTheTablesIsBlack)
{
    // Column 124 and row 77 are the last nodes: pixels from x 1984 and y 1232 on have none.
    auto state = Channel(0, 1920, 1080);
    InitIdentityTables(*state);
    const QImage input = NoisePicture(2000, 1240);
    const QImage out = RenderWarpedPicture(state->MeshX, state->MeshY, input);
    ASSERT_EQ(out.size(), input.size());
    for (const QPoint p : {QPoint(1983, 0), QPoint(0, 1231), QPoint(1983, 1231), QPoint(999, 600)})
        EXPECT_EQ(out.pixel(p), input.pixel(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(1984, 0), QPoint(1999, 500), QPoint(0, 1232), QPoint(1000, 1239)})
        EXPECT_EQ(out.pixel(p), Black) << p.x() << "," << p.y();
}

TEST(MeshRenderer, EntriesOutsideThePictureRenderBlack)
{
    // Tables filled with one word show that input position everywhere; the
    // pixel is floor(word / 16 + 0.5). Words from 0xC000 up are negative.
    const int w = 320, h = 200;
    const QImage input = NoisePicture(w, h);
    struct Case {
        std::uint16_t x, y;
        int sourceX, sourceY; // -1: black
    } const cases[] = {
        {0x0000, 0x0000, 0, 0},
        {0xFFF8, 0x0000, 0, 0},   // -0.5 px rounds up onto column 0
        {0xFFF7, 0x0000, -1, -1}, // -9/16 px rounds to -1
        {0x0000, 0xFFF7, -1, -1},
        {(w - 1) * 16 + 7, 5 * 16, w - 1, 5}, // still the last column
        {(w - 1) * 16 + 8, 5 * 16, -1, -1},   // rounds onto x = w
        {5 * 16, (h - 1) * 16 + 8, -1, -1},
        {0xC001, 0x0100, -1, -1}, // -1024, left of the picture
        {0xBFC0, 0x0100, -1, -1}, // 3068, right of it
        {0x0100, 0xBFF0, -1, -1}, // 3071, below it
        {0x0100, 0xC001, -1, -1}, // -1024, above it
    };
    MeshTable x, y;
    for (const Case& c : cases) {
        Fill(x, c.x);
        Fill(y, c.y);
        const QImage out = RenderWarpedPicture(x, y, input);
        const QRgb expected = c.sourceX < 0 ? Black : input.pixel(c.sourceX, c.sourceY);
        for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(77, 123)})
            EXPECT_EQ(out.pixel(p), expected) << std::hex << "words " << c.x << ", " << c.y;
        EXPECT_EQ(RenderWarpedPicturePerPixel(x, y, input), out) << std::hex << c.x << ", " << c.y;
    }
}

TEST(MeshRenderer, KeystoneTakesTheLatticeCornersToCornerPos)
{
    const int w = 1920, h = 1080;
    auto state = Channel(0, w, h);
    ChannelState& ch = state->current();
    ch.CornerOffset = {{{140, 60}, {-90, 110}, {70, -50}, {-160, -80}}};
    RenewGrid(*state);
    CalcWarpTable(*state);
    const QImage out = RenderWarpedPicture(state->MeshX, state->MeshY, CoordinatePicture(w, h));

    for (int k = 0; k < CornerCount; ++k) {
        const bool right = k & 1, bottom = k & 2;
        const PointF pos = ch.CornerPos[static_cast<std::size_t>(k)];
        // The output pixel at the corner, one step inside for the right and lower edges.
        const QPoint at(int(pos.x) - (right ? 1 : 0), int(pos.y) - (bottom ? 1 : 0));
        const QPoint source = SourceOf(out.pixel(at));
        const QPoint corner(right ? w - 1 : 0, bottom ? h - 1 : 0);
        EXPECT_LE(std::abs(source.x() - corner.x()), 2) << "corner " << k;
        EXPECT_LE(std::abs(source.y() - corner.y()), 2) << "corner " << k;
        // A few pixels further out lies nothing of the picture.
        const QPoint outside = at + QPoint(right ? 4 : -4, bottom ? 4 : -4);
        EXPECT_EQ(out.pixel(outside), Black) << "corner " << k;
    }
    // The picture's centre stays inside the keystone quadrilateral.
    EXPECT_NE(out.pixel(w / 2, h / 2), Black);
}

TEST(MeshRenderer, FastPathMatchesThePerPixelDefinition)
{
    // A warped 5x5 grid with a keystone, pushed far enough that parts of the
    // output fall outside the picture.
    auto state = Channel(3, 1280, 720);
    ChannelState& ch = state->current();
    for (int c = 0; c < GridSize; c += 4)
        for (int r = 0; r < GridSize; r += 4)
            ch.GridOffset[c][r] = {(c - 8) * (r - 8) / 2, (r - 8) * 3 - (c % 8) * 2};
    ch.GridOffset[0][0] = {120, 90};
    ch.CornerOffset[1] = {60, 30};
    ch.CornerOffset[2] = {-40, 20};
    RenewGrid(*state);
    CalcWarpTable(*state);
    const QImage input = NoisePicture(1280, 720);
    const QImage fast = RenderWarpedPicture(state->MeshX, state->MeshY, input);
    EXPECT_EQ(fast, RenderWarpedPicturePerPixel(state->MeshX, state->MeshY, input));
    EXPECT_EQ(fast.pixel(0, 0), Black); // the top-left point moved inwards
}
