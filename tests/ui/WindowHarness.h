// The whole window on a simulated box, built offscreen: a Tool with a
// SimulatorBackend, the language files in a temporary folder and the main
// window, plus helpers that connect and wait until the box has answered
// everything it was sent.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EventPump.h"
#include "SentFrames.h"
#include "app/TMainForm.h"
#include "app/lang/LanguageTables.h"
#include "tool/Tool.h"
#include "protocol/Protocol.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatorBackend.h"

namespace zevir::test {

class WindowHarness {
  public:
    explicit WindowHarness(const BoxConfig& config = {})
        : box(std::make_shared<BoxSimulator>(config))
    {
        tool = std::make_unique<Tool>(std::make_unique<SimulatorBackend>(box));
        // The box's gaps between commands are not what these tests look at.
        tool->context().pause = [](int) {};
        languages = std::make_unique<LanguageTables>(dir.path());
        form = std::make_unique<TMainForm>(*tool, *languages);
    }

    ~WindowHarness()
    {
        if (tool->state().connected())
            tool->link().LinkBtnClick();
        form.reset();
        languages.reset();
        tool.reset();
    }

    bool Show()
    {
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }

    // Nothing outstanding: no reply queued, no acknowledgement awaited.
    bool Idle() const { return box->QueuedReplies() == 0 && !tool->state().waiting(); }

    bool WaitIdle(int timeoutMs = test::DefaultDeadlineMs)
    {
        // A reply read just now may still be on its way to the window: the
        // reader is back in its read only once the hand-over has returned.
        return test::PumpUntil(
            [this] { return Idle() && (box->Drained() || !tool->link().readerRunning()); },
            timeoutMs);
    }

    // Connects and waits until the information reply has set up the channels.
    bool Connect()
    {
        tool->link().LinkBtnClick();
        if (!test::PumpUntil([this] { return tool->state().ActiveChannelMask != 0 && Idle(); }))
            return false;
        return WaitIdle();
    }

    std::vector<ReceivedReport> Received(std::uint32_t code) const
    {
        std::vector<ReceivedReport> out;
        for (const auto& r : box->Received())
            if (r.code() == code)
                out.push_back(r);
        return out;
    }

    std::vector<std::uint32_t> Codes() const { return box->ReceivedCodes(); }

    QTemporaryDir dir;
    std::shared_ptr<BoxSimulator> box;
    std::unique_ptr<Tool> tool;
    std::unique_ptr<LanguageTables> languages;
    std::unique_ptr<TMainForm> form;
};

// Counts the key presses that reach one widget (after the window's shortcuts).
class KeyRecorder : public QObject {
  public:
    explicit KeyRecorder(QWidget* target)
        : target_(target)
    {
        target_->installEventFilter(this);
    }
    ~KeyRecorder() override
    {
        if (target_)
            target_->removeEventFilter(this);
    }

    int Presses(int key) const
    {
        int n = 0;
        for (int k : keys_)
            n += k == key ? 1 : 0;
        return n;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target_ && event->type() == QEvent::KeyPress)
            keys_.push_back(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QWidget> target_;
    std::vector<int> keys_;
};

} // namespace zevir::test
