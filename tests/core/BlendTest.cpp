// Blend zones, blend gamma and offsets, and colour: the exact lines the box
// receives, the reset orders with their gaps, and the link-down rule.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "SentFrames.h"
#include "ToolFixture.h"
#include "blend/BlendGamma.h"
#include "blend/BlendZones.h"
#include "blend/ColourAdjust.h"

using namespace zevir;
using namespace zevir::test;

namespace {

// Switches the C library's number format to one with a decimal comma for
// its lifetime, compiling the locale into a temporary folder when the system
// has none.
class CommaLocale {
  public:
    CommaLocale()
    {
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        if (Try())
            return;
        if (!dir_.isValid())
            return;
        const std::string path = dir_.path().toStdString();
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + path + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            return;
        ::setenv("LOCPATH", path.c_str(), 1);
        Try();
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        ::unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

  private:
    bool Try()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
                active_ = true;
                return true;
            }
        }
        std::setlocale(LC_NUMERIC, saved_.c_str());
        return false;
    }

    std::string saved_;
    QTemporaryDir dir_;
    bool active_ = false;
};

class BlendTest : public ToolFixture {
  protected:
    BlendZones& zones() { return tool->blendZones(); }
    BlendGamma& gamma() { return tool->blendGamma(); }
    ColourAdjust& colours() { return tool->colourAdjust(); }

    void Connected(int channel = 0)
    {
        ConnectAndSettle();
        state().CurrentChannel = channel;
        box->ClearReceived();
    }

    // Replaces the blocking pause by a record of the pauses asked for.
    std::vector<int>& RecordPauses()
    {
        ctx().pause = [this](int ms) { pauses.push_back(ms); };
        return pauses;
    }

    std::vector<int> pauses;
};

struct LineCase {
    const char* name;
    std::function<void(Tool&)> send;
    std::string line;
};

TEST_F(BlendTest, EachSenderWritesItsLineForTheCurrentChannelAndWaitsForTheBox)
{
    using G = BlendGamma::Gamma;
    const std::vector<LineCase> cases{
        {"edge 50", [](Tool& t) { t.blendZones().SetEdgeBlend(Side::Left, 50); },
         "S00LEB+050"},
        {"edge off", [](Tool& t) { t.blendZones().SetEdgeBlend(Side::Bottom, 0); },
         "S00BEB+000"},
        {"edge 800", [](Tool& t) { t.blendZones().SetEdgeBlend(Side::Left, 800); },
         "S00LEB+800"},
        {"shift", [](Tool& t) { t.blendZones().SetEdgeBlendShift(Side::Right, 120); },
         "S00EFR+120"},
        {"corner TL", [](Tool& t) { t.blendZones().SetBiasEdge(Corner::TopLeft, -25); },
         "S00OTL-025"},
        {"corner BR", [](Tool& t) { t.blendZones().SetBiasEdge(Corner::BottomRight, -300); },
         "S00OBR-300"},
        {"gamma 2.2", [](Tool& t) { t.blendGamma().SetEdgeBlendGamma(G::Transition, 22); },
         "S00EBG+2.2"},
        {"gamma 0.9", [](Tool& t) { t.blendGamma().SetEdgeBlendGamma(G::Transition, 9); },
         "S00EBG+0.9"},
        {"gamma 3.0", [](Tool& t) { t.blendGamma().SetEdgeBlendGamma(G::Transition, 30); },
         "S00EBG+3.0"},
        {"gamma 2.0", [](Tool& t) { t.blendGamma().SetEdgeBlendGamma(G::Transition, 20); },
         "S00EBG+2.0"},
        {"gamma gain 100", [](Tool& t) { t.blendGamma().SetEdgeBlendGamma(G::Gain, 100); },
         "S00EBA+100"},
        {"gamma gain 0", [](Tool& t) { t.blendGamma().SetEdgeBlendGamma(G::Gain, 0); },
         "S00EBA+000"},
        {"bias 2.5", [](Tool& t) { t.blendGamma().SetEdgeBlendBias(25); }, "S00EBL+2.5"},
        {"trans offset",
         [](Tool& t) { t.blendGamma().SetEdgeBlendOffset(BlendArea::Transition, Colour::Red, 12); },
         "S00ETR+012"},
        {"non-trans offset",
         [](Tool& t) {
             t.blendGamma().SetEdgeBlendOffset(BlendArea::NonTransition, Colour::Blue, 0);
         },
         "S00ENB+000"},
        {"colour gain 0", [](Tool& t) { t.colourAdjust().SetColorGain(Colour::Green, 0); },
         "S00EGG+000"},
        {"colour gain 100", [](Tool& t) { t.colourAdjust().SetColorGain(Colour::Green, 100); },
         "S00EGG+100"},
        {"colour offset", [](Tool& t) { t.colourAdjust().SetColorBias(Colour::Blue, 47); },
         "S00EOB+047"},
    };
    Connected(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->ClearReceived();
        state().LinkFlags = link_flag::Connected;
        c.send(*tool);
        EXPECT_TRUE(state().waiting());
        const auto frames = box->Received();
        ASSERT_EQ(frames.size(), 1u);
        const ReceivedReport& f = frames[0];
        EXPECT_EQ(f.code(), proto::cmd::TextCommand);
        EXPECT_EQ(f.bytes[proto::ChannelOffset], 2);
        EXPECT_EQ(LineOf(f), c.line);
        EXPECT_EQ(f.bytes[43], '\r');
        EXPECT_EQ(f.bytes[44], '\n');
        ASSERT_TRUE(box->LastText(2, c.line.substr(3, 3)).has_value());
    }
    // The acknowledgements clear the waiting bit again.
    EXPECT_TRUE(PumpUntil([&] { return !state().waiting(); }));
}

