// zevir2-cli's box commands run in-process against simulated boxes: the
// frames each box receives, the exit status and what is printed.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BoxConfigs.h"
#include "EventPump.h"
#include "SentFrames.h"
#include "ToolFixture.h"
#include "cli/BoxCommand.h"
#include "core/ChannelDefaults.h"
#include "core/Tool.h"
#include "persistence/ProjectFile.h"
#include "persistence/SettingFile.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"
#include "warp/WarpModel.h"

using namespace zevir;
using namespace zevir::test;
using zevir::cli::BoxRunResult;

namespace {

class BoxCommandsTest : public ::testing::Test {
  protected:
    BoxCommandsTest()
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
        SetGridMode(s, 3);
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

} // namespace

TEST_F(BoxCommandsTest, ListShowsEveryBoxWithItsChannels)
{
    Boxes(2);
    BoxConfig two = ChannelsAt({0, 2}, 602);
    two.version = {2, 0, 7};
    two.output[2] = {1280, 800};
    env.simulators.push_back(std::make_shared<BoxSimulator>(two));

    const BoxRunResult text = Run({"list", "--simulate=3"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("sim:3  serial SIM0003\n"
                            "  firmware 2.0.7  model 0x025A\n"
                            "  CH 1  output 1920x1080  input 1920x1080\n"
                            "  CH 3  output 1280x800  input 1920x1080\n"),
              std::string::npos)
        << text.out;

    const BoxRunResult json = Run({"list", "--simulate=3", "--json"});
    ASSERT_EQ(json.status, 0);
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    const QJsonArray boxes = root["boxes"].toArray();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].toObject()["path"].toString(), "sim:1");
    EXPECT_EQ(boxes[1].toObject()["serial"].toString(), "SIM0002");
    EXPECT_EQ(boxes[2].toObject()["model"].toInt(), 602);
    EXPECT_EQ(boxes[2].toObject()["channels"].toArray().size(), 2);
    EXPECT_EQ(boxes[0].toObject()["channels"].toArray().size(), 4);
}

TEST_F(BoxCommandsTest, BadInputStopsBeforeAnyBoxIsSentAnything)
{
    WriteFile("junk.pxw", QByteArray(200, 'x'));
    ToolState rig;
    ShapeRig(rig);
    QJsonObject newer = QJsonDocument::fromJson(EncodeProject(ProjectFromState(rig))).object();
    newer["version"] = 99;
    WriteFile("newer.zevir2", QJsonDocument(newer).toJson());
    Project bad = ProjectFromState(rig);
    bad.channels[2].values[0] = 30; // EdgeLeft: neither 0 nor within 50..800
    WriteFile("bad.zevir2", EncodeProject(bad));

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"save-slot", "0", "--simulate=3", "--all"}, 2, "slot must be 1 to 10, not '0'"},
        {{"save-slot", "11", "--simulate=3", "--all"}, 2, "slot must be 1 to 10, not '11'"},
        {{"push", Path("junk.pxw"), "--save-slot", "12", "--simulate=3", "--all"}, 2, "slot"},
        {{"registers", "write", "1A=3F", "100=01", "--simulate=3", "--all"},
         2,
         "register '100' is outside the bank"},
        {{"registers", "read", "1G0", "--simulate=3", "--all"}, 2, "bank must be 00 to FF"},
        {{"profile", "save", "6", "--channel", "0", "--simulate=3", "--all"},
         2,
         "profile must be 1 to 5"},
        {{"reset", "--simulate=3", "--all-boxes"}, 2, "reset needs either --channel C"},
        {{"info", "--simulate=3"}, 2, "3 boxes are attached (sim:1, sim:2, sim:3)"},
        {{"info", "--simulate=3", "--device", "sim:7"}, 1, "sim:7 is not an attached HID device"},
        {{"info", "--simulate=3", "--serial", "X"}, 1, "no attached box has serial number X"},
        {{"push", Path("junk.pxw"), "--simulate=3", "--all"},
         3,
         "junk.pxw: refused: neither a setting file (.pxw) nor a project file (.zevir2)"},
        {{"push", Path("newer.zevir2"), "--simulate=3", "--all"}, 3, "version"},
        {{"push", Path("bad.zevir2"), "--simulate=3", "--all"},
         3,
         "bad.zevir2: refused: CH 3: field \"EdgeLeft\""},
        {{"push", Path("missing.pxw"), "--simulate=3", "--all"}, 3, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Boxes(3);
        const BoxRunResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("zevir2-cli: ", 0), 0u) << r.err;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(box(i).ReceivedCount(), 0u) << "box " << i;
    }
}

