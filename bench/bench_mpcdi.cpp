// MPCDI import and export of four 1920 x 1080 channels, whole and stage by
// stage. The import reads two kinds of file: the tool's own export (warps in
// the 16-pixel mesh layout, 16-bit alpha maps) and a camera system's (one
// warp sample per output pixel, 8-bit alpha maps). The whole runs report
// where their time goes as counters (seconds per run); the stage runs take
// one stage alone on the same data.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "model/ChannelDefaults.h"
#include "persistence/AlphaRamp.h"
#include "persistence/MeshExport.h"
#include "persistence/MeshFormat.h"
#include "persistence/MpcdiExport.h"
#include "persistence/MpcdiImport.h"
#include "persistence/PfmImage.h"
#include "persistence/PfmWarpMap.h"
#include "persistence/ProjectFile.h"
#include "persistence/ZipArchive.h"
#include "warp/GridModes.h"

namespace {

using namespace zevir;
using Clock = std::chrono::steady_clock;

constexpr int Width = 1920;
constexpr int Height = 1080;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void SetValue(ProjectChannel& ch, const char* name, std::int32_t value)
{
    for (std::size_t i = 0; i < ProjectValueFields.size(); ++i)
        if (std::strcmp(ProjectValueFields[i].name, name) == 0)
            ch.values[i] = value;
}

// Four 1920 x 1080 channels in 17x17, each with a bow of its own and blend
// zones on the sides a row of four projectors shares.
Project FourChannels()
{
    ToolState s;
    for (int ch = 0; ch < ChannelCount; ++ch)
        InitData(s, ch);
    Project p = ProjectFromState(s);
    const double pi = std::acos(-1.0);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        ProjectChannel& c = p.channels[static_cast<std::size_t>(ch)];
        c.warp = {Width, Height, static_cast<std::int32_t>(GridMode::Grid17x17), {}, {}};
        for (int i = 1; i < GridSize - 1; ++i)
            for (int j = 1; j < GridSize - 1; ++j) {
                const double bow = std::sin(pi * i / 16) * std::sin(pi * j / 16);
                c.warp.GridOffset[i][j] = {static_cast<std::int32_t>(std::lround((ch + 4) * bow)),
                                           static_cast<std::int32_t>(std::lround(6 * bow))};
            }
        if (ch > 0)
            SetValue(c, "EdgeLeft", 240);
        if (ch < ChannelCount - 1)
            SetValue(c, "EdgeRight", 240);
    }
    return p;
}

std::vector<std::uint8_t> Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// A camera system's file: every output pixel's picture position, and 8-bit
// alpha maps with a 240-pixel ramp on the shared sides.
std::vector<std::uint8_t> CameraSystemArchive()
{
    std::string xml = "<?xml version=\"1.0\"?>\n<MPCDI profile=\"2d\" geometry=\"1\" "
                      "version=\"2.0\">\n<display><buffer id=\"wall\" xResolution=\"7680\" "
                      "yResolution=\"1080\">\n";
    std::vector<ZipMember> members(1);
    for (int k = 0; k < ChannelCount; ++k) {
        const std::string id = "P" + std::to_string(k + 1);
        xml += "<region id=\"" + id + "\" x=\"" + std::to_string(0.25 * k) +
               "\" y=\"0\" xSize=\"0.25\" ySize=\"1\" xResolution=\"1920\" "
               "yResolution=\"1080\"/>\n";
        std::vector<std::uint8_t> pfm;
        const std::string head = "PF\n1920 1080\n-1.0\n";
        pfm.assign(head.begin(), head.end());
        pfm.reserve(pfm.size() + static_cast<std::size_t>(Width) * Height * 12);
        for (int j = Height - 1; j >= 0; --j)
            for (int i = 0; i < Width; ++i) {
                const double x = i / (Width - 1.0) * 2 - 1, y = j / (Height - 1.0) * 2 - 1;
                const double k2 = 1 + 0.03 * (x * x + 0.3 * y * y);
                const float uv[3] = {static_cast<float>((x * k2 + 1) / 2),
                                     static_cast<float>((y * k2 + 0.01 * k * (1 - x * x) + 1) / 2),
                                     0.0f};
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(uv);
                pfm.insert(pfm.end(), bytes, bytes + sizeof uv);
            }
        QImage alpha(Width, Height, QImage::Format_Grayscale8);
        for (int y = 0; y < Height; ++y) {
            uchar* line = alpha.scanLine(y);
            for (int x = 0; x < Width; ++x) {
                double a = 1.0;
                if (k > 0 && x < 240)
                    a *= (x + 0.5) / 240;
                if (k < ChannelCount - 1 && Width - 1 - x < 240)
                    a *= (Width - 1 - x + 0.5) / 240;
                line[x] = static_cast<uchar>(std::lround(a * 255));
            }
        }
        members.push_back({id + ".pfm", std::move(pfm)});
        members.push_back({id + "_alpha.png", Png(alpha)});
    }
    xml += "</buffer></display>\n<files>\n";
    for (int k = 0; k < ChannelCount; ++k) {
        const std::string id = "P" + std::to_string(k + 1);
        xml += "<fileset region=\"" + id + "\"><geometryWarpFile><path>" + id +
               ".pfm</path></geometryWarpFile><alphaMap><path>" + id +
               "_alpha.png</path><componentDepth>1</componentDepth><bitDepth>8</bitDepth>"
               "</alphaMap></fileset>\n";
    }
    xml += "</files>\n</MPCDI>\n";
    members.front() = {MpcdiXmlName, {xml.begin(), xml.end()}};
    std::string error;
    return WriteZip(members, error).value_or(std::vector<std::uint8_t>{});
}