TEST_F(BlendTest, TenthsLinesCarryThePointWhateverTheLocaleAndKeepTheirTail)
{
    CommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no comma locale: needs the locales package and localedef";
    char printed[8];
    std::snprintf(printed, sizeof printed, "%.1f", 2.2);
    ASSERT_STREQ(printed, "2,2") << "the C library's numbers must use the comma here";

    Connected();
    gamma().SetEdgeBlendBias(9);
    gamma().SetEdgeBlendGamma(BlendGamma::Gamma::Transition, 22);
    const auto frames = box->Received();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(LineOf(frames[0]), "S00EBL+0.9");
    // The value went out with six decimals; the line end cut it after one.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frames[0].bytes.data()) + 45, 3), "000");
    EXPECT_EQ(LineOf(frames[1]), "S00EBG+2.2");
    EXPECT_EQ(BlendGamma::TenthsText(30), "3.0");
    EXPECT_EQ(BlendGamma::TenthsText(22), "2.2");
}

TEST_F(BlendTest, EdgePositionsBelowFiftyMeanNoBlending)
{
    const std::vector<std::pair<int, int>> cases{{49, 0}, {0, 0}, {50, 50}, {799, 799}, {800, 800}};
    for (const auto& [position, width] : cases) {
        EXPECT_EQ(zones().StoreEdge(Side::Top, position), width) << position;
        EXPECT_EQ(state().current().EdgeTop, width);
    }
}

TEST_F(BlendTest, LinkDownStoresButSendsNothing)
{
    using G = BlendGamma::Gamma;
    RecordPauses();
    EXPECT_EQ(zones().StoreCorner(Corner::BottomLeft, -120), -120);
    zones().SetEdgeBlend(Side::Left, 50);
    zones().SetEdgeBlendShift(Side::Left, 5);
    zones().SetBiasEdge(Corner::BottomLeft, -120);
    zones().SetMarkerFlag(false);
    gamma().StoreGammaTrans(30);
    gamma().SetEdgeBlendGamma(G::Transition, 30);
    gamma().SetEdgeBlendGamma(G::Gain, 10);
    gamma().SetEdgeBlendBias(10);
    gamma().SetEdgeBlendOffset(BlendArea::Transition, Colour::Green, 3);
    colours().SetColorGain(Colour::Red, 1);
    colours().SetColorBias(Colour::Red, 1);
    EXPECT_EQ(box->ReceivedCount(), 0u);
    EXPECT_EQ(state().LinkFlags, 0);
    // The pause after a gamma line belongs to the line and goes with it.
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(state().current().CornerBL, -120);
    EXPECT_EQ(state().current().GammaTrans, 30);
    EXPECT_EQ(state().current().Marker, 0);
}