TEST_F(BoxCommandsTest, DevicesThatCannotBeUsedAreNamedAndNothingIsSent)
{
    Boxes(2);
    env.makeBackend = [this] { return std::make_unique<MixedBackend>(env.simulators); };
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"info", "--device", "/dev/hidraw7"}, "/dev/hidraw7 is not a Zuroza box"},
        {{"info", "--device", "/dev/hidraw8"},
         "/dev/hidraw8: permission denied; install the udev rule packaging/70-zevir2.rules"},
        {{"info", "--device", "/dev/hidraw9"}, "/dev/hidraw9 is held by another program"},
        // Every box at once: one that cannot be opened stops all of them.
        {{"reset", "--all-boxes", "--channel", "0"}, "/dev/hidraw8: permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const BoxRunResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(box(0).ReceivedCount() + box(1).ReceivedCount(), 0u);
    }
}

TEST_F(BoxCommandsTest, PushOfASettingFileUploadsEveryReportedChannel)
{
    Boxes(1, ChannelsAt({0, 1, 3}));
    ToolState s;
    ShapeRig(s);
    const std::vector<std::uint8_t> image = SerializeSettingFile(s);
    WriteFile("rig.pxw", QByteArray(reinterpret_cast<const char*>(image.data()),
                                    static_cast<qsizetype>(image.size())));

    const BoxRunResult r = Run({"push", Path("rig.pxw"), "--simulate"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("rig.pxw pushed to CH 1, CH 2, CH 4"), std::string::npos) << r.out;
    // One commit per reported channel: code 0x1003, the channel in bytes 9..12;
    // the current channel (the lowest) goes last.
    const auto commits = Frames(0, 0x1003);
    ASSERT_EQ(commits.size(), 3u);
    const std::uint8_t order[] = {1, 3, 0};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(commits[k].bytes[5], 0x03);
        EXPECT_EQ(commits[k].bytes[6], 0x10);
        EXPECT_EQ(commits[k].bytes[9], order[k]);
    }
    EXPECT_EQ(Frames(0, 0x1001).size(), 3u * 42u);
    EXPECT_NE(box(0).MeshX(1).words, IdentityMeshX().words);
    EXPECT_EQ(box(0).MeshX(0).words, IdentityMeshX().words);
    EXPECT_EQ(box(0).CommitCount(2), 0);
}

TEST_F(BoxCommandsTest, AProjectSavedInTheWindowAndPushedLeavesTheBoxAsTheWindowDoes)
{
    // The window's Save Setting with a project name, and its Load Setting of
    // that project on a linked box.
    auto windowBox = std::make_shared<BoxSimulator>();
    RecordingView view;
    {
        Tool window(std::make_unique<SimulatorBackend>(windowBox));
        window.SetView(&view);
        window.context().pause = [](int) {};
        ShapeRig(window.state());
        ASSERT_TRUE(window.projects().SaveProject(QString::fromStdString(Path("rig.zevir2"))));
        for (int ch = 0; ch < ChannelCount; ++ch)
            InitData(window.state(), ch);
        window.link().LinkBtnClick();
        ASSERT_TRUE(PumpUntil([&] { return view.updates > 0; }));
        ASSERT_TRUE(window.projects().LoadProject(QString::fromStdString(Path("rig.zevir2"))));
        ASSERT_TRUE(PumpUntil([&] { return !window.state().waiting(); }));
        window.link().LinkBtnClick();
    }
    ASSERT_TRUE(view.errors.empty()) << view.errors.front();

    Boxes(1);
    const BoxRunResult r = Run({"push", Path("rig.zevir2"), "--simulate"});
    ASSERT_EQ(r.status, 0) << r.err;
    BoxSimulator& cliBox = box(0);
    for (int ch = 0; ch < ChannelCount; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(cliBox.MeshX(ch).words, windowBox->MeshX(ch).words);
        EXPECT_EQ(cliBox.MeshY(ch).words, windowBox->MeshY(ch).words);
        EXPECT_EQ(cliBox.Uniformity(ch), windowBox->Uniformity(ch));
    }
    EXPECT_EQ(cliBox.TextLines(), windowBox->TextLines());
    // And those are the project's values, not the defaults.
    EXPECT_EQ(cliBox.LastText(1, "LEB")->text, "S00LEB+120");
    EXPECT_EQ(cliBox.LastText(1, "OLE")->text, "S00OLE-120");
    EXPECT_EQ(cliBox.LastText(3, "EOB")->text, "S00EOB+003");
    EXPECT_EQ(cliBox.Uniformity(1).gain[3 * 32 + 5], 16383);
}

