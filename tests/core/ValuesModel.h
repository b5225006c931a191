// What the tool should hold and what the box should keep of every channel's
// slider values and uniformity, worked out from the operator's actions alone:
// the value a slider was set to, the point written, the flag switched, the
// tables a project brought. The tool's own tables and lines are never read
// to know what they should be; only where the tool's start-up rules decide
// (a new link puts every channel back to its defaults) is its state taken in.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "TextValueFields.h"

#include "model/ToolState.h"
#include "sim/BoxSimulator.h"

namespace zevir::test {

class ValuesModel {
  public:
    static constexpr int UnityGain = 8191;

    struct Tool {
        std::map<std::string_view, int> values;
        std::array<std::int32_t, UniEntries> gain{};
        std::array<std::int32_t, UniEntries> offset{};
        int enable = 0;
    };
    struct Box {
        // The last value of each line the box was sent; absent when none was.
        std::map<std::string_view, int> text;
        UniformityTables live = UniformityTables::Neutral();
        // False once a fault may have left the box's values anywhere.
        bool known = true;
    };
    struct Profile {
        std::map<std::string_view, int> text;
        UniformityTables live;
    };

    // The tool's values as they stand (after a new link set the defaults).
    void TakeTool(const ToolState& s)
    {
        for (int ch = 0; ch < ChannelCount; ++ch) {
            const ChannelState& c = s.channels.at(static_cast<std::size_t>(ch));
            Tool& t = tool[static_cast<std::size_t>(ch)];
            for (const TextValueField& f : TextValueFields)
                t.values[f.mnemonic] = c.*(f.field);
            t.gain = c.UniGain;
            t.offset = c.UniOffset;
            t.enable = c.UniEnable;
        }
    }

    // A slider of channel `ch` set to `value` and its line sent.
    void Set(int ch, std::string_view mnemonic, int value)
    {
        tool[Index(ch)].values[mnemonic] = value;
        box[Index(ch)].text[mnemonic] = value;
    }

    // Uniformity page: a point written, the flag switched, the grid reset.
    void UniUpdate(int ch, std::size_t entry, int gain, int offset)
    {
        Tool& t = tool[Index(ch)];
        t.gain.at(entry) = gain;
        t.offset.at(entry) = offset;
        UniformityTables& live = box[Index(ch)].live;
        live.gain.at(entry) = gain;
        live.offset.at(entry) = offset;
        // The point write closes the port with the channel's flag.
        live.enable = static_cast<std::uint8_t>(t.enable != 0 ? 1 : 0);
    }
    void UniEnable(int ch, bool on)
    {
        tool[Index(ch)].enable = on ? 1 : 0;
        box[Index(ch)].live.enable = on ? 1 : 0;
    }
    void UniReset(int ch)
    {
        Tool& t = tool[Index(ch)];
        t.gain.fill(UnityGain);
        t.offset.fill(0);
        box[Index(ch)].live = UniformityTables::Neutral();
    }

    // Every value and the uniformity of the tool went to channel `ch` as a
    // project push sends them: each line, the correction from neutral with
    // the points of the grid of a `width` x `height` output that are not
    // neutral, then the flag.
    void Pushed(int ch, int width, int height)
    {
        const Tool& t = tool[Index(ch)];
        Box& b = box[Index(ch)];
        for (const auto& [mnemonic, value] : t.values)
            b.text[mnemonic] = value;
        b.live = UniformityTables::Neutral();
        const int lastColumn = LastIndex(width, 31);
        const int lastRow = LastIndex(height, 20);
        for (int y = 0; y <= lastRow; ++y)
            for (int x = 0; x <= lastColumn; ++x) {
                const auto i = static_cast<std::size_t>(32 * y + x);
                if (t.gain[i] == UnityGain && t.offset[i] == 0)
                    continue;
                b.live.gain[i] = std::clamp(t.gain[i], 0, 16383);
                b.live.offset[i] = std::clamp(t.offset[i], -512, 511);
            }
        b.live.enable = static_cast<std::uint8_t>(t.enable != 0 ? 1 : 0);
        b.known = true;
    }

    // Save to Box stores the tool's uniformity in a slot and the channel
    // takes the slot's correction.
    UniformityTables SavedTables(int ch) const
    {
        const Tool& t = tool[Index(ch)];
        UniformityTables saved;
        saved.gain = t.gain;
        saved.offset = t.offset;
        saved.enable = static_cast<std::uint8_t>(t.enable != 0 ? 1 : 0);
        return saved;
    }

    // A box profile keeps the channel's lines and correction; loading it
    // brings them back on the box only.
    Profile ProfileOf(int ch) const { return {box[Index(ch)].text, box[Index(ch)].live}; }
    void ProfileLoaded(int ch, const Profile& p)
    {
        Box& b = box[Index(ch)];
        for (const auto& [mnemonic, value] : p.text)
            b.text[mnemonic] = value;
        b.live = p.live;
    }

    // The tool holds exactly the values the operator left it with.
    void ExpectTool(const ToolState& s) const
    {
        for (int ch = 0; ch < ChannelCount; ++ch) {
            SCOPED_TRACE("tool CH " + std::to_string(ch + 1));
            const ChannelState& c = s.channels.at(static_cast<std::size_t>(ch));
            const Tool& t = tool[static_cast<std::size_t>(ch)];
            for (const TextValueField& f : TextValueFields)
                EXPECT_EQ(c.*(f.field), t.values.at(f.mnemonic)) << f.mnemonic;
            EXPECT_EQ(c.UniEnable, t.enable);
            EXPECT_EQ(c.UniGain, t.gain);
            EXPECT_EQ(c.UniOffset, t.offset);
        }
    }

    // The box keeps the last value of every line and the correction
    // expected for channel `ch`.
    void ExpectBox(const BoxSimulator& sim, int ch) const
    {
        SCOPED_TRACE("box CH " + std::to_string(ch + 1));
        const Box& b = box[Index(ch)];
        for (const auto& [mnemonic, value] : b.text) {
            const auto kept = sim.TextValue(ch, mnemonic);
            ASSERT_TRUE(kept.has_value()) << mnemonic;
            EXPECT_EQ(*kept, value) << mnemonic;
        }
        const UniformityTables live = sim.Uniformity(ch);
        EXPECT_EQ(live.enable, b.live.enable);
        for (std::size_t i = 0; i < live.gain.size(); ++i) {
            ASSERT_EQ(live.gain[i], b.live.gain[i]) << "gain entry " << i;
            ASSERT_EQ(live.offset[i], b.live.offset[i]) << "offset entry " << i;
        }
    }

    std::array<Tool, ChannelCount> tool;
    std::array<Box, ChannelCount> box;

  private:
    static std::size_t Index(int ch) { return static_cast<std::size_t>(ch & 3); }
    static int LastIndex(int size, int bound)
    {
        return size <= 0 ? 0 : std::min((size + 63) / 64, bound);
    }
};

} // namespace zevir::test