struct ResetCase {
    const char* name;
    std::function<void(Tool&)> reset;
    std::vector<std::string> lines;
    // Smallest gap before each line after the first.
    std::vector<int> gapsMs;
    // Pauses asked for when the link is down.
    std::vector<int> pausesDown;
    std::function<bool(const ChannelState&)> reset_done;
};

std::vector<ResetCase> ResetCases()
{
    return {
        {"edges",
         [](Tool& t) { t.blendZones().ResetEdges(); },
         {"S00LEB+000", "S00REB+000", "S00TEB+000", "S00BEB+000"},
         {100, 100, 100},
         {100, 100, 100},
         [](const ChannelState& c) {
             return c.EdgeLeft == 0 && c.EdgeRight == 0 && c.EdgeTop == 0 && c.EdgeBottom == 0;
         }},
        {"shifts",
         [](Tool& t) { t.blendZones().ResetShifts(); },
         {"S00EFL+000", "S00EFR+000", "S00EFT+000", "S00EFB+000"},
         {100, 100, 100},
         {100, 100, 100},
         [](const ChannelState& c) {
             return c.EdgeLeftShift == 0 && c.EdgeRightShift == 0 && c.EdgeTopShift == 0 &&
                    c.EdgeBottomShift == 0;
         }},
        {"corners",
         [](Tool& t) { t.blendZones().ResetCorners(); },
         {"S00OTL+000", "S00OTR+000", "S00OBL+000", "S00OBR+000"},
         {100, 100, 100},
         {100, 100, 100},
         [](const ChannelState& c) {
             return c.CornerTL == 0 && c.CornerTR == 0 && c.CornerBL == 0 && c.CornerBR == 0;
         }},
        {"gamma",
         [](Tool& t) { t.blendGamma().ResetGamma(); },
         {"S00EBG+2.2", "S00EBA+050", "S00EBL+2.2"},
         {600, 600},
         {500, 500},
         [](const ChannelState& c) {
             return c.GammaTrans == 22 && c.GammaGain == 50 && c.Bias == 22;
         }},
        {"non-transition",
         [](Tool& t) { t.blendGamma().ResetNonTransOffsets(); },
         {"S00ENR+000", "S00ENG+000", "S00ENB+000"},
         {100, 100},
         {100, 100},
         [](const ChannelState& c) {
             return c.NonTransOffsetR == 0 && c.NonTransOffsetG == 0 && c.NonTransOffsetB == 0 &&
                    c.TransOffsetR == 7;
         }},
        {"transition",
         [](Tool& t) { t.blendGamma().ResetTransOffsets(); },
         {"S00ETR+000", "S00ETG+000", "S00ETB+000"},
         {0, 100},
         {100},
         [](const ChannelState& c) {
             return c.TransOffsetR == 0 && c.TransOffsetG == 0 && c.TransOffsetB == 0 &&
                    c.NonTransOffsetR == 7;
         }},
        {"colour gain",
         [](Tool& t) { t.colourAdjust().ResetGains(); },
         {"S00EGR+050", "S00EGG+050", "S00EGB+050"},
         {100, 100},
         {100, 100},
         [](const ChannelState& c) {
             return c.ColorGainR == 50 && c.ColorGainG == 50 && c.ColorGainB == 50;
         }},
        {"colour offset",
         [](Tool& t) { t.colourAdjust().ResetOffsets(); },
         {"S00EOR+050", "S00EOG+050", "S00EOB+050"},
         {100, 100},
         {100, 100},
         [](const ChannelState& c) {
             return c.ColorOffsetR == 50 && c.ColorOffsetG == 50 && c.ColorOffsetB == 50;
         }},
    };
}

