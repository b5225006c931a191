// One piece of long work (reading or writing a large file, fitting warps) on
// a worker thread, so that the window's event loop keeps turning: timers
// fire, the box's replies are handled and the window repaints while it runs.
//
// The rules the work keeps:
// * It touches no widget and no state of the window: it gets copies or plain
//   inputs (captured by value) and returns a value.
// * It asks Steps::Cancelled() between its steps and returns soon once that
//   holds; what it returns then is thrown away.
// * It tells how far it has got with Steps::Report(); both calls are safe
//   from the worker thread.
//
// Its result comes back on the thread that owns the task (the UI thread) in
// one call of `done`, after the worker has ended; the caller applies it
// there in one step. One piece of work runs at a time: Start refuses a
// second while one runs, and the caller says so to the operator.
//
//     task->Start([path](BackgroundTask::Steps& steps) { return Load(path, steps); },
//                 [this](Loaded loaded) { Apply(loaded); });
//
// The destructor cancels the work and waits for the worker to end (as
// Cancel() then Wait() do for a window that closes), so no worker outlives
// its task and `done` never runs after the task is gone. A piece of work
// should still check Cancelled() often: that wait lasts until its next check.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace zevir {

class BackgroundTask : public QObject {
    Q_OBJECT
  public:
    // How a piece of work ended, as `ended` tells it.
    enum class Ending {
        Finished,  // `done` has run with the result
        Cancelled, // Cancel() came before the result was delivered; `done` did not run
        Failed,    // the work threw; `done` did not run, `failure()` says what
    };
    Q_ENUM(Ending)

    // The work's view of its task. Safe to use from the worker thread.
    class Steps {
      public:
        // Whether the work should stop at its next step.
        bool Cancelled() const { return run_->cancelled.load(); }
        // `done` of `total` steps are behind (total 0 when not known yet);
        // the task emits progress() on its own thread.
        void Report(int done, int total);

      private:
        friend class BackgroundTask;
        struct Run {
            std::atomic<bool> cancelled{false};
            std::string failure; // written by the worker, read once it has ended
        };
        Steps(BackgroundTask* owner, std::shared_ptr<Run> run)
            : owner_(owner)
            , run_(std::move(run))
        {
        }
        BackgroundTask* owner_;
        std::shared_ptr<Run> run_;
    };

    // Work that runs longer than this is worth a Cancel button (slow()).
    static constexpr int DefaultSlowAfterMs = 1000;

    explicit BackgroundTask(QObject* parent = nullptr);
    // Cancels the work and waits for the worker to end.
    ~BackgroundTask() override;

    // Runs `work(Steps&)` on a worker thread and, once it has returned and
    // unless it was cancelled meanwhile, `done(result)` on this object's
    // thread. Returns false, starting nothing, while other work runs.
    template <typename Work, typename Done> bool Start(Work work, Done done)
    {
        using Result = std::invoke_result_t<Work&, Steps&>;
        auto result = std::make_shared<std::optional<Result>>();
        return StartWork([work = std::move(work),
                          result](Steps& steps) mutable { result->emplace(work(steps)); },
                         [done = std::move(done), result]() mutable {
                             if (*result)
                                 done(std::move(**result));
                         });
    }

    // Whether work runs: from Start until its worker has ended and `ended`
    // has been emitted.
    bool Running() const { return run_ != nullptr; }
    // Asks the work to stop; its result will not be delivered. The task
    // keeps running until the worker has reached its next check.
    void Cancel();
    // Blocks until the worker has ended and ends the task (as cancelled when
    // Cancel() came first). For a window that closes: cancel, then wait.
    void Wait();
    // What the last failed work threw.
    QString failure() const { return failure_; }

    // How long the work runs before slow() is emitted.
    void setSlowAfter(int ms) { slowAfterMs_ = ms; }

  signals:
    // Emitted on this object's thread for each Steps::Report of the work.
    void progress(int done, int total);
    // The work is still running after setSlowAfter's time.
    void slow();
    // The work has ended; for Finished after `done` has returned.
    void ended(zevir::BackgroundTask::Ending how);

  private:
    using Run = Steps::Run;
    bool StartWork(std::function<void(Steps&)> work, std::function<void()> deliver);
    void Finish(std::shared_ptr<Run> run);

    std::shared_ptr<Run> run_;
    std::function<void()> deliver_;
    QFutureWatcher<void>* watcher_ = nullptr;
    QTimer slowTimer_;
    int slowAfterMs_ = DefaultSlowAfterMs;
    QString failure_;
};

} // namespace zevir
