#include "widgets/BackgroundTask.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace zevir {

void BackgroundTask::Steps::Report(int done, int total)
{
    // The owner outlives every worker (its destructor waits), so the call can
    // be queued to it; a report that arrives after its run has ended is dropped.
    QMetaObject::invokeMethod(
        owner_,
        [owner = owner_, run = run_, done, total] {
            if (owner->run_ == run)
                emit owner->progress(done, total);
        },
        Qt::QueuedConnection);
}

BackgroundTask::BackgroundTask(QObject* parent)
    : QObject(parent)
{
    slowTimer_.setSingleShot(true);
    connect(&slowTimer_, &QTimer::timeout, this, [this] {
        if (run_)
            emit slow();
    });
}

BackgroundTask::~BackgroundTask()
{
    // No signal from here: whoever listens may be half gone already.
    if (run_) {
        run_->cancelled = true;
        watcher_->waitForFinished();
    }
}

bool BackgroundTask::StartWork(std::function<void(Steps&)> work, std::function<void()> deliver)
{
    if (run_)
        return false;
    auto run = std::make_shared<Run>();
    run_ = run;
    deliver_ = std::move(deliver);
    failure_.clear();
    // A watcher per run: a late signal of an earlier run cannot end this one.
    watcher_ = new QFutureWatcher<void>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, [this, run] { Finish(run); });
    watcher_->setFuture(QtConcurrent::run([this, run, work = std::move(work)]() mutable {
        Steps steps(this, run);
        if (steps.Cancelled())
            return;
        try {
            work(steps);
        } catch (const std::exception& e) {
            run->failure = *e.what() != '\0' ? e.what() : "failed";
        } catch (...) {
            run->failure = "failed";
        }
    }));
    slowTimer_.start(slowAfterMs_);
    return true;
}

void BackgroundTask::Cancel()
{
    if (run_)
        run_->cancelled = true;
}

void BackgroundTask::Wait()
{
    if (!run_)
        return;
    watcher_->waitForFinished();
    Finish(run_);
}

void BackgroundTask::Finish(std::shared_ptr<Run> run)
{
    if (run == nullptr || run != run_)
        return;
    // Deleted once its own signal has returned.
    watcher_->deleteLater();
    watcher_ = nullptr;
    slowTimer_.stop();
    run_.reset();
    const std::function<void()> deliver = std::move(deliver_);
    deliver_ = nullptr;
    if (run->cancelled) {
        emit ended(Ending::Cancelled);
        return;
    }
    if (!run->failure.empty()) {
        failure_ = QString::fromStdString(run->failure);
        emit ended(Ending::Failed);
        return;
    }
    deliver();
    emit ended(Ending::Finished);
}

} // namespace zevir
