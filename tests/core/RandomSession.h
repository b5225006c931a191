// The operator and the checks of a long random session (RandomSessionTest):
// what the box and the tool should hold, worked out from the operator's
// actions, compared whenever the session quiesces.
#pragma once

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "PacedWorkFixture.h"
#include "ValuesModel.h"

#include "blend/BlendGamma.h"
#include "blend/BlendZones.h"
#include "blend/ColourAdjust.h"
#include "persistence/ProjectPush.h"
#include "sim/BoxRecords.h"
#include "videowall/VideoWall.h"
#include "warp/GridModes.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace zevir::test {

// What the box should hold for one channel's warp: unknown, the identity of
// a warp reset, or the tables computed from a channel as the tool sent it.
struct Expected {
    enum class Kind { Unknown, Identity, Computed } kind = Kind::Unknown;
    std::shared_ptr<const ChannelState> sent;
    // The grid mode the computation ran in, when not the channel's own
    // (undo computes in the mode of the move it takes back).
    int mode = -1;
};

class RandomSession : public PacedWorkFixture {
  protected:
    void SetUp() override
    {
        PacedWorkFixture::SetUp();
        DialogsStayOpen(3000);
        model.TakeTool(state());
    }

    // The tables a fresh tool computes for this channel state.
    static std::pair<MeshTable, MeshTable> Fresh(const Expected& e, int channel)
    {
        auto fresh = std::make_unique<ToolState>();
        fresh->channels.at(static_cast<std::size_t>(channel)) = *e.sent;
        fresh->CurrentChannel = channel;
        if (e.mode >= 0)
            SetGridMode(*fresh, GridModeFrom(e.mode));
        CopyGridToWork(*fresh);
        CalcWarpTable(*fresh);
        return {fresh->MeshX, fresh->MeshY};
    }

    // The tool has just sent this channel's warp as it holds it now.
    void Sent(int channel)
    {
        expected[static_cast<std::size_t>(channel)] = {
            Expected::Kind::Computed, std::make_shared<const ChannelState>(
                                          state().channels.at(static_cast<std::size_t>(channel)))};
    }

    bool Active(int ch) const { return (tool->state().ActiveChannelMask & (1u << ch)) != 0; }

    // Everything under way has ended, the overlap reset's paced lines too.
    bool Quiesce()
    {
        for (int round = 0; round < 100; ++round) {
            if (!RunUntilIdle(4000))
                break;
            if (!tool->videoWall().resetRunning())
                return true;
            // The reset's next line goes from its pause or, once both the
            // pause and the box's answer are in, from the event loop.
            if (!timers.AdvanceToNextGap())
                PumpUntil([&] { return !tool->videoWall().resetRunning(); }, 200);
        }
        std::printf("still busy: waiting %d, queued replies %zu, running %d, text acks %zu, "
                    "connected %d\n",
                    state().waiting(), box->QueuedReplies(), tool->runner().running() != nullptr,
                    tool->runner().textAcksDue(), state().connected());
        return false;
    }

    // One slider of the current channel moved to `position` and let go, as
    // the pages' handlers store and send it (order of TextValueFields).
    void MoveSlider(std::size_t k, int position)
    {
        const int ch = state().CurrentChannel;
        int value = position;
        BlendZones& zones = tool->blendZones();
        BlendGamma& gamma = tool->blendGamma();
        ColourAdjust& colour = tool->colourAdjust();
        VideoWall& wall = tool->videoWall();
        if (k < 4) {
            const auto side = static_cast<Side>(k);
            // Below 50 the edge is off.
            value = position < 50 ? 0 : position;
            zones.StoreEdge(side, position);
            zones.SetEdgeBlend(side, zones.Edge(side));
        } else if (k < 8) {
            const auto side = static_cast<Side>(k - 4);
            zones.StoreShift(side, position);
            zones.SetEdgeBlendShift(side, zones.Shift(side));
        } else if (k < 12) {
            const auto corner = static_cast<Corner>(k - 8);
            zones.StoreCorner(corner, position);
            zones.SetBiasEdge(corner, zones.Corner(corner));
        } else if (k < 15) {
            const auto line = static_cast<GammaLine>(k - 12);
            gamma.StoreGamma(line, position);
            gamma.SetEdgeBlendGamma(line, gamma.GammaValue(line));
        } else if (k < 21) {
            const BlendArea area = k < 18 ? BlendArea::Transition : BlendArea::NonTransition;
            const auto c = static_cast<Colour>((k - 15) % 3);
            gamma.StoreOffset(area, c, position);
            gamma.SetEdgeBlendOffset(area, c, gamma.Offset(area, c));
        } else if (k < 24) {
            const auto c = static_cast<Colour>(k - 21);
            colour.StoreGain(c, position);
            colour.SetColorGain(c, colour.Gain(c));
        } else if (k < 27) {
            const auto c = static_cast<Colour>(k - 24);
            colour.StoreOffset(c, position);
            colour.SetColorBias(c, colour.Offset(c));
        } else if (k < 29) {
            const auto axis = static_cast<Axis>(k - 27);
            wall.StoreZoom(axis, position);
            wall.SendZoomCoommamd(axis, position);
            // A new zoom puts the tool's pan of its axis back to 0; no line says so.
            model.tool[static_cast<std::size_t>(ch)].values[TextValueFields[k + 2].mnemonic] = 0;
        } else if (k < 31) {
            const auto axis = static_cast<Axis>(k - 29);
            wall.StorePan(axis, position);
            wall.SendPanCoommamd(axis, position);
        } else {
            const auto side = static_cast<Side>(k - 31);
            wall.StoreOverLap(side, position);
            wall.SendOverLapCoommamd(side, position);
        }
        model.Set(ch, TextValueFields[k].mnemonic, value);
    }

