// The reader thread: keeps exactly one read outstanding and hands every
// completed report to the UI thread, waiting there until ProcessReply has
// returned before it reads again.
#pragma once

#include <QThread>

#include <atomic>
#include <functional>

#include "link/HidDevice.h"
#include "link/Report.h"

namespace zevir {

class TDevInThread : public QThread {
    Q_OBJECT
public:
    using Dispatch = std::function<void(InputReport&)>;

    // `receiver` lives in the UI thread; `dispatch` runs there for each report.
    TDevInThread(HidDevice& device, QObject& receiver, Dispatch dispatch);
    ~TDevInThread() override;

    // Called on the UI thread: asks the thread to end and serves hand-overs
    // already on their way until it has ended. Bounded by the 100 ms poll.
    void StopAndWait();

    static constexpr int PollMs = 100;

protected:
    void run() override;

private:
    HidDevice& device_;
    QObject& receiver_;
    Dispatch dispatch_;
    InputReport report_;
    std::atomic<bool> stop_{false};
};

}  // namespace zevir
