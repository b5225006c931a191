// The offline commands on files the virtual rig writes as a camera would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "AlignCliRun.h"
#include "RigSession.h"
#include "RigTruth.h"
#include "persistence/ProjectFile.h"
#include "warp/WarpCalculator.h"
#include "warp/WarpModel.h"

namespace zevir {
namespace {

using test::Cli;
using test::CliRun;
using test::Photograph;
using test::Rig2x2;
using test::ScreenArgument;

TEST(AlignCommands, PatternsThenSolveGiveAProjectThatPlacesTheContent)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("shoot");
    CliRun r = Cli({"align", "patterns", "--out", dir, "--input", "640x360"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    rig::VirtualRig rig(Rig2x2());
    Photograph(rig, dir);

    const QString project = tmp.filePath("aligned.zevir2");
    r = Cli(QStringList{"align", "solve", dir, "--out", project, "--json"} + ScreenArgument(rig));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray channels = QJsonDocument::fromJson(r.out).object()["channels"].toArray();
    ASSERT_EQ(channels.size(), 4);

    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const ProjectReadResult read = DecodeProject(f.readAll());
    ASSERT_TRUE(read.project) << read.error.message();
    ToolState state;
    std::array<MeshTable, 4> tx, ty;
    std::array<cv::Rect2d, 4> rects;
    for (int c = 0; c < 4; ++c) {
        const auto& ch = read.project->channels[static_cast<std::size_t>(c)];
        state.CurrentChannel = c;
        SetOutputResolution(state, ch.warp.OutputWidth, ch.warp.OutputHeight);
        SetGridMode(state, static_cast<GridMode>(ch.warp.GridMode));
        state.current().GridOffset = ch.warp.GridOffset;
        state.current().CornerOffset = ch.warp.CornerOffset;
        RenewGrid(state);
        CalcWarpTable(state);
        const QJsonArray rect = channels[c].toObject()["content"].toArray();
        const cv::Rect2d content(rect[0].toDouble(), rect[1].toDouble(),
                                 rect[2].toDouble() - rect[0].toDouble(),
                                 rect[3].toDouble() - rect[1].toDouble());
        const test::ContentError e =
            test::MeasureContent(rig, c, state.MeshX, state.MeshY, content);
        EXPECT_GT(e.pixels, 1000) << "CH " << c + 1;
        EXPECT_LE(e.rms, 0.5) << "CH " << c + 1;
        EXPECT_LE(e.max, 1.5) << "CH " << c + 1;
        tx[static_cast<std::size_t>(c)] = state.MeshX;
        ty[static_cast<std::size_t>(c)] = state.MeshY;
        rects[static_cast<std::size_t>(c)] = content;
    }
    // The four seams of the block, each within one output pixel.
    const std::vector<test::Seam> seams = test::MeasureSeams(rig, tx, ty, rects);
    EXPECT_EQ(seams.size(), 4u);
    for (const test::Seam& s : seams) {
        EXPECT_GT(s.samples, 20) << "CH " << s.a + 1 << " and CH " << s.b + 1;
        EXPECT_LE(s.mean, 0.5) << "CH " << s.a + 1 << " and CH " << s.b + 1;
        EXPECT_LE(s.max, 1.0) << "CH " << s.a + 1 << " and CH " << s.b + 1;
    }
    // Blend widths where the projectors overlap: CH 1's right edge, CH 2's left
    // (field order of the project: EdgeLeft, EdgeRight, ...).
    EXPECT_EQ(read.project->channels[0].values[1],
              channels[0].toObject()["blend"].toObject()["right"].toInt());
    EXPECT_GE(read.project->channels[0].values[1], 50);
    EXPECT_GE(read.project->channels[1].values[0], 50);
}

TEST(AlignCommands, AMissingCaptureEndsWithOneLineAndNoProject)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("shoot");
    ASSERT_EQ(
        Cli({"align", "patterns", "--out", dir, "--input", "320x180", "--channels", "0,1"}).status,
        0);
    QFile f(dir + "/manifest.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray frames = QJsonDocument::fromJson(f.readAll()).object()["frames"].toArray();
    ASSERT_EQ(frames.size(), 2 * 24);
    // Nothing photographed: the first capture of CH 1 is missing.
    const QString project = tmp.filePath("aligned.zevir2");
    const CliRun r = Cli({"align", "solve", dir, "--out", project});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zevir2-cli: CH 1: the capture captures/ch1-00-white.png is missing\n");
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(QFile::exists(project));
}

TEST(AlignCommands, UsageErrorsExitWithTwo)
{
    QTemporaryDir tmp;
    EXPECT_EQ(Cli({"align", "patterns", "--out", tmp.path(), "--channels", "0,4"}).status, 2);
    EXPECT_EQ(Cli({"align", "patterns", "--out", tmp.path(), "--input", "12x5"}).status, 2);
    EXPECT_EQ(Cli({"align", "solve", tmp.path(), "--out", "x.zevir2", "--grid", "4x4"}).status, 2);
    EXPECT_EQ(Cli({"align", "solve", tmp.path(), "--out", "x.zevir2", "--screen", "1,2,3"}).status,
              2);
}

} // namespace
} // namespace zevir
