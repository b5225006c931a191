// The steps of a long MPCDI import or export, as the window counts them and
// stops them: each is told in order, a stop ends the work there with nothing
// usable, and an import put over another project keeps what that project
// holds beyond the channels' warps and blend zones.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "MpcdiFixtures.h"
#include "model/ChannelDefaults.h"
#include "persistence/MpcdiExport.h"
#include "persistence/MpcdiImport.h"
#include "persistence/ProjectFile.h"

using namespace zevir;
using namespace zevir::testing;

namespace {

using Steps = std::vector<std::pair<int, int>>;

// Three small regions A, B, C (64 x 32), their pictures moved 0, 1, 2 pixels.
std::vector<std::uint8_t> ThreeRegions()
{
    return Zip({{"mpcdi.xml", Text(MpcdiXml({"A", "B", "C"}, 64, 32))},
                {"A.pfm", ShiftedPfm(64, 32, 0)},
                {"B.pfm", ShiftedPfm(64, 32, 1)},
                {"C.pfm", ShiftedPfm(64, 32, 2)}});
}

Project Defaults()
{
    ToolState s;
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(s, ch);
    return ProjectFromState(s);
}

std::int32_t& ValueOf(ProjectChannel& ch, const char* name)
{
    for (std::size_t i = 0; i < ProjectValueFields.size(); ++i)
        if (std::strcmp(ProjectValueFields[i].name, name) == 0)
            return ch.values[i];
    throw std::invalid_argument(name);
}

// Records every step and stops at the one numbered `stopAt` (1-based; 0 never).
struct Recorder {
    int stopAt = 0;
    Steps seen;
    bool operator()(int done, int total)
    {
        seen.emplace_back(done, total);
        return stopAt == 0 || static_cast<int>(seen.size()) < stopAt;
    }
};

} // namespace

TEST(MpcdiSteps, ReadingTellsTheDocumentThenEachRegionAndStopsWhereTold)
{
    const auto archive = ThreeRegions();
    struct Case {
        int stopAt;
        Steps seen;
        bool read;
    };
    const Case cases[] = {
        {0, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, true},
        {1, {{0, 3}}, false},
        {3, {{0, 3}, {1, 3}, {2, 3}}, false},
        // Stopped after the last region: the content is whole but not given.
        {4, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, false},
    };
    for (const Case& c : cases) {
        Recorder steps{c.stopAt, {}};
        std::string error;
        const auto content =
            ReadMpcdi(archive, {}, error, [&](int d, int t) { return steps(d, t); });
        EXPECT_EQ(steps.seen, c.seen) << "stop at " << c.stopAt;
        EXPECT_EQ(content.has_value(), c.read) << "stop at " << c.stopAt;
        if (!c.read) {
            EXPECT_EQ(error, "stopped");
        }
    }
}

TEST(MpcdiSteps, FittingTellsEachChannelAndAStopLeavesTheRestOut)
{
    std::string error;
    const auto content = ReadMpcdi(ThreeRegions(), {}, error);
    ASSERT_TRUE(content) << error;

    Recorder all{0, {}};
    const MpcdiImport whole =
        FitMpcdi(*content, {}, Defaults(), [&](int d, int t) { return all(d, t); });
    EXPECT_EQ(all.seen, (Steps{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_FALSE(whole.stopped);
    EXPECT_EQ(whole.fits.size(), 3u);

    Recorder one{1, {}};
    const MpcdiImport part =
        FitMpcdi(*content, {}, Defaults(), [&](int d, int t) { return one(d, t); });
    EXPECT_EQ(one.seen, (Steps{{1, 3}}));
    EXPECT_TRUE(part.stopped);
    EXPECT_EQ(part.fits.size(), 1u);
    EXPECT_EQ(part.imported, (std::array<bool, ChannelCount>{true, false, false, false}));
}

TEST(MpcdiSteps, ExportTellsEachChosenChannelAndAStopGivesNothing)
{
    Project project = Defaults();
    for (int ch : {0, 2})
        project.channels[static_cast<std::size_t>(ch)].warp = {
            1280, 720, static_cast<std::int32_t>(GridMode::Grid17x17), {}, {}};
    const std::array<bool, ChannelCount> chosen{true, true, true, false};

    Recorder all{0, {}};
    std::string error;
    // CH 2 has no resolution and is left out: two channels to write.
    EXPECT_TRUE(ExportMpcdi(project, chosen, error, [&](int d, int t) { return all(d, t); }))
        << error;
    EXPECT_EQ(all.seen, (Steps{{0, 2}, {1, 2}, {2, 2}}));

    Recorder first{2, {}};
    EXPECT_FALSE(ExportMpcdi(project, chosen, error, [&](int d, int t) { return first(d, t); }));
    EXPECT_EQ(first.seen, (Steps{{0, 2}, {1, 2}}));
    EXPECT_EQ(error, "stopped");
}

TEST(MpcdiSteps, AnImportPutOverAnotherProjectKeepsWhatTheFileDoesNotBring)
{
    std::string error;
    const auto content = ReadMpcdi(ThreeRegions(), {}, error);
    ASSERT_TRUE(content) << error;
    const MpcdiImport import = FitMpcdi(*content, {}, Defaults());

    // Meanwhile the operator raised CH 1's gamma gain and CH 4's right blend
    // zone, and moved CH 4's grid, which the file does not bring.
    Project now = Defaults();
    ValueOf(now.channels[0], "GammaGain") = 61;
    ValueOf(now.channels[3], "EdgeRight") = 300;
    now.channels[3].warp.GridOffset[3][3] = {5, -4};

    const Project applied = RebaseMpcdi(import, now);
    for (std::size_t ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(applied.channels[ch].warp.OutputWidth, 64);
        EXPECT_EQ(applied.channels[ch].warp.OutputHeight, 32);
        // The middle point of 17x17 sits left of its lattice point by the shift.
        EXPECT_EQ(applied.channels[ch].warp.GridOffset[8][8].dx, -static_cast<int>(ch));
    }
    Project appliedCopy = applied;
    EXPECT_EQ(ValueOf(appliedCopy.channels[0], "GammaGain"), 61);
    EXPECT_EQ(ValueOf(appliedCopy.channels[3], "EdgeRight"), 300);
    EXPECT_EQ(applied.channels[3].warp.GridOffset[3][3].dx, 5);
    EXPECT_EQ(applied.channels[3].warp.GridOffset[3][3].dy, -4);
}
