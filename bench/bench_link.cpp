// The tool's side of the link: report round trips, a whole mesh upload and a
// Save to Box through the real reader thread against a zero-latency simulated
// box, Load Setting of four channels, and the window's start-up.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/TMainForm.h"
#include "app/lang/LanguageTables.h"
#include "model/NullView.h"
#include "tool/Tool.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"
#include "warp/GridModes.h"

namespace {

using namespace zevir;

// Counts the commits and saves; everything else goes nowhere.
class QuietView : public NullView {
public:
    int commits = 0;
    int saves = 0;
    void AppendLog(const std::string& line) override
    {
        if (line == "Write Done!")
            ++commits;
    }
    void ShowMessageDialog(const std::string&, const std::string&) override { ++saves; }
};

struct ConnectedTool {
    std::shared_ptr<BoxSimulator> box = std::make_shared<BoxSimulator>();
    QuietView view;
    std::unique_ptr<Tool> tool;

    bool connected = false;

    ConnectedTool()
    {
        tool = std::make_unique<Tool>(std::make_unique<SimulatorBackend>(box));
        tool->SetView(&view);
        tool->context().pause = [](int) {};
        tool->link().LinkBtnClick();
        connected = PumpUntil([&] { return tool->state().ActiveChannelMask == 0x0F; });
    }
    ~ConnectedTool() { tool->link().LinkBtnClick(); }

    // Whether `done` came true before the deadline.
    template <typename Done>
    bool PumpUntil(Done done)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

    // A chain that did not finish has no time worth reporting.
    template <typename Done>
    bool Finish(benchmark::State& bench, Done done, const char* what)
    {
        if (connected && PumpUntil(done))
            return true;
        bench.SkipWithError(connected ? what : "the box did not answer the connect");
        return false;
    }
};

// One command and its acknowledgement: write, simulator, reader thread,
// hand-over, ProcessReply.
void BM_ReportRoundTrip(benchmark::State& bench)
{
    ConnectedTool t;
    ToolState& s = t.tool->state();
    for (auto _ : bench) {
        t.tool->blendZones().SetEdgeBlend(Side::Left, 100);
        if (!t.Finish(bench, [&] { return !s.waiting(); }, "no acknowledgement"))
            break;
    }
}
BENCHMARK(BM_ReportRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MeshUpload(benchmark::State& bench)
{
    ConnectedTool t;
    CalcWarpTable(t.tool->state());
    for (auto _ : bench) {
        const int before = t.view.commits;
        t.tool->meshUpload().SendTable();
        if (!t.Finish(bench, [&] { return t.view.commits > before; }, "mesh upload not committed"))
            break;
    }
    bench.counters["reports"] = 85;
}
BENCHMARK(BM_MeshUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveToBox(benchmark::State& bench)
{
    ConnectedTool t;
    for (auto _ : bench) {
        const int before = t.view.saves;
        t.tool->saveToBox().BtnSaveMapClick(0);
        if (!t.Finish(
                bench, [&] { return t.view.saves > before && !t.tool->state().waiting(); },
                "Save to Box not done"))
            break;
    }
}
BENCHMARK(BM_SaveToBox)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSettingFourChannels(benchmark::State& bench)
{
    ConnectedTool t;
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.pxw");
    ToolState& s = t.tool->state();
    for (int ch = 0; ch < ChannelCount; ++ch) {
        s.CurrentChannel = ch;
        SetGridMode(s, GridModeFrom(3 + ch % 3));
        s.current().GridOffset[4][4] = {12, -9};
        RenewGrid(s);
    }
    s.CurrentChannel = 0;
    if (!t.tool->settings().SaveSetting(path)) {
        bench.SkipWithError("setting file not written");
        return;
    }
    for (auto _ : bench) {
        if (!t.tool->settings().LoadSetting(path)) {
            bench.SkipWithError("setting file not loaded");
            break;
        }
        if (!t.Finish(bench, [&] { return !s.waiting(); }, "uploads of the load not done"))
            break;
    }
}
BENCHMARK(BM_LoadSettingFourChannels)->Unit(benchmark::kMillisecond)->UseRealTime();

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Creating the window, languages included, until it is shown.
void BM_StartUpToShownWindow(benchmark::State& bench)
{
    QTemporaryDir dir;
    long rss = 0;
    for (auto _ : bench) {
        QFile::remove(dir.filePath("Languages.ini"));
        QFile::remove(dir.filePath("System.ini"));
        Tool tool(std::make_unique<SimulatorBackend>());
        LanguageTables languages(dir.path());
        TMainForm form(tool, languages);
        form.show();
        QCoreApplication::processEvents();
        rss = ResidentKiB();
    }
    bench.counters["resident_MiB"] = static_cast<double>(rss) / 1024.0;
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
