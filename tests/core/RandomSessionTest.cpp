// A long operator session with a misbehaving box, from a seed: thousands of
// actions mixed with latency, lost, doubled and late replies, silence and
// unplugging, message boxes that stay open for seconds, pauses that keep the
// window busy, projects sent to the box while the operator goes on working.
// Whenever it quiesces, every channel is compared as it is, before anything
// is sent again: the box holds the tables a fresh computation makes from
// what the tool last sent for that channel (points, corners, mode,
// resolution), the last value of every slider line and the uniformity the
// operator's actions give it, the tool holds the values the operator left
// it with, and a channel differs only where the operator was told that it
// may. Then, after a fault, every channel is given to the box again and
// compared once more; every slot holds what the tool showed when it was
// saved, nothing hangs, the waiting bit is clear, and no operation failed
// unless the box was made to misbehave.
// A failing run prints its seed; ZEVIR2_SEED=<seed> replays it.
#include <QTemporaryDir>

#include <cstdlib>
#include <random>
#include <string_view>

#include "RandomSession.h"

#include "persistence/ProjectStore.h"
#include "uniformity/Uniformity.h"
#include "warp/WarpMathError.h"

using namespace zevir;
using namespace zevir::test;
using namespace std::chrono;

namespace {

// The range of each slider in the order of TextValueFields: an edge below 50
// is off, a pan goes as far as its axis's zoom (taken care of where it moves).
struct SliderRange {
    int min, max;
};
constexpr SliderRange SliderRanges[] = {
    {49, 800}, {49, 800},   {49, 800},   {49, 800},   {0, 500},    {0, 500},    {0, 500},
    {0, 500},  {-300, 300}, {-300, 300}, {-300, 300}, {-300, 300}, {9, 30},     {0, 100},
    {9, 25},   {0, 100},    {0, 100},    {0, 100},    {0, 100},    {0, 100},    {0, 100},
    {0, 100},  {0, 100},    {0, 100},    {0, 100},    {0, 100},    {0, 100},    {0, 14},
    {0, 14},   {0, 14},     {0, 14},     {-900, 900}, {-900, 900}, {-900, 900}, {-900, 900},
};
static_assert(std::size(SliderRanges) == std::size(TextValueFields));

constexpr const char* PushRefusal = "the project is still being sent to the box";

} // namespace

