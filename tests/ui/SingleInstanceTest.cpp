// One copy at a time: the lock, its take-over after a crash, and a second
// zevir2 process that ends at once with code 0.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "app/SingleInstance.h"

using zevir::SingleInstance;

class TestSingleInstance : public QObject {
    Q_OBJECT

  private slots:
    void lockIsExclusiveWhileHeld()
    {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleInstance>(QStringLiteral("ROVAD2-test"), dir.path());
        SingleInstance second(QStringLiteral("ROVAD2-test"), dir.path());
        SingleInstance other(QStringLiteral("another-name"), dir.path());
        QVERIFY(first->TryAcquire());
        QVERIFY(first->TryAcquire());
        QVERIFY(!second.TryAcquire());
        QVERIFY(other.TryAcquire());
        first.reset();
        QVERIFY(second.TryAcquire());
    }

    void lockOfADeadProcessIsTakenOver()
    {
        QTemporaryDir dir;
        // Process ids stay below pid_max, so no process has that one.
        QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
        const QByteArray deadPid =
            pidMax.open(QIODevice::ReadOnly) ? pidMax.readAll().trimmed() : QByteArray("4194304");
        SingleInstance instance(QStringLiteral("ROVAD2-test"), dir.path());
        QFile lock(instance.lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(deadPid + "\nzevir2\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QVERIFY(instance.TryAcquire());
    }

    void secondProcessEndsQuietlyWithCodeZero()
    {
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/zevir2");
        if (!QFile::exists(built))
            QSKIP("zevir2 is not built");
        // A copy in a scratch directory: its language files land there.
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("zevir2"));
        QVERIFY(QFile::copy(built, program));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("run")));
        // Qt takes a runtime directory only when it is private to the user.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        const QString lockPath =
            dir.filePath(QStringLiteral("run/%1.lock").arg(SingleInstance::DefaultName));

        QProcess first;
        const auto stopFirst = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished();
        });
        first.setProcessEnvironment(env);
        first.start(program, {QStringLiteral("--simulate")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 30000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {QStringLiteral("--simulate")});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);

        // The first copy crashes: its lock no longer keeps anyone out.
        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(QFile::exists(lockPath));
        SingleInstance next(QString::fromLatin1(SingleInstance::DefaultName),
                            dir.filePath(QStringLiteral("run")));
        QVERIFY(next.TryAcquire());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "SingleInstanceTest.moc"