const std::vector<std::uint8_t>& Archive(int kind)
{
    static const std::vector<std::uint8_t> own = [] {
        std::string error;
        return ExportMpcdi(FourChannels(), {true, true, true, true}, error)
            .value_or(std::vector<std::uint8_t>{});
    }();
    static const std::vector<std::uint8_t> camera = CameraSystemArchive();
    return kind == 0 ? own : camera;
}

const char* KindLabel(int kind)
{
    return kind == 0 ? "own export" : "per-pixel warps";
}

// Reading and fitting the whole file; counters: opening the archive and its
// document, decoding the regions (unpacking, PFM, PNG, measuring the alpha
// maps), fitting.
void BM_MpcdiImport(benchmark::State& bench)
{
    const int kind = static_cast<int>(bench.range(0));
    const std::vector<std::uint8_t>& archive = Archive(kind);
    const Project base = FourChannels();
    double open = 0, decode = 0, fit = 0;
    std::size_t fitted = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        auto documentRead = start;
        const MpcdiSteps read = [&](int done, int) {
            if (done == 0)
                documentRead = Clock::now();
            return true;
        };
        std::string error;
        const auto content = ReadMpcdi(archive, {}, error, read);
        const auto decoded = Clock::now();
        if (!content) {
            bench.SkipWithError(error.c_str());
            return;
        }
        const MpcdiImport import = FitMpcdi(*content, {}, base);
        const auto end = Clock::now();
        fitted = import.fits.size();
        open += Seconds(start, documentRead);
        decode += Seconds(documentRead, decoded);
        fit += Seconds(decoded, end);
    }
    if (fitted != 4)
        bench.SkipWithError("not four channels");
    const auto avg = benchmark::Counter::kAvgIterations;
    bench.counters["open_s"] = benchmark::Counter(open, avg);
    bench.counters["decode_s"] = benchmark::Counter(decode, avg);
    bench.counters["fit_s"] = benchmark::Counter(fit, avg);
    bench.counters["MB"] = static_cast<double>(archive.size()) / (1 << 20);
    bench.SetLabel(KindLabel(kind));
}
BENCHMARK(BM_MpcdiImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The decoding stages of the import alone, over the four regions:
// 0 unpacking the members, 1 reading the PFM warps, 2 decoding the PNG alpha
// maps, 3 measuring the blend zones, 4 the warp maps and their fits.
void BM_MpcdiImportStage(benchmark::State& bench)
{
    const int kind = static_cast<int>(bench.range(0));
    const int stage = static_cast<int>(bench.range(1));
    const std::vector<std::uint8_t>& archive = Archive(kind);
    std::string error;
    const auto content = ReadMpcdi(archive, {}, error);
    if (!content) {
        bench.SkipWithError(error.c_str());
        return;
    }
    // The members as stored, for the stages that start from bytes.
    std::vector<std::vector<std::uint8_t>> warps, alphas;
    std::vector<QImage> images;
    {
        ZipReader zip;
        zip.Open(archive);
        for (const MpcdiRegionData& r : content->regions) {
            warps.push_back(zip.Read(r.region.warpPath).value_or(std::vector<std::uint8_t>{}));
            alphas.push_back(zip.Read(r.region.alphaPath).value_or(std::vector<std::uint8_t>{}));
            images.push_back(QImage::fromData(alphas.back().data(),
                                              static_cast<int>(alphas.back().size()), "PNG"));
        }
    }
    for (auto _ : bench) {
        for (std::size_t k = 0; k < content->regions.size(); ++k) {
            const MpcdiRegion& r = content->regions[k].region;
            switch (stage) {
            case 0: {
                ZipReader zip;
                zip.Open(archive);
                benchmark::DoNotOptimize(zip.Read(r.warpPath));
                benchmark::DoNotOptimize(zip.Read(r.alphaPath));
                break;
            }
            case 1:
                benchmark::DoNotOptimize(ReadPfm(warps[k], error));
                break;
            case 2: {
                QByteArray png(reinterpret_cast<const char*>(alphas[k].data()),
                               static_cast<qsizetype>(alphas[k].size()));
                QBuffer buffer(&png);
                QImageReader reader(&buffer);
                QImage image;
                reader.read(&image);
                benchmark::DoNotOptimize(image.constBits());
                break;
            }
            case 3:
                benchmark::DoNotOptimize(MeasureAlphaMap(images[k], r.width, r.height));
                break;
            default: {
                const WarpMap map = WarpMapFromPfm(content->regions[k].warp, r.width, r.height);
                benchmark::DoNotOptimize(FitWarp(map, r.width, r.height));
                break;
            }
            }
        }
    }
    static const char* const names[] = {"unpack", "PFM", "PNG decode", "alpha measure", "fit"};
    bench.SetLabel(std::string(KindLabel(kind)) + ": " + names[stage]);
}
BENCHMARK(BM_MpcdiImportStage)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

// Writing the four channels as one archive in memory; counters: the
// channels' members (tables, PFM, alpha map, PNG) and packing the archive.
void BM_MpcdiExport(benchmark::State& bench)
{
    const Project project = FourChannels();
    double members = 0, pack = 0;
    std::size_t bytes = 0;
    for (auto _ : bench) {
        const auto start = Clock::now();
        auto made = start;
        const MpcdiExportSteps steps = [&](int done, int total) {
            if (done == total)
                made = Clock::now();
            return true;
        };
        std::string error;
        const auto archive = ExportMpcdi(project, {true, true, true, true}, error, steps);
        const auto end = Clock::now();
        if (!archive) {
            bench.SkipWithError(error.c_str());
            return;
        }
        bytes = archive->size();
        members += Seconds(start, made);
        pack += Seconds(made, end);
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    bench.counters["members_s"] = benchmark::Counter(members, avg);
    bench.counters["zip_s"] = benchmark::Counter(pack, avg);
    bench.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_MpcdiExport)->Unit(benchmark::kMillisecond);

// The export's stages alone, over the four channels: 0 the mesh tables as
// Load Setting computes them and their PFM, 1 drawing the alpha maps,
// 2 encoding them as PNG.
void BM_MpcdiExportStage(benchmark::State& bench)
{
    const int stage = static_cast<int>(bench.range(0));
    const Project project = FourChannels();
    const std::vector<std::uint8_t> image = WarpSettingImage(project);
    std::vector<EdgeZones> zones(ChannelCount);
    for (std::size_t ch = 0; ch < zones.size(); ++ch) {
        const ProjectChannel& c = project.channels[ch];
        for (std::size_t i = 0; i < ProjectValueFields.size(); ++i) {
            const std::string name = ProjectValueFields[i].name;
            if (name == "EdgeLeft")
                zones[ch].width[0] = c.values[i];
            else if (name == "EdgeRight")
                zones[ch].width[1] = c.values[i];
        }
    }
    std::vector<QImage> maps;
    for (const EdgeZones& z : zones)
        maps.push_back(DrawAlphaMap(z, Width, Height));
    for (auto _ : bench) {
        for (int ch = 0; ch < ChannelCount; ++ch) {
            const auto c = static_cast<std::size_t>(ch);
            if (stage == 0)
                benchmark::DoNotOptimize(MeshPfm(ComputeMeshForChannel(image, ch)));
            else if (stage == 1)
                benchmark::DoNotOptimize(DrawAlphaMap(zones[c], Width, Height).constBits());
            else
                benchmark::DoNotOptimize(Png(maps[c]));
        }
    }
    static const char* const names[] = {"tables and PFM", "alpha draw", "PNG encode"};
    bench.SetLabel(names[stage]);
}
BENCHMARK(BM_MpcdiExportStage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
