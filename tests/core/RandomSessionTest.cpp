// A long operator session with a misbehaving box, from a seed: thousands of
// actions mixed with latency, lost replies, silence and unplugging. Whenever
// it quiesces, the box holds what the tool computed and shows, every slot
// holds what was saved into it, nothing hangs and the waiting bit is clear.
// A failing run prints its seed; ZEVIR2_SEED=<seed> replays it.
#include <QTemporaryDir>

#include <cstdlib>
#include <random>
#include <string_view>

#include "ToolFixture.h"

#include "sim/BoxRecords.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpMathError.h"
#include "warp/WarpModel.h"
#include "warp/GridModes.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono;

namespace {

class RandomSession : public ToolFixture {
protected:
    struct SavedSlot {
        int channel;
        MeshTable x, y;
        std::array<std::int32_t, UniEntries> gain;
    };

    void Connect()
    {
        ConnectAndSettle();
        ctx().pause = [](int) {};
        needsResync = true;
    }

    // Runs events until nothing is under way; a box that stays silent or
    // lost a reply is given up at the limit, as the timers would.
    bool Quiesce()
    {
        for (int round = 0; round < 200; ++round) {
            // A reply may still sit in the box's queue for a command nothing
            // waits for; only the tool's own waits matter here.
            if (!state().waiting() && tool->runner().running() == nullptr &&
                (box->QueuedReplies() == 0 || round > 20))
                return true;
            const auto received = box->ReceivedCount();
            PumpUntil([&] { return !state().waiting(); }, 50);
            if (state().waiting() && box->ReceivedCount() == received && box->QueuedReplies() == 0) {
                timers.operation().RunOut();
                timers.textAck().RunOut();
            }
        }
        std::printf("still busy: waiting %d, queued replies %zu, running %d, text acks %zu, "
                    "connected %d\n",
                    state().waiting(), box->QueuedReplies(), tool->runner().running() != nullptr,
                    tool->runner().textAcksDue(), state().connected());
        return false;
    }


    // Gives every channel's tables to the box again (after a failure the
    // box keeps an older warp by design, and the operator is told so).
    void Resync()
    {
        const int current = state().CurrentChannel;
        for (int ch = 0; ch < ChannelCount; ++ch) {
            state().CurrentChannel = ch;
            CopyGridToWork(state());
            CalcWarpTable(state());
            tool->meshUpload().SendTable();
            expected[static_cast<std::size_t>(ch)] = {state().MeshX, state().MeshY};
        }
        state().CurrentChannel = current;
        CopyGridToWork(state());
        CalcWarpTable(state());
        ASSERT_TRUE(Quiesce());
        needsResync = false;
    }

    void Check(const std::string& where)
    {
        SCOPED_TRACE(where);
        ASSERT_TRUE(Quiesce()) << "nothing may hang";
        ASSERT_FALSE(state().waiting());
        // Work that did not reach the box (the operator is told) is sent again.
        for (const auto& o : view.outcomes)
            if (o.workLost)
                needsResync = true;
        view.outcomes.clear();
        if (!view.errors.empty())
            needsResync = true;
        view.errors.clear();
        if (needsResync) {
            Resync();
            ++resyncs;
            return;
        }
        ++checks;
        for (int ch = 0; ch < ChannelCount; ++ch) {
            const ChannelState& c = state().channels[static_cast<std::size_t>(ch)];
            const MeshTable bx = box->MeshX(ch), by = box->MeshY(ch);
            const auto& last = expected[static_cast<std::size_t>(ch)];
            if (!last)
                continue;
            const auto& [x, y] = *last;
            for (int i = 0; i <= c.LastMeshCol; ++i)
                for (int j = 0; j <= c.LastMeshRow; ++j) {
                    ASSERT_EQ(bx.at(i, j), x.at(i, j)) << "CH " << ch + 1 << " x " << i << "," << j;
                    ASSERT_EQ(by.at(i, j), y.at(i, j)) << "CH " << ch + 1 << " y " << i << "," << j;
                }
        }
        for (const auto& [slot, saved] : savedSlots) {
            const auto held = box->Slot(slot);
            ASSERT_TRUE(held.has_value()) << "slot " << slot + 1;
            ASSERT_EQ(held->channel, saved.channel) << "slot " << slot + 1;
            ASSERT_EQ(held->meshX.words, saved.x.words) << "slot " << slot + 1;
            ASSERT_EQ(held->meshY.words, saved.y.words) << "slot " << slot + 1;
            ASSERT_EQ(held->uniformity.gain, saved.gain) << "slot " << slot + 1;
        }
    }

    // The tables the tool computed last for each channel (a mode change
    // alone computes nothing).
    std::array<std::optional<std::pair<MeshTable, MeshTable>>, ChannelCount> expected;
    void Computing() { expected[static_cast<std::size_t>(state().CurrentChannel)] = {state().MeshX, state().MeshY}; }
    std::map<int, SavedSlot> savedSlots;
    bool needsResync = true;
    int checks = 0, resyncs = 0;
};

}  // namespace

