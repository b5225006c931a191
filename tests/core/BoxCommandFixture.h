// zevir2-cli's box commands run in-process against simulated boxes: an
// environment with no pauses, simulated boxes the test can fault and inspect,
// and a rig as an operator leaves it in the window.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoxConfigs.h"
#include "EventPump.h"
#include "SentFrames.h"
#include "ToolFixture.h"
#include "cli/BoxCommand.h"
#include "model/ChannelDefaults.h"
#include "tool/Tool.h"
#include "persistence/ProjectFile.h"
#include "persistence/SettingFile.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "warp/WarpModel.h"

namespace zevir::test {
using cli::BoxRunResult;
} // namespace zevir::test

namespace zevir::test {

class BoxCommandFixture : public ::testing::Test {
  protected:
    BoxCommandFixture()
    {
        // The gaps between commands are the box's concern, not these tests'.
        env.pause = [](int) {};
    }

    void Boxes(int count, const BoxConfig& config = {})
    {
        env.simulators.clear();
        for (int i = 0; i < count; ++i)
            env.simulators.push_back(std::make_shared<BoxSimulator>(config));
    }
    BoxSimulator& box(int i) { return *env.simulators.at(static_cast<std::size_t>(i)); }

    BoxRunResult Run(std::vector<std::string> args) { return cli::RunBoxCommand(args, env); }

    std::vector<ReceivedReport> Frames(int i, std::uint32_t code)
    {
        std::vector<ReceivedReport> out;
        for (const auto& r : box(i).Received())
            if (CodeOf(r) == code)
                out.push_back(r);
        return out;
    }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    void WriteFile(const char* name, const QByteArray& content)
    {
        QFile f(QString::fromStdString(Path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // A rig as an operator leaves it in the window: a warp on CH 2 and
    // values on every page of it.
    static void ShapeRig(ToolState& s)
    {
        for (int ch = 0; ch < ChannelCount; ++ch) {
            InitData(s, ch);
            s.CurrentChannel = ch;
            SetOutputResolution(s, 1920, 1080);
        }
        s.CurrentChannel = 1;
        SetGridMode(s, GridMode::Grid5x5);
        SetOutputResolution(s, 1920, 1080);
        ChannelState& c = s.current();
        c.GridOffset[4][2] = {12, -9};
        c.CornerOffset[3] = {-16, 24};
        RenewGrid(s);
        c.EdgeLeft = 120;
        c.EdgeBottomShift = 500;
        c.CornerTL = -25;
        c.GammaTrans = 26;
        c.TransOffsetG = 12;
        c.ColorGainR = 47;
        c.HZoom = 3;
        c.HPan = 2;
        c.OverLapLeft = -120;
        c.UniEnable = 1;
        c.UniGain[3 * 32 + 5] = 16383;
        c.UniOffset[3 * 32 + 5] = -512;
        s.channels[3].ColorOffsetB = 3;
        s.CurrentChannel = 0;
    }

    cli::BoxEnvironment env;
    QTemporaryDir dir;
};

// A HID layer with simulated boxes plus devices that are not what they seem:
// another USB device, a box this user may not open and one another program holds.
class MixedBackend : public HidBackend {
  public:
    explicit MixedBackend(std::vector<std::shared_ptr<BoxSimulator>> boxes)
        : sim_(std::move(boxes))
    {
    }
    std::vector<HidDeviceInfo> enumerate() override
    {
        auto found = sim_.enumerate();
        found.push_back({0x046D, 0xC52B, "/dev/hidraw7", {}});
        found.push_back({0x0416, 0xFE01, "/dev/hidraw8", "R1"});
        found.push_back({0x0416, 0xFE01, "/dev/hidraw9", "B1"});
        return found;
    }
    std::unique_ptr<HidDevice> open(std::uint16_t v, std::uint16_t p) override
    {
        return sim_.open(v, p);
    }
    std::unique_ptr<HidDevice> openPath(const std::string& path, OpenError* error) override
    {
        if (path == "/dev/hidraw7" || path == "/dev/hidraw8" || path == "/dev/hidraw9") {
            if (error != nullptr)
                *error = path == "/dev/hidraw7"   ? OpenError::NotABox
                         : path == "/dev/hidraw8" ? OpenError::Refused
                                                  : OpenError::Busy;
            return nullptr;
        }
        return sim_.openPath(path, error);
    }
    void setChangeHandler(std::function<void()> handler) override
    {
        sim_.setChangeHandler(std::move(handler));
    }
    bool stillAttached(const HidDevice& device) override { return sim_.stillAttached(device); }

  private:
    SimulatorBackend sim_;
};

} // namespace zevir::test
