// Keeps a second copy of the tool from running: a lock file in the user's
// runtime directory, held for the life of the process. A lock left by a
// copy that crashed is taken over.
#pragma once

#include <QLockFile>
#include <QString>

namespace zevir {

class SingleInstance {
  public:
    static constexpr const char* DefaultName = "ROVAD2-12667599";

    explicit SingleInstance(const QString& name = QString::fromLatin1(DefaultName),
                            const QString& directory = DefaultDirectory());

    // The user's runtime directory, or the temporary directory without one.
    static QString DefaultDirectory();

    // True when this process now holds the lock (or already held it).
    bool TryAcquire();
    QString lockPath() const { return path_; }

  private:
    QString path_;
    QLockFile lock_;
};

} // namespace zevir