TEST_F(RandomSession, ThousandsOfActionsAndFaultsLeaveTheBoxHoldingWhatTheOperatorDid)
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
    auto in = [&](int min, int max) { return min + pick(max - min + 1); };
    auto pushing = [&] { return tool->runner().HasKind(BoxOperation::Kind::ProjectPush); };

    QTemporaryDir dir;
    const QString file = dir.filePath("session.pxw");
    const QString project = dir.filePath("session.zevir2");
    Check("start");
    // The files hold a shaped CH 1 and sliders away from their start, so
    // that loading them changes something.
    state().current().CursorCol = 0;
    state().current().CursorRow = 0;
    if (tool->warpEditor().MovePoint(WarpEditor::Direction::Right) ==
        WarpEditor::MoveResult::Uploaded)
        Sent(state().CurrentChannel);
    ASSERT_TRUE(tool->settings().SaveSetting(file));
    for (std::size_t k = 0; k < std::size(TextValueFields); k += 3)
        MoveSlider(k, k == 30 ? 0 : in(SliderRanges[k].min, SliderRanges[k].max));
    tool->uniformity().SetEnableFlag(true);
    model.UniEnable(state().CurrentChannel, true);
    state().current().UniGain[33] = 12000;
    model.tool[static_cast<std::size_t>(state().CurrentChannel)].gain[33] = 12000;
    ASSERT_TRUE(tool->projects().SaveProject(project));
    const auto projectValues = model.tool;
    Check("files saved");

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
            ConnectAndSettle();
            // A new link starts every channel of the tool from its defaults.
            model.TakeTool(state());
            needsResync = true;
            boxUnsure = true;
        }
        ChannelState& ch = state().current();
        const int cur = state().CurrentChannel;
        const auto c = static_cast<std::size_t>(cur);
        const std::size_t told = view.outcomes.size();
        const int roll = pick(100);
        if (roll < 30) {
            ch.CursorCol = 1 + pick(15);
            ch.CursorRow = 1 + pick(15);
            if (ch.GridMode == 0) {
                ch.CursorCol = pick(2) * 16;
                ch.CursorRow = pick(2) * 16;
            }
            const int mode = ch.GridMode;
            const auto result =
                tool->warpEditor().MovePoint(static_cast<WarpEditor::Direction>(pick(4)));
            if (result != WarpEditor::MoveResult::Busy && result != WarpEditor::MoveResult::Limited)
                undoModes[c].push_back(mode);
            if (result == WarpEditor::MoveResult::Uploaded)
                Sent(cur);
            else if (result == WarpEditor::MoveResult::MathFault)
                faulted = true; // the operator is told; the box keeps the last warp sent
        } else if (roll < 36) {
            tool->warpEditor().SelectMode(GridModeFrom(pick(7)));
        } else if (roll < 44) {
            const auto before = ch.UndoPos;
            try {
                tool->warpEditor().Pop_Undo_Data();
                auto& modes = undoModes[c];
                if (ch.UndoPos != before && state().connected()) {
                    Sent(cur);
                    auto& e = expected[c];
                    if (modes.empty())
                        e = {};
                    else
                        e.mode = modes.back();
                }
                if (ch.UndoPos != before && !modes.empty())
                    modes.pop_back();
            } catch (const WarpMathError&) {
                if (ch.UndoPos != before && !undoModes[c].empty())
                    undoModes[c].pop_back();
                faulted = true;
            }
        } else if (roll < 52) {
            const int to = pick(ChannelCount);
            tool->channelSwitch().BtnChClick(to);
            if (to != cur)
                Sent(to);
        } else if (roll < 55) {
            tool->warpEditor().Reset();
            expected[c] = {Expected::Kind::Identity, nullptr};
        } else if (roll < 57) {
            const bool refused = pushing();
            const bool loaded = tool->settings().LoadSetting(file);
            if (refused) {
                ASSERT_FALSE(loaded) << where;
                ExpectRefused(told, std::string("Not loaded: ") + PushRefusal);
            } else if (loaded) {
                for (int to = 0; to < ChannelCount; ++to)
                    Sent(to);
            } else {
                faulted = boxUnsure = true;
            }
        } else if (roll < 59) {
            const int slot = pick(10);
            if (pushing()) {
                tool->saveToBox().BtnSaveMapClick(slot);
                ExpectRefused(told, std::string("Not saved: ") + PushRefusal);
            } else if (!state().waiting()) {
                // Save to Box while the box is free; it runs beside what follows.
                // Content the slot cannot hold yet, so a save that never lands shows.
                ch.UniGain[0] = 1000 + ++saves;
                model.tool[c].gain[0] = ch.UniGain[0];
                SavedSlot saved{cur, expected[c], model.SavedTables(cur)};
                tool->saveToBox().BtnSaveMapClick(slot);
                saveChannel = cur;
                if (view.outcomes.size() > told &&
                    view.outcomes.back().text.rfind("Not saved", 0) == 0) {
                    // The warp shown could not be computed: refused, as told.
                    view.outcomes.pop_back();
                } else {
                    // After a fault the box may hold another warp until the resync.
                    if (faulted)
                        savedSlots.erase(slot);
                    else
                        savedSlots[slot] = saved;
                    // The channel takes the slot's correction.
                    model.box[c].live = saved.uniformity;
                }
            }
        } else if (roll < 66) {
            auto k = static_cast<std::size_t>(pick(static_cast<int>(std::size(TextValueFields))));
            // A new zoom puts the pan back to 0 in the tool alone, which a
            // push that has not taken the channel yet would send: the
            // operator zooms once the project is out.
            if ((k == 27 || k == 28) && pushing())
                k += 4;
            // A pan goes as far as its axis's zoom.
            const int max = k == 29 || k == 30
                                ? model.tool[c].values.at(TextValueFields[k - 2].mnemonic)
                                : SliderRanges[k].max;
            MoveSlider(k, in(SliderRanges[k].min, max));
        } else if (roll < 69) {
            // The operator waits for a profile command to be done.
            const int profile = pick(5);
            const std::pair<int, int> key{cur, profile};
            profileChannel = cur;
            tool->profiles().RBProfileIdxClick(profile);
            const bool save = pick(2) == 0;
            if (save)
                tool->profiles().BtnSaveProfileClick();
            else
                tool->profiles().BtnLoadProfileClick();
            ASSERT_TRUE(Quiesce()) << where;
            if (save) {
                profilesEverSaved.insert(key);
                if (faulted || !model.box[c].known) {
                    profiles.erase(key);
                    valueProfiles.erase(key);
                } else {
                    profiles[key] = expected[c];
                    valueProfiles[key] = model.ProfileOf(cur);
                }
            } else {
                // The box takes the profile's warp, lines and correction back.
                const auto it = profiles.find(key);
                expected[c] = it != profiles.end() ? it->second : Expected{};
                const auto values = valueProfiles.find(key);
                if (values != valueProfiles.end()) {
                    model.ProfileLoaded(cur, values->second);
                } else if (profilesEverSaved.count(key) != 0) {
                    model.box[c].known = false;
                    needsResync = true;
                }
                // The profile's warp shows at once: it is what was current when it was saved.
                if (!faulted && it != profiles.end()) {
                    SCOPED_TRACE(where + ": profile " + std::to_string(profile + 1) + " loaded");
                    CheckChannel(cur);
                }
            }
        } else if (roll < 71) {
            // A table the tool holds and has not sent; a push under way
            // would take it along, so it changes only while none is.
            const auto entry = static_cast<std::size_t>(1 + pick(UniEntries - 1));
            const int gain = pick(16384);
            if (!pushing()) {
                ch.UniGain[entry] = gain;
                model.tool[c].gain[entry] = gain;
            }
        } else if (roll < 76) {
            // A project loaded: its warp, then its values on every channel,
            // paced, while the operator goes on; or the values the tool
            // holds sent again, as the command line's push sends them.
            const bool refused = pushing();
            // A second push is not asked for while one is on its way: the
            // point at which it takes each channel's values is the tool's.
            const bool again = pick(2) == 0 && !refused;
            const bool loaded = !again && tool->projects().LoadProject(project);
            if (again) {
                ASSERT_TRUE(tool->projectPush().SendValues()) << where;
                ++pushes;
                for (int to = 0; to < ChannelCount; ++to) {
                    const ChannelState& s = state().channels[static_cast<std::size_t>(to)];
                    if (Active(to))
                        model.Pushed(to, s.OutputWidth, s.OutputHeight);
                }
            } else if (refused) {
                ASSERT_FALSE(loaded) << where;
                ExpectRefused(told, std::string("Not loaded: ") + PushRefusal);
            } else if (loaded) {
                ++pushes;
                model.tool = projectValues;
                for (int to = 0; to < ChannelCount; ++to) {
                    Sent(to);
                    const ChannelState& s = state().channels[static_cast<std::size_t>(to)];
                    if (Active(to))
                        model.Pushed(to, s.OutputWidth, s.OutputHeight);
                }
            } else {
                faulted = boxUnsure = true;
            }
        } else if (roll < 78) {
            const bool refused = pushing();
            const bool running = tool->videoWall().resetRunning();
            tool->videoWall().ResetOverLap();
            if (refused && !running) {
                ExpectRefused(told, std::string("Not reset: ") + PushRefusal);
            } else if (!running) {
                for (std::size_t k = 31; k < 35; ++k)
                    model.Set(cur, TextValueFields[k].mnemonic, 0);
                // The operator waits for the four sides; a slider or a
                // profile meanwhile would be overtaken by the reset's lines.
                ASSERT_TRUE(Quiesce()) << where;
            }
        } else if (roll < 88) {
            // The Uniformity page. A point written while Save to Box runs
            // would be replaced by the slot's correction: the operator waits.
            const int what = tool->runner().HasKind(BoxOperation::Kind::SaveToBox) ? -1 : pick(4);
            if (what < 0) {
            } else if (what < 2) {
                const int lastColumn = std::min((ch.OutputWidth + 63) / 64, 31);
                const int lastRow = std::min((ch.OutputHeight + 63) / 64, 20);
                ch.UniCursorX = pick(lastColumn + 1);
                ch.UniCursorY = pick(lastRow + 1);
                const int gain = pick(16384), offset = in(-512, 511);
                tool->uniformity().Update({gain, offset});
                model.UniUpdate(cur, static_cast<std::size_t>(32 * ch.UniCursorY + ch.UniCursorX),
                                gain, offset);
            } else if (what == 2) {
                const bool on = pick(2) == 0;
                tool->uniformity().SetEnableFlag(on);
                model.UniEnable(cur, on);
            } else {
                const BoxOperation* running = tool->runner().running();
                const bool pushWaits =
                    pushing() &&
                    (running == nullptr || running->kind() != BoxOperation::Kind::ProjectPush);
                tool->uniformity().Reset();
                model.UniReset(cur);
                // The reset goes out at once; a push still waiting behind
                // other work sends the channel's flag after it.
                if (pushWaits)
                    model.box[c].live.enable = model.tool[c].enable != 0 ? 1 : 0;
            }
        } else if (roll < 97) {
            // The operator looks for up to two seconds; the window handles
            // the box's answers meanwhile and paced lines go on.
            ReadFor(pick(2000));
        } else {
            ++faults;
            const int fault = pick(7);
            // Latency alone must fail nothing.
            faulted = faulted || fault != 0;
            switch (fault) {
            case 0:
                box->SetLatency(milliseconds(pick(4)));
                break;
            case 1:
                box->DropNextReplies(1);
                break;
            case 2:
                box->DuplicateNextReplies(1);
                break;
            case 3:
                // A mesh packet's answer comes after its wait has ended.
                box->HoldReplies(proto::reply::MeshXTaken, 1);
                break;
            case 4:
                box->SetSilent(true);
                ASSERT_TRUE(Quiesce()) << where;
                box->SetSilent(false);
                break;
            case 5:
                backendPtr->unplug();
                ASSERT_TRUE(PumpUntil([&] { return !state().connected(); })) << where;
                EXPECT_FALSE(state().waiting()) << where;
                break;
            case 6:
                backendPtr->otherDeviceChanged();
                break;
            }
        }
        if (box->HeldReplies() > 0 && pick(4) == 0) {
            // The late answer arrives.
            timers.Advance(3000);
            box->ReleaseHeld();
        }
        if (actions % 25 == 24 && state().connected())
            Check(where);
        if (HasFatalFailure())
            return;
    }
    if (state().connected())
        Check("end");
    std::printf("[ session  ] seed %llu: %d actions, %d faults, %d pushes, %d checks, %d resyncs\n",
                static_cast<unsigned long long>(seed), actions, faults, pushes, checks, resyncs);
    EXPECT_GT(checks, 0);
    EXPECT_GT(pushes, 0);
}
