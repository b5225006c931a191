// Work on a worker thread: its result comes back once, on the task's own
// thread, after its progress; one piece of work at a time; Cancel, a throw
// and the task's end drop the result, and the end waits for the worker. The
// work is held on semaphores, so what runs when is the test's to say.
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "EventPump.h"
#include "widgets/BackgroundTask.h"

using namespace zevir;
using namespace zevir::test;

class TestBackgroundTask : public QObject {
    Q_OBJECT

    static bool Ended(const BackgroundTask& task) { return !task.Running(); }

  private slots:
    void deliversTheResultOnceOnItsOwnThreadAfterTheProgress()
    {
        BackgroundTask task;
        QStringList order;
        QThread* workedOn = nullptr;
        QThread* doneOn = nullptr;
        connect(&task, &BackgroundTask::progress, this, [&](int done, int total) {
            order << QStringLiteral("%1/%2").arg(done).arg(total);
        });
        connect(&task, &BackgroundTask::ended, this, [&](BackgroundTask::Ending how) {
            order << (how == BackgroundTask::Ending::Finished ? QStringLiteral("ended")
                                                              : QStringLiteral("other"));
        });
        QVERIFY(task.Start(
            [&](BackgroundTask::Steps& steps) {
                workedOn = QThread::currentThread();
                for (int i = 1; i <= 3; ++i)
                    steps.Report(i, 3);
                return 6 * 7;
            },
            [&](int result) {
                doneOn = QThread::currentThread();
                order << QString::number(result);
            }));
        QVERIFY(task.Running());
        QVERIFY(PumpUntil([&] { return Ended(task); }));
        QCOMPARE(order, QStringList({"1/3", "2/3", "3/3", "42", "ended"}));
        QVERIFY(workedOn != nullptr);
        QVERIFY(workedOn != QThread::currentThread());
        QCOMPARE(doneOn, QThread::currentThread());
    }

    void refusesASecondStartWhileOneRuns()
    {
        BackgroundTask task;
        QSemaphore hold;
        int results = 0;
        QVERIFY(task.Start(
            [&](BackgroundTask::Steps&) {
                hold.acquire();
                return 1;
            },
            [&](int r) { results += r; }));
        QVERIFY(
            !task.Start([](BackgroundTask::Steps&) { return 10; }, [&](int r) { results += r; }));
        hold.release();
        QVERIFY(PumpUntil([&] { return Ended(task); }));
        QCOMPARE(results, 1);
        // Once it has ended, the next one starts.
        QVERIFY(
            task.Start([](BackgroundTask::Steps&) { return 100; }, [&](int r) { results += r; }));
        QVERIFY(PumpUntil([&] { return Ended(task); }));
        QCOMPARE(results, 101);
    }

    // The work sees the cancel at its next check; what it returns is dropped.
    void cancelDropsTheResult()
    {
        BackgroundTask task;
        QSemaphore started, hold;
        std::atomic<bool> sawCancel = false;
        bool delivered = false;
        QSignalSpy ended(&task, &BackgroundTask::ended);
        QVERIFY(task.Start(
            [&](BackgroundTask::Steps& steps) {
                started.release();
                hold.acquire();
                sawCancel = steps.Cancelled();
                return 1;
            },
            [&](int) { delivered = true; }));
        started.acquire();
        task.Cancel();
        QVERIFY(task.Running());
        hold.release();
        QVERIFY(PumpUntil([&] { return Ended(task); }));
        QVERIFY(sawCancel);
        QVERIFY(!delivered);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].value<BackgroundTask::Ending>(), BackgroundTask::Ending::Cancelled);
    }

    void aThrowingWorkFails()
    {
        BackgroundTask task;
        bool delivered = false;
        QSignalSpy ended(&task, &BackgroundTask::ended);
        QVERIFY(task.Start(
            [](BackgroundTask::Steps&) -> int { throw std::runtime_error("region 2: bad file"); },
            [&](int) { delivered = true; }));
        QVERIFY(PumpUntil([&] { return Ended(task); }));
        QVERIFY(!delivered);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].value<BackgroundTask::Ending>(), BackgroundTask::Ending::Failed);
        QCOMPARE(task.failure(), QStringLiteral("region 2: bad file"));
    }

    void slowIsToldWhileTheWorkRuns()
    {
        BackgroundTask task;
        task.setSlowAfter(0);
        QSemaphore hold;
        QSignalSpy slow(&task, &BackgroundTask::slow);
        QVERIFY(task.Start(
            [&](BackgroundTask::Steps&) {
                hold.acquire();
                return 0;
            },
            [](int) {}));
        QVERIFY(PumpUntil([&] { return slow.size() == 1; }));
        hold.release();
        QVERIFY(PumpUntil([&] { return Ended(task); }));
        QCOMPARE(slow.size(), 1);
    }

    // Waiting (as a closing window does) and the task's end both return only
    // once the worker has left the work, and neither delivers.
    void waitAndTheEndWaitForTheWorker_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("wait") << false;
        QTest::newRow("destroy") << true;
    }

    void waitAndTheEndWaitForTheWorker()
    {
        QFETCH(bool, destroy);
        auto task = std::make_unique<BackgroundTask>();
        QSemaphore started;
        std::atomic<bool> left = false;
        bool delivered = false;
        QVERIFY(task->Start(
            [&](BackgroundTask::Steps& steps) {
                started.release();
                while (!steps.Cancelled())
                    QThread::yieldCurrentThread();
                left = true;
                return 0;
            },
            [&](int) { delivered = true; }));
        started.acquire();
        task->Cancel();
        if (destroy) {
            task.reset();
        } else {
            task->Wait();
            QVERIFY(!task->Running());
        }
        QVERIFY(left);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }
};

QTEST_MAIN(TestBackgroundTask)
#include "BackgroundTaskTest.moc"
