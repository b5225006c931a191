// How footprints become columns and rows, on projectors whose screen
// positions are written down rather than decoded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "align/ChannelLayout.h"
#include "align/ProjectorModel.h"

namespace zevir::align {
namespace {

const QSize Output(640, 360);

// A projector that throws its output straight onto the rectangle at (x, y)
// of size w x h (screen units, 0..1 across and down the screen).
ProjectorModel Straight(double x, double y, double w, double h)
{
    std::vector<cv::Point2d> out, screen;
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i) {
            const cv::Point2d p(i * (Output.width() - 1) / 10.0, j * (Output.height() - 1) / 10.0);
            out.push_back(p);
            screen.emplace_back(x + p.x / Output.width() * w, y + p.y / Output.height() * h);
        }
    return *ProjectorModel::Fit(out, screen, Output);
}

struct Footprints {
    const char* name;
    // x, y, w, h of each channel's footprint.
    std::array<std::array<double, 4>, 4> rect;
    int columns, rows;
    std::array<std::array<int, 2>, 4> cell; // column, row of each channel
};

class LayoutOf : public ::testing::TestWithParam<Footprints> {};

TEST_P(LayoutOf, PlacesEachChannelInItsColumnAndRow)
{
    const Footprints& f = GetParam();
    std::array<std::optional<ProjectorModel>, 4> models;
    std::array<const ProjectorModel*, 4> ptrs{};
    for (std::size_t c = 0; c < 4; ++c) {
        const auto& r = f.rect[c];
        models[c] = Straight(r[0], r[1], r[2], r[3]);
        ptrs[c] = &*models[c];
    }
    const Layout layout = PlanLayout(ptrs);
    ASSERT_TRUE(layout.error.empty()) << layout.error;
    EXPECT_EQ(layout.columns, f.columns);
    EXPECT_EQ(layout.rows, f.rows);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(layout.channels[c].column, f.cell[c][0]) << "CH " << c + 1;
        EXPECT_EQ(layout.channels[c].row, f.cell[c][1]) << "CH " << c + 1;
    }
}

// A row of four across a wide screen: a footprint spans about a third of the
// screen across and more than its whole height down, so projectors pitched a
// little apart have centres a sixth of the screen's height apart and still
// form one row. The 2x2 block likewise, with its columns a little apart.
INSTANTIATE_TEST_SUITE_P(
    Footprints, LayoutOf,
    ::testing::Values(
        Footprints{"RowPitchedApart",
                   {{{-0.04, -0.24, 0.32, 1.32},
                     {0.21, -0.06, 0.32, 1.32},
                     {0.47, -0.22, 0.32, 1.32},
                     {0.72, -0.08, 0.32, 1.32}}},
                   4,
                   1,
                   {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
        Footprints{"Block",
                   {{{-0.08, -0.08, 0.64, 0.64},
                     {0.43, -0.06, 0.64, 0.64},
                     {-0.05, 0.43, 0.64, 0.64},
                     {0.44, 0.45, 0.64, 0.64}}},
                   2,
                   2,
                   {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutOf, TwoProjectorsOnOneSpotFormNoGrid)
{
    const ProjectorModel a = Straight(-0.04, -0.2, 0.32, 1.32);
    const ProjectorModel b = Straight(0.21, -0.2, 0.32, 1.32);
    const ProjectorModel same = Straight(0.22, -0.18, 0.32, 1.32);
    const ProjectorModel d = Straight(0.72, -0.2, 0.32, 1.32);
    const Layout layout = PlanLayout({&a, &b, &same, &d});
    EXPECT_EQ(layout.error,
              "the projectors do not form a row, a column or a full grid on the screen");
}

} // namespace
} // namespace zevir::align
