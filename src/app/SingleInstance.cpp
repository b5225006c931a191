#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace zevir {

SingleInstance::SingleInstance(const QString& name, const QString& directory)
    : path_(QDir(directory).filePath(name + QStringLiteral(".lock")))
    , lock_(path_)
{
    // The lock lives exactly as long as its process: only a lock whose
    // process is gone is stale, however old it is.
    lock_.setStaleLockTime(0);
}

QString SingleInstance::DefaultDirectory()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a runtime directory Qt would make one and warn on every start.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QDir::tempPath();
#endif
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath();
}

bool SingleInstance::TryAcquire()
{
    return lock_.isLocked() || lock_.tryLock(0);
}

} // namespace zevir
