// The reader thread's hand-over when the link goes down from inside a reply's
// handler: the message box of "Data was saved!" runs its own event loop, in
// which a device change releases the device while the reader still waits
// for that very handler.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "ToolFixture.h"

using namespace zevir;
using namespace zevir::test;

namespace {

// A message box that runs code while it is open, as a modal box's loop does.
class NestedLoopView : public RecordingView {
  public:
    std::function<void()> whileOpen;
    void ShowMessageDialog(const std::string& text, const std::string& caption) override
    {
        RecordingView::ShowMessageDialog(text, caption);
        if (whileOpen)
            whileOpen();
    }
};

// Ends the test program when the UI thread does not come back in time: a
// dead-lock would otherwise hang the whole run.
class DeadlockGuard {
  public:
    explicit DeadlockGuard(std::chrono::seconds limit)
        : thread_([this, limit] {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                std::fprintf(stderr, "dead-lock: the UI thread did not come back\n");
                std::abort();
            }
        })
    {
    }
    ~DeadlockGuard()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

class LinkHandOver : public ToolFixture {};

} // namespace

TEST_F(LinkHandOver, UnplugWhileAReplyHandlersMessageBoxIsOpenEndsTheLinkWithoutHanging)
{
    ConnectAndSettle();
    NestedLoopView nested;
    bool downInside = false;
    nested.whileOpen = [&] {
        backendPtr->unplug();
        downInside = PumpUntil([&] { return !state().connected(); });
    };
    tool->SetView(&nested);

    {
        DeadlockGuard guard(std::chrono::seconds(30));
        tool->saveToBox().BtnSaveMapClick(3);
        ASSERT_TRUE(PumpUntil([&] { return !nested.messages.empty(); }));
        ASSERT_TRUE(PumpUntil([&] { return !tool->link().readerRunning(); }));
    }
    EXPECT_EQ(nested.messages.front(), "ZEVIR 2: Data was saved!");
    EXPECT_TRUE(downInside);
    EXPECT_FALSE(tool->link().hasDevice());
    EXPECT_FALSE(tool->link().readerRunning());

    // The box comes back and a new connection reads and dispatches as before.
    tool->SetView(&view);
    view.linkEnabled = false;
    backendPtr->replug();
    ASSERT_TRUE(PumpUntil([&] { return view.linkEnabled; }));
    view.log.clear();
    view.updates = 0;
    ConnectAndSettle();
    EXPECT_TRUE(state().connected());
    EXPECT_TRUE(tool->link().readerRunning());
    EXPECT_EQ(state().ActiveChannelMask, 0x0F);
}