TEST_F(BoxCommandsTest, EveryBoxAtOnceReportsPerBoxAndFailsWhenOneFails)
{
    Boxes(3);
    ToolState s;
    ShapeRig(s);
    const std::vector<std::uint8_t> image = SerializeSettingFile(s);
    WriteFile("rig.pxw", QByteArray(reinterpret_cast<const char*>(image.data()),
                                    static_cast<qsizetype>(image.size())));
    // The second box takes the first mesh commit but never confirms it.
    box(1).SetLatencyFor(0x1003, std::chrono::milliseconds(60000));

    const BoxRunResult r = Run({"push", Path("rig.pxw"), "--simulate=3", "--all", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("zevir2-cli: sim:2: CH 2: mesh upload stopped after 84 of 85 reports"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const QJsonArray boxes =
        QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["boxes"].toArray();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].toObject()["status"].toInt(), 0);
    EXPECT_EQ(boxes[1].toObject()["status"].toInt(), 1);
    EXPECT_EQ(boxes[2].toObject()["status"].toInt(), 0);

    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Frames(i, 0x1003).size(), 4u);
        EXPECT_EQ(box(i).MeshX(1).words, box(0).MeshX(1).words);
        EXPECT_NE(box(i).MeshX(1).words, IdentityMeshX().words);
    }
    // The stuck box saw one whole chain and nothing of the later channels.
    EXPECT_EQ(Frames(1, 0x1003).size(), 1u);
    EXPECT_EQ(Frames(1, 0x1001).size(), 42u);
    for (int ch : {0, 2, 3})
        EXPECT_EQ(box(1).CommitCount(ch), 0) << ch;
}

TEST_F(BoxCommandsTest, SaveSlotRunsSaveToBoxOnTheChosenChannel)
{
    Boxes(2);
    const BoxRunResult r = Run({"save-slot", "10", "--channel", "2", "--simulate=2", "--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Frames(i, 0x1004).size(), 6u);
        EXPECT_EQ(Frames(i, 0x1005).size(), 6u);
        const auto saves = Frames(i, 0x0401);
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves[0].bytes[5], 0x01);
        EXPECT_EQ(saves[0].bytes[6], 0x04);
        EXPECT_EQ(saves[0].bytes[9], 2);
        EXPECT_EQ(saves[0].bytes[10], 9);
        const auto lines = Lines(box(i).Received());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "S00WPM+015"), lines.end());
        ASSERT_TRUE(box(i).Slot(9).has_value());
        EXPECT_EQ(box(i).Slot(9)->channel, 2);
    }
    EXPECT_NE(r.out.find("Saved to slot 10"), std::string::npos) << r.out;
}

TEST_F(BoxCommandsTest, PushThenSaveSlot)
{
    Boxes(1);
    ToolState s;
    ShapeRig(s);
    WriteFile("rig.zevir2", EncodeProject(ProjectFromState(s)));
    const BoxRunResult r = Run({"push", Path("rig.zevir2"), "--save-slot", "3", "--simulate"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto saves = Frames(0, 0x0401);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].bytes[10], 2);
    ASSERT_TRUE(box(0).Slot(2).has_value());
    EXPECT_EQ(box(0).Slot(2)->meshX.words, box(0).MeshX(0).words);
}

TEST_F(BoxCommandsTest, ProfileAndResetSendTheWindowsCommands)
{
    struct Case {
        std::vector<std::string> args;
        std::uint32_t code;
        std::uint8_t byte9, byte10;
        std::string line; // for a TextCommand
    };
    const std::vector<Case> cases = {
        {{"profile", "save", "3", "--channel", "1"}, 0x0501, 1, 2, ""},
        {{"profile", "load", "5", "--channel", "3"}, 0x0502, 3, 4, ""},
        {{"reset", "--channel", "2"}, 0x3001, 2, 0, "S00RXT+001"},
        {{"reset", "--all"}, 0x0102, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Boxes(1);
        std::vector<std::string> args = c.args;
        args.push_back("--simulate");
        const BoxRunResult r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<ReceivedReport> sent;
        for (const auto& f : Frames(0, c.code))
            if (c.line.empty() || LineOf(f) == c.line)
                sent.push_back(f);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].bytes[5], c.code & 0xFF);
        EXPECT_EQ(sent[0].bytes[6], (c.code >> 8) & 0xFF);
        if (c.code != 0x0102) {
            EXPECT_EQ(sent[0].bytes[9], c.byte9);
        }
        if (c.code != 0x0102 && c.line.empty()) {
            EXPECT_EQ(sent[0].bytes[10], c.byte10);
        }
    }
    Boxes(1);
    EXPECT_EQ(Run({"reset", "--all", "--simulate"}).status, 0);
    EXPECT_EQ(box(0).ResetAllCount(), 1);
}

TEST_F(BoxCommandsTest, AChannelTheBoxDoesNotHaveIsRefusedOnThatBox)
{
    Boxes(1, ChannelsAt({0}));
    const BoxRunResult r = Run({"profile", "save", "1", "--channel", "2", "--simulate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the box has no CH 3"), std::string::npos) << r.err;
    EXPECT_TRUE(Frames(0, 0x0501).empty());
}

