// zevir2-cli's box commands: what list shows, and input that is refused
// (bad arguments, files, devices, channels) before a box is sent anything.
#include "BoxCommandFixture.h"

using namespace zevir;
using namespace zevir::test;

namespace {

class BoxCommandInputTest : public BoxCommandFixture {};

} // namespace

TEST_F(BoxCommandInputTest, ListShowsEveryBoxWithItsChannels)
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

TEST_F(BoxCommandInputTest, BadInputStopsBeforeAnyBoxIsSentAnything)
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
        {{"info", "--simulate=3", "--device", "sim:7"}, 1, "sim:7: not an attached HID device"},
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

TEST_F(BoxCommandInputTest, DevicesThatCannotBeUsedAreNamedAndNothingIsSent)
{
    Boxes(2);
    env.makeBackend = [this] { return std::make_unique<MixedBackend>(env.simulators); };
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"info", "--device", "/dev/hidraw7"}, "/dev/hidraw7: not a Zuroza box"},
        {{"info", "--device", "/dev/hidraw8"},
         "/dev/hidraw8: permission denied; install the udev rule packaging/70-zevir2.rules"},
        {{"info", "--device", "/dev/hidraw9"}, "/dev/hidraw9: held by another program"},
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
    // list shows the boxes it can open and names the others.
    const BoxRunResult list = Run({"list"});
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.out.find("sim:2  serial SIM0002\n  firmware 1.2.3"), std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("/dev/hidraw9  serial B1  FAILED"), std::string::npos) << list.out;
    EXPECT_NE(list.err.find("zevir2-cli: /dev/hidraw8: permission denied"), std::string::npos)
        << list.err;
}

TEST_F(BoxCommandInputTest, AChannelTheBoxDoesNotHaveIsRefusedOnThatBox)
{
    Boxes(1, ChannelsAt({0}));
    const BoxRunResult r = Run({"profile", "save", "1", "--channel", "2", "--simulate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the box has no CH 3"), std::string::npos) << r.err;
    EXPECT_TRUE(Frames(0, 0x0501).empty());
}
