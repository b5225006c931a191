// zevir2-cli's box commands on simulated boxes without latency: push of a
// four-channel project to one and to four boxes at once (each box on its own
// link and thread), and list of four boxes. The tool's pauses between
// commands (50 ms at connect, 100 ms gaps in the value push, 1000 ms at
// disconnect) are no-ops here: they would be nearly all of the time measured.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/BoxCommand.h"
#include "model/ChannelDefaults.h"
#include "persistence/ProjectFile.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "warp/WarpModel.h"

namespace {

using namespace zevir;

// A project of four channels, each with its own warp and page values.
QByteArray FourChannelProject()
{
    ToolState s;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        InitData(s, ch);
        s.CurrentChannel = ch;
        SetGridMode(s, GridMode::Grid5x5);
        SetOutputResolution(s, 1920, 1080);
        ChannelState& c = s.current();
        c.GridOffset[4][2] = {12 + ch, -9};
        c.CornerOffset[3] = {-16, 24 - ch};
        RenewGrid(s);
        c.EdgeLeft = 120 + ch;
        c.GammaTrans = 26;
        c.ColorGainR = 47;
        c.HZoom = 3;
        c.OverLapLeft = -120;
        c.UniEnable = 1;
        c.UniGain[3 * 32 + 5] = 16383;
    }
    s.CurrentChannel = 0;
    return EncodeProject(ProjectFromState(s));
}

cli::BoxEnvironment QuietEnvironment(int boxes)
{
    cli::BoxEnvironment env;
    env.pause = [](int) {};
    env.simulators = SimulatorBackend::MakeBoxes(boxes);
    return env;
}

void BM_PushProject(benchmark::State& state)
{
    const int boxes = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rig.zevir2"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(FourChannelProject()) < 0) {
        state.SkipWithError("cannot write the project");
        return;
    }
    file.close();
    std::vector<std::string> args{"push", path.toStdString(),
                                  "--simulate=" + std::to_string(boxes)};
    if (boxes > 1)
        args.push_back("--all");
    cli::BoxEnvironment env = QuietEnvironment(boxes);
    for (auto _ : state) {
        const cli::BoxRunResult result = cli::RunBoxCommand(args, env);
        if (result.status != 0) {
            state.SkipWithError(result.err.c_str());
            return;
        }
    }
    state.counters["boxes"] = boxes;
}
BENCHMARK(BM_PushProject)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_ListFourBoxes(benchmark::State& state)
{
    cli::BoxEnvironment env = QuietEnvironment(4);
    const std::vector<std::string> args{"list", "--simulate=4"};
    for (auto _ : state) {
        const cli::BoxRunResult result = cli::RunBoxCommand(args, env);
        if (result.status != 0) {
            state.SkipWithError(result.err.c_str());
            return;
        }
    }
}
BENCHMARK(BM_ListFourBoxes)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