TEST_F(BoxCommandsTest, RegistersWriteSelectsTheBankWritesAndReadsBack)
{
    Boxes(1);
    const BoxRunResult r = Run(
        {"registers", "write", "--bank", "02", "30=3F", "0x31=10", "--channel", "1", "--simulate"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("30 = 3F, read back 3F\n31 = 10, read back 10"), std::string::npos)
        << r.out;
    // The single-pair writes are the command's; the connect and the
    // return to normal display write several pairs at once.
    std::vector<ReceivedReport> writes;
    for (const auto& f : Frames(0, 0x2001))
        if (f.bytes[10] == 1)
            writes.push_back(f);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(PairsOf(writes[0]), (Pairs{{0x00, 0x02}}));
    EXPECT_EQ(PairsOf(writes[1]), (Pairs{{0x30, 0x3F}}));
    EXPECT_EQ(PairsOf(writes[2]), (Pairs{{0x31, 0x10}}));
    EXPECT_EQ(writes[1].bytes[9], 1);
    // Each write is read back in bank 2: byte 11 names the bank, byte 33 the register.
    const auto reads = Frames(0, 0x2002);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[2].bytes[9], 1);
    EXPECT_EQ(reads[2].bytes[11], 2);
    EXPECT_EQ(reads[2].bytes[33], 0x31);
    EXPECT_EQ(box(0).Register(1, 2, 0x30), 0x3F);
    EXPECT_EQ(box(0).Register(1, 2, 0x31), 0x10);
}

TEST_F(BoxCommandsTest, RegistersReadShowsTheLowerHalfOfTheBank)
{
    Boxes(1);
    box(0).SetRegister(0, 5, 0x12, 0xAB);
    box(0).SetRegister(0, 5, 0x7F, 0x01);
    const BoxRunResult r = Run({"registers", "read", "05", "--simulate", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto reads = Frames(0, 0x2002);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back().bytes[10], 0x80);
    EXPECT_EQ(reads.back().bytes[11], 5);
    EXPECT_EQ(reads.back().bytes[33 + 2 * 0x7F], 0x7F);
    const QJsonArray values = QJsonDocument::fromJson(QByteArray::fromStdString(r.out))
                                  .object()["boxes"]
                                  .toArray()[0]
                                  .toObject()["registers"]
                                  .toArray();
    ASSERT_EQ(values.size(), 128);
    EXPECT_EQ(values[0].toInt(), 5);
    EXPECT_EQ(values[0x12].toInt(), 0xAB);
    EXPECT_EQ(values[0x7F].toInt(), 0x01);

    const BoxRunResult text = Run({"registers", "read", "5", "--simulate"});
    EXPECT_NE(text.out.find("10: 00 00 AB 00"), std::string::npos) << text.out;
}

TEST_F(BoxCommandsTest, RecordWritesEachBoxsReportsToItsOwnFile)
{
    Boxes(2);
    const std::string record = Path("session.txt");
    const BoxRunResult r = Run({"info", "--simulate=2", "--all", "--record", record});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* suffix : {".sim-1", ".sim-2"}) {
        QFile f(QString::fromStdString(record + suffix));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << suffix;
        const QList<QByteArray> lines = f.readAll().split('\n');
        ASSERT_GE(lines.size(), 2);
        // The first report out is GetVersion: "<us> out " and 513 bytes as hex.
        const QList<QByteArray> first = lines[0].split(' ');
        ASSERT_EQ(first.size(), 3);
        EXPECT_EQ(first[1], "out");
        EXPECT_EQ(first[2].size(), 1026);
        EXPECT_EQ(first[2].left(18), "000000000001000000");
    }
}

TEST_F(BoxCommandsTest, AnUnpluggedBoxFailsAndTheOthersFinish)
{
    Boxes(3);
    // The middle box holds back its answer to the first uniformity packet of
    // Save to Box and is pulled out while the tool waits for it.
    BoxSimulator* middle = &box(1);
    middle->SetLatencyFor(0x1004, std::chrono::milliseconds(60000));
    std::thread unplug([middle] {
        for (std::size_t seen = 1; middle->WaitForReceivedCount(seen, std::chrono::seconds(30));
             ++seen) {
            const auto codes = middle->ReceivedCodes();
            if (std::find(codes.begin(), codes.end(), 0x1004u) != codes.end()) {
                middle->Unplug();
                return;
            }
        }
    });
    const BoxRunResult r = Run({"save-slot", "1", "--simulate=3", "--all"});
    unplug.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("zevir2-cli: sim:2: Link down"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Frames(0, 0x0401).size(), 1u);
    EXPECT_EQ(Frames(2, 0x0401).size(), 1u);
    EXPECT_TRUE(Frames(1, 0x0401).empty());
}
