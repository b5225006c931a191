#include "link/TDevInThread.h"

#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>

namespace zevir {

TDevInThread::TDevInThread(HidDevice& device, QObject& receiver, Dispatch dispatch)
    : device_(device), receiver_(receiver), dispatch_(std::move(dispatch))
{
}

TDevInThread::~TDevInThread()
{
    StopAndWait();
}

void TDevInThread::run()
{
    const std::size_t length = std::min(device_.inputReportLength(), report_.size());
    while (!stop_.load()) {
        const int n = device_.read(report_.data(), length, PollMs);
        if (n < 0)
            break;  // the device has gone: the thread ends by itself
        if (n == 0 || stop_.load())
            continue;
        // Blocks until the UI thread has run the dispatcher, so the buffer is
        // never filled while it is being read.
        QMetaObject::invokeMethod(
            &receiver_, [this] { dispatch_(report_); }, Qt::BlockingQueuedConnection);
    }
}

void TDevInThread::StopAndWait()
{
    stop_.store(true);
    if (!isRunning() && !isFinished())
        return;
    // Never block in wait() while the reader may sit in a blocking hand-over:
    // run a local loop that serves it until the thread has finished.
    QEventLoop loop;
    connect(this, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    wait();
}

}  // namespace zevir