    // A refusal was told, word for word, and nothing else happened.
    void ExpectRefused(std::size_t toldBefore, const std::string& text)
    {
        ASSERT_EQ(view.outcomes.size(), toldBefore + 1) << text;
        EXPECT_EQ(view.outcomes.back().text, text);
        EXPECT_FALSE(view.outcomes.back().workLost) << text;
        view.outcomes.pop_back();
    }

    // What the operator was told might differ on the box since the last check.
    struct Told {
        std::set<int> channels;  // named by a failure
        bool values = false;     // the box's values as a whole
        bool everything = false; // the link went down
    };
    Told WhatWasTold() const
    {
        Told told;
        static const std::regex named("CH ([1-4])");
        auto take = [&](const std::string& text) {
            for (auto it = std::sregex_iterator(text.begin(), text.end(), named);
                 it != std::sregex_iterator(); ++it)
                told.channels.insert(std::stoi((*it)[1].str()) - 1);
        };
        for (const OperationOutcome& o : view.outcomes) {
            if (o.result == OperationResult::Done && !o.workLost)
                continue;
            take(o.text);
            if (o.text.find("link went down") != std::string::npos ||
                o.text.rfind("Link down", 0) == 0)
                told.everything = true;
            // "...; its values may differ from the tool's", "(and 2 more)".
            if (o.text.rfind("Project not fully sent", 0) == 0 ||
                o.text.find("(and ") != std::string::npos)
                told.values = true;
            // A profile command or a save that may or may not have happened
            // is about the channel it was clicked on.
            if (o.text.rfind("Profile", 0) == 0)
                told.channels.insert(profileChannel);
            if (o.text.rfind("Save to Box", 0) == 0)
                told.channels.insert(saveChannel);
        }
        for (const std::string& e : view.errors)
            take(e);
        return told;
    }

    // The box holds what is expected for this channel's warp.
    void CheckChannel(int ch)
    {
        const Expected& e = expected[static_cast<std::size_t>(ch)];
        const MeshTable bx = box->MeshX(ch), by = box->MeshY(ch);
        if (e.kind == Expected::Kind::Identity) {
            ASSERT_EQ(bx.words, IdentityMeshX().words) << "CH " << ch + 1;
            ASSERT_EQ(by.words, IdentityMeshY().words) << "CH " << ch + 1;
            return;
        }
        if (e.kind != Expected::Kind::Computed)
            return;
        const auto [x, y] = Fresh(e, ch);
        for (int i = 0; i <= e.sent->LastMeshCol; ++i)
            for (int j = 0; j <= e.sent->LastMeshRow; ++j) {
                ASSERT_EQ(bx.at(i, j), x.at(i, j)) << "CH " << ch + 1 << " x " << i << "," << j;
                ASSERT_EQ(by.at(i, j), y.at(i, j)) << "CH " << ch + 1 << " y " << i << "," << j;
            }
    }

    // Gives the box every channel's warp and values again, as the operator
    // would: each channel button in turn, the current channel last, then
    // the values sent as a project load sends them.
    void Resync()
    {
        // Faults asked for and not yet met end here.
        box->DropNextReplies(0);
        box->DuplicateNextReplies(0);
        box->HoldReplies(proto::reply::MeshXTaken, 0);
        box->ReleaseHeld();
        const int current = state().CurrentChannel;
        for (int ch = 0; ch < ChannelCount; ++ch)
            if (ch != current) {
                tool->channelSwitch().BtnChClick(ch);
                Sent(ch);
            }
        tool->channelSwitch().BtnChClick(current);
        Sent(current);
        ASSERT_TRUE(tool->projectPush().SendValues());
        ASSERT_TRUE(Quiesce());
        for (int ch = 0; ch < ChannelCount; ++ch)
            if (Active(ch)) {
                const ChannelState& c = state().channels[static_cast<std::size_t>(ch)];
                model.Pushed(ch, c.OutputWidth, c.OutputHeight);
            }
        ++resyncs;
    }

