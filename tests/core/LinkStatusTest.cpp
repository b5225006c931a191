// What Connect says when it cannot open the box (not there, or there but
// closed to this user), how the hidapi layer tells the two apart on a real
// node, and when the window hears that the link changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RefusingBackend.h"
#include "ToolFixture.h"
#include "link/HidApiBackend.h"

using namespace zevir;
using namespace zevir::test;

namespace {

class StatusView : public RecordingView {
  public:
    std::vector<OperationOutcome> outcomes;
    std::vector<bool> linkStates; // connected, at each ShowLinkState
    const ToolState* state = nullptr;

    void ShowOperationOutcome(const OperationOutcome& outcome) override
    {
        outcomes.push_back(outcome);
    }
    void ShowLinkState() override { linkStates.push_back(state && state->connected()); }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(ConnectFailure, SaysWhetherTheBoxIsMissingOrClosedToThisUser)
{
    struct Case {
        bool attached;
        std::vector<std::string> log;
        std::string outcomePart;
        bool message;
    };
    const Case cases[] = {
        {false, {"Box not found"}, "Box not found", false},
        {true,
         {"The box is attached (/dev/hidraw7), but this user may not open it.",
          "Install the udev rule packaging/70-zevir2.rules once:",
          "    sudo cp packaging/70-zevir2.rules /etc/udev/rules.d/",
          "    sudo udevadm control --reload-rules && sudo udevadm trigger",
          "then unplug and plug the box again."},
         "no permission for /dev/hidraw7",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attached ? "attached" : "absent");
        auto backend = std::make_unique<RefusingBackend>(c.attached, "/dev/hidraw7");
        RefusingBackend* refusing = backend.get();
        Tool tool(std::move(backend));
        StatusView view;
        view.state = &tool.state();
        tool.SetView(&view);

        tool.link().LinkBtnClick();

        EXPECT_EQ(refusing->opens, 1);
        EXPECT_FALSE(tool.state().connected());
        EXPECT_FALSE(tool.link().hasDevice());
        EXPECT_FALSE(view.linkConnectedCaption);
        EXPECT_EQ(view.log, c.log);
        ASSERT_EQ(view.outcomes.size(), 1u);
        EXPECT_EQ(view.outcomes[0].result, OperationResult::Failed);
        EXPECT_FALSE(view.outcomes[0].workLost);
        EXPECT_TRUE(Contains(view.outcomes[0].text, c.outcomePart)) << view.outcomes[0].text;
        if (c.message) {
            ASSERT_EQ(view.messages.size(), 1u);
            const std::string& m = view.messages[0];
            EXPECT_TRUE(Contains(m, "packaging/70-zevir2.rules")) << m;
            EXPECT_TRUE(Contains(m, "sudo cp packaging/70-zevir2.rules /etc/udev/rules.d/")) << m;
            EXPECT_TRUE(Contains(m, "sudo udevadm control --reload-rules && sudo udevadm trigger"))
                << m;
            EXPECT_TRUE(Contains(view.outcomes[0].text, "packaging/70-zevir2.rules"));
        } else {
            EXPECT_TRUE(view.messages.empty());
        }
    }
}

// A node the running user may not open: as root, the check runs in a child
// that has given up root (root may open any node).
TEST(HidNodeAccess, TellsARefusedNodeFromAMissingOrOpenOne)
{
    char path[] = "/tmp/zevir2-hidrawXXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);

    EXPECT_FALSE(HidApiBackend::NodeRefused(path));
    EXPECT_FALSE(HidApiBackend::NodeRefused("/tmp/zevir2-no-such-node/hidraw0"));

    ASSERT_EQ(::chmod(path, 0600), 0);
    bool refused = false;
    bool checked = true;
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(path, 0), 0);
        refused = HidApiBackend::NodeRefused(path);
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            ::_exit(HidApiBackend::NodeRefused(path) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        checked = WEXITSTATUS(status) != 2;
        refused = WEXITSTATUS(status) == 0;
    }
    ::unlink(path);
    if (!checked)
        GTEST_SKIP() << "cannot give up root here";
    EXPECT_TRUE(refused);
}

class LinkStateNotice : public ToolFixture {};

TEST_F(LinkStateNotice, TheWindowHearsOfEveryLinkChangeAndTheFirmwareIsKept)
{
    StatusView status;
    status.state = &state();
    tool->SetView(&status);
    tool->link().LinkBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return state().ActiveChannelMask == 0x0F && status.updates > 0; }));
    // Every reply of the connection has been handled, the version's too.
    ASSERT_TRUE(PumpUntil([&] { return Drained(); }));
    EXPECT_EQ(state().FirmwareVersion, 0x010203u);
    // Link up, version, information: each told while connected.
    ASSERT_GE(status.linkStates.size(), 3u);
    EXPECT_EQ(status.linkStates, std::vector<bool>(status.linkStates.size(), true));

    status.linkStates.clear();
    backendPtr->unplug();
    ASSERT_TRUE(PumpUntil([&] { return !state().connected() && !status.linkStates.empty(); }));
    EXPECT_FALSE(status.linkStates.back());
    ASSERT_FALSE(status.outcomes.empty());
    EXPECT_EQ(status.outcomes.front().result, OperationResult::Aborted);
    EXPECT_TRUE(Contains(status.outcomes.front().text, "Link down"));
    ASSERT_FALSE(status.linkEnabled);

    // A reconnection forgets the firmware of the earlier one until the box says it again.
    backendPtr->replug();
    // The tool has heard of the box's return: Connect is offered again.
    ASSERT_TRUE(PumpUntil([&] { return status.linkEnabled; }));
    box->SetSilent(true);
    tool->link().LinkBtnClick();
    EXPECT_TRUE(state().connected());
    EXPECT_EQ(state().FirmwareVersion, 0u);
    tool->SetView(&view);
}