// Every field of the groups set away from its default.
void Scramble(ChannelState& c)
{
    c.EdgeLeft = c.EdgeRight = c.EdgeTop = c.EdgeBottom = 300;
    c.EdgeLeftShift = c.EdgeRightShift = c.EdgeTopShift = c.EdgeBottomShift = 9;
    c.CornerTL = c.CornerTR = c.CornerBL = c.CornerBR = -9;
    c.GammaTrans = c.Bias = 11;
    c.GammaGain = 1;
    c.TransOffsetR = c.TransOffsetG = c.TransOffsetB = 7;
    c.NonTransOffsetR = c.NonTransOffsetG = c.NonTransOffsetB = 7;
    c.ColorGainR = c.ColorGainG = c.ColorGainB = 3;
    c.ColorOffsetR = c.ColorOffsetG = c.ColorOffsetB = 3;
}

TEST_F(BlendTest, ResetsSendTheirLinesInOrderWithTheirGaps)
{
    Connected(1);
    for (const auto& c : ResetCases()) {
        SCOPED_TRACE(c.name);
        Scramble(state().current());
        box->ClearReceived();
        c.reset(*tool);
        const auto frames = box->Received();
        EXPECT_EQ(Lines(frames), c.lines);
        ASSERT_EQ(frames.size(), c.lines.size());
        for (std::size_t i = 1; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].bytes[proto::ChannelOffset], 1);
            EXPECT_GE(MsBetween(frames[i - 1], frames[i]), c.gapsMs[i - 1]) << "line " << i;
        }
        EXPECT_TRUE(c.reset_done(state().current()));
        PumpUntil([&] { return !state().waiting(); });
    }
}

TEST_F(BlendTest, ResetsKeepTheirOwnPausesWhenTheLinkIsDown)
{
    RecordPauses();
    for (const auto& c : ResetCases()) {
        SCOPED_TRACE(c.name);
        Scramble(state().current());
        pauses.clear();
        c.reset(*tool);
        EXPECT_EQ(pauses, c.pausesDown);
        EXPECT_TRUE(c.reset_done(state().current()));
    }
    EXPECT_EQ(box->ReceivedCount(), 0u);
}

TEST_F(BlendTest, MarkerCommandCarriesTheFlagAndLeavesTheWaitingBit)
{
    Connected(3);
    zones().SetMarkerFlag(false);
    EXPECT_FALSE(state().waiting());
    zones().SetMarkerFlag(true);
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(frames[i].code(), proto::cmd::EdgeBlendMarker);
        EXPECT_EQ(frames[i].bytes[proto::ChannelOffset], 3);
        EXPECT_EQ(frames[i].bytes[proto::Param1Offset], i == 0 ? 0 : 1);
    }
    EXPECT_EQ(state().current().Marker, 1);
    EXPECT_TRUE(box->Marker(3));
}

TEST_F(BlendTest, ShowingAnEdgeBlendPageSwitchesPatternAndCursorOffThenTheMarkerOn)
{
    Connected();
    state().current().PatternIndex = 4;
    zones().EdgeBlendTabShown();
    const auto frames = box->Received();
    ASSERT_EQ(frames.size(), 3u);
    using P = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
    EXPECT_EQ(PairsOf(frames[0]), (P{{0x00, 5}, {0x52, 0x00}, {0x00, 0x00}}));
    EXPECT_EQ(PairsOf(frames[1]), (P{{0x00, 3}, {0x40, 0x8A}, {0x00, 0x00}}));
    EXPECT_EQ(frames[2].code(), proto::cmd::EdgeBlendMarker);
    EXPECT_EQ(frames[2].bytes[proto::Param1Offset], 1);
    // The stored pattern is the channel's and stays.
    EXPECT_EQ(state().current().PatternIndex, 4);
}

} // namespace
