// Runs zevir2-cli's align commands as a user does, on folders the virtual rig
// photographs as a camera would.
//
// ZEVIR2_CLI in the environment runs them against another build of the program.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include "RigSession.h"
#include "rig/VirtualRig.h"

namespace zevir::test {

struct CliRun {
    int status = -1;
    QByteArray out, err;
};

inline QString CliProgram()
{
    const QString other = qEnvironmentVariable("ZEVIR2_CLI");
    return other.isEmpty() ? QStringLiteral(ZEVIR2_CLI_PATH) : other;
}

// `meanwhile` runs while the program does (it may read what it writes); a
// program that has not ended after `seconds` is stopped and the test fails.
inline CliRun Cli(const QStringList& args, const QString& workingDir = {},
                  const std::function<void(QProcess&)>& meanwhile = {}, int seconds = 300)
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(CliProgram(), args);
    if (meanwhile)
        meanwhile(p);
    CliRun r;
    const bool running = p.state() != QProcess::NotRunning;
    if ((running && !p.waitForFinished(seconds * 1000)) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "zevir2-cli " << args.join(' ').toStdString()
                      << " did not end normally: " << p.errorString().toStdString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

inline rig::RigOptions Rig2x2()
{
    rig::RigOptions o;
    o.arrangement = rig::Arrangement::Block2x2;
    o.seed = 21;
    return o;
}

// Shows every pattern file on its channel and stores what the camera sees
// under captures/, as an operator with a camera would.
inline void Photograph(rig::VirtualRig& rig, const QString& dir)
{
    QFile f(dir + "/manifest.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray frames = QJsonDocument::fromJson(f.readAll()).object()["frames"].toArray();
    ASSERT_EQ(frames.size(), 4 * 28);
    const MeshTable idX = IdentityMeshX(), idY = IdentityMeshY();
    std::uint64_t n = 0;
    for (const QJsonValue& v : frames) {
        const QString file = v.toObject()["file"].toString();
        const int channel = v.toObject()["channel"].toInt();
        const QImage pattern(dir + "/" + file);
        ASSERT_EQ(pattern.size(), QSize(640, 360)) << file.toStdString();
        std::array<QImage, 4> outputs;
        outputs[static_cast<std::size_t>(channel)] =
            rig::VirtualRig::ChannelOutput(idX, idY, pattern);
        ASSERT_TRUE(test::ToImage(rig.Capture(outputs, ++n)).save(dir + "/captures/" + file));
    }
}

inline QStringList ScreenArgument(const rig::VirtualRig& rig)
{
    QStringList numbers;
    for (const QPointF& p : rig.ScreenCornersInCamera())
        numbers << QString::number(p.x(), 'f', 3) << QString::number(p.y(), 'f', 3);
    return {"--screen", numbers.join(',')};
}

} // namespace zevir::test