TEST_F(RandomSession, ThousandsOfActionsAndFaultsLeaveTheBoxHoldingWhatTheToolShows)
{
    // One fixed session by default, so that the test command is repeatable;
    // ZEVIR2_SEED=<n> runs another, ZEVIR2_SEED=random a new one each time.
    std::uint64_t seed = 20261215;
    if (const char* given = std::getenv("ZEVIR2_SEED"))
        seed = std::string_view(given) == "random" ? std::random_device{}()
                                                   : std::strtoull(given, nullptr, 10);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (ZEVIR2_SEED=" + std::to_string(seed) +
                 " replays it)");
    std::mt19937_64 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };

    QTemporaryDir dir;
    const QString file = dir.filePath("session.pxw");
    Connect();
    ASSERT_TRUE(tool->settings().SaveSetting(file));
    Check("start");

    const auto deadline = steady_clock::now() + seconds(20);
    int actions = 0, faults = 0;
    for (; actions < 4000 && steady_clock::now() < deadline; ++actions) {
        const std::string where = "action " + std::to_string(actions);
        if (!state().connected()) {
            backendPtr->replug();
            ASSERT_TRUE(PumpUntil([&] { return view.linkEnabled; })) << where;
            view.updates = 0;
            box->SetSilent(false);
            box->SetLatency(milliseconds(0));
            Connect();
        }
        ChannelState& ch = state().current();
        const int roll = pick(100);
        if (roll < 40) {
            ch.CursorCol = 1 + pick(15);
            ch.CursorRow = 1 + pick(15);
            if (ch.GridMode == 0) {
                ch.CursorCol = pick(2) * 16;
                ch.CursorRow = pick(2) * 16;
            }
            if (tool->warpEditor().MovePoint(static_cast<WarpEditor::Direction>(pick(4))) ==
                WarpEditor::MoveResult::MathFault)
                needsResync = true;
            Computing();
        } else if (roll < 46) {
            tool->warpEditor().SelectMode(GridModeFrom(pick(7)));
        } else if (roll < 54) {
            try {
                tool->warpEditor().Pop_Undo_Data();
                Computing();
            } catch (const WarpMathError&) {
                needsResync = true;
            }
        } else if (roll < 62) {
            tool->channelSwitch().BtnChClick(pick(ChannelCount));
            Computing();
        } else if (roll < 65) {
            tool->warpEditor().Reset();
            expected[static_cast<std::size_t>(state().CurrentChannel)] = {IdentityMeshX(),
                                                                          IdentityMeshY()};
        } else if (roll < 67) {
            // The other channels' tables leave the tool as they go to the box:
            // they are checked again once the tool computes them next.
            if (tool->settings().LoadSetting(file)) {
                expected = {};
                Computing();
            } else {
                needsResync = true;
            }
        } else if (roll < 70) {
            if (!state().waiting()) {
                const int slot = pick(10);
                const int c = state().CurrentChannel;
                SavedSlot expected{c, box->MeshX(c), box->MeshY(c),
                                   state().channels[static_cast<std::size_t>(c)].UniGain};
                tool->saveToBox().BtnSaveMapClick(slot);
                // Known once the box has confirmed it.
                ASSERT_TRUE(Quiesce()) << where;
                if (!view.outcomes.empty() && view.outcomes.back().text ==
                                                  "Saved to slot " + std::to_string(slot + 1))
                    savedSlots[slot] = expected;
                else
                    savedSlots.erase(slot);
            }
        } else if (roll < 80) {
            ctx().SendTextCommand(proto::mn::EdgeLeft, 50 + pick(700), Context::Ack::Awaited);
        } else if (roll < 84) {
            tool->profiles().RBProfileIdxClick(pick(5));
            if (pick(2) == 0) {
                tool->profiles().BtnSaveProfileClick();
            } else {
                // The box takes the profile's warp; the tool does not know it
                // until it computes the channel again.
                tool->profiles().BtnLoadProfileClick();
                expected[static_cast<std::size_t>(state().CurrentChannel)].reset();
            }
        } else if (roll < 86) {
            ch.UniGain[static_cast<std::size_t>(pick(UniEntries))] = pick(16384);
        } else if (roll < 98) {
            PumpUntil([] { return false; }, pick(3));
        } else {
            ++faults;
            switch (pick(5)) {
            case 0:
                box->SetLatency(milliseconds(pick(4)));
                break;
            case 1:
                box->DropNextReplies(1);
                needsResync = true;
                break;
            case 2:
                box->SetSilent(true);
                PumpUntil([] { return false; }, 5);
                ASSERT_TRUE(Quiesce()) << where;
                box->SetSilent(false);
                needsResync = true;
                break;
            case 3:
                backendPtr->unplug();
                ASSERT_TRUE(PumpUntil([&] { return !state().connected(); })) << where;
                EXPECT_FALSE(state().waiting()) << where;
                break;
            case 4:
                backendPtr->otherDeviceChanged();
                break;
            }
        }
        if (actions % 25 == 24 && state().connected())
            Check(where);
    }
    if (state().connected())
        Check("end");
    std::printf("[ session  ] seed %llu: %d actions, %d faults, %d checks, %d resyncs\n",
                static_cast<unsigned long long>(seed), actions, faults, checks, resyncs);
    EXPECT_GT(checks, 0);
}