    // Every channel as it stands: the tool's values, and on the box each
    // channel that no failure named.
    void CompareAll(const Told& told)
    {
        model.ExpectTool(state());
        if (told.everything || boxUnsure)
            return;
        for (int ch = 0; ch < ChannelCount; ++ch) {
            if (told.channels.count(ch) != 0)
                continue;
            CheckChannel(ch);
            if (!told.values && model.box[static_cast<std::size_t>(ch)].known)
                model.ExpectBox(*box, ch);
            if (HasFatalFailure())
                return;
        }
    }

    void Check(const std::string& where)
    {
        SCOPED_TRACE(where);
        ASSERT_TRUE(Quiesce()) << "nothing may hang";
        ASSERT_FALSE(state().waiting());
        if (!faulted) {
            // A box that answered everything: nothing failed, nothing was lost.
            for (const auto& o : view.outcomes) {
                EXPECT_NE(o.result, OperationResult::Failed) << o.text;
                EXPECT_FALSE(o.workLost) << o.text;
            }
            EXPECT_TRUE(view.errors.empty()) << view.errors.front();
        }
        // A save that failed after a fault leaves its slot unknown.
        for (const auto& o : view.outcomes)
            if (o.workLost && o.text.find("slot") != std::string::npos)
                savedSlots.clear();
        // As the channels are, before anything is sent again.
        {
            SCOPED_TRACE("before any resync");
            CompareAll(WhatWasTold());
            if (HasFatalFailure())
                return;
        }
        view.outcomes.clear();
        view.errors.clear();
        ++checks;
        if (!faulted && !needsResync)
            return CheckSlots();
        Resync();
        faulted = needsResync = boxUnsure = false;
        view.outcomes.clear();
        view.errors.clear();
        SCOPED_TRACE("after the resync");
        CompareAll({});
        if (HasFatalFailure())
            return;
        CheckSlots();
    }

    // Every slot holds, whole, what the tool showed when it was saved.
    void CheckSlots()
    {
        for (const auto& [slot, saved] : savedSlots) {
            SCOPED_TRACE("slot " + std::to_string(slot + 1));
            const auto held = box->Slot(slot);
            ASSERT_TRUE(held.has_value());
            ASSERT_EQ(held->channel, saved.channel);
            ASSERT_EQ(held->uniformity.gain, saved.uniformity.gain);
            ASSERT_EQ(held->uniformity.offset, saved.uniformity.offset);
            ASSERT_EQ(held->uniformity.enable, saved.uniformity.enable);
            if (saved.warp.kind == Expected::Kind::Computed) {
                const auto [x, y] = Fresh(saved.warp, saved.channel);
                for (int i = 0; i <= saved.warp.sent->LastMeshCol; ++i)
                    for (int j = 0; j <= saved.warp.sent->LastMeshRow; ++j) {
                        ASSERT_EQ(held->meshX.at(i, j), x.at(i, j));
                        ASSERT_EQ(held->meshY.at(i, j), y.at(i, j));
                    }
            } else if (saved.warp.kind == Expected::Kind::Identity) {
                ASSERT_EQ(held->meshX.words, IdentityMeshX().words);
                ASSERT_EQ(held->meshY.words, IdentityMeshY().words);
            }
        }
    }

    struct SavedSlot {
        int channel;
        Expected warp;
        UniformityTables uniformity;
    };
    std::array<Expected, ChannelCount> expected;
    ValuesModel model;
    std::map<int, SavedSlot> savedSlots;
    std::map<std::pair<int, int>, Expected> profiles;
    std::map<std::pair<int, int>, ValuesModel::Profile> valueProfiles;
    std::set<std::pair<int, int>> profilesEverSaved;
    // The grid mode of every move on each channel's undo stack, newest last.
    std::array<std::vector<int>, ChannelCount> undoModes;
    // boxUnsure: the link was renewed or a file stopped loading part way, as
    // the operator was told; the box is compared only after the resync.
    bool faulted = false, needsResync = true, boxUnsure = false;
    int profileChannel = 0, saveChannel = 0;
    int checks = 0, resyncs = 0, saves = 0, pushes = 0;
};

} // namespace zevir::test
