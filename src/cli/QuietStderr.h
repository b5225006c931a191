// While it lives, standard error leads nowhere. The image libraries report a
// broken file on stderr themselves, past Qt's message handler; a command
// whose work decodes the user's images keeps it so, and prints its own one
// line once it has ended.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace zevir::cli {

class QuietStderr {
  public:
    QuietStderr()
        : saved_(::dup(STDERR_FILENO))
        , nowhere_(::open("/dev/null", O_WRONLY | O_CLOEXEC))
    {
        if (saved_ >= 0 && nowhere_ >= 0)
            ::dup2(nowhere_, STDERR_FILENO);
    }
    ~QuietStderr()
    {
        if (saved_ >= 0 && nowhere_ >= 0)
            ::dup2(saved_, STDERR_FILENO);
        if (saved_ >= 0)
            ::close(saved_);
        if (nowhere_ >= 0)
            ::close(nowhere_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
    int nowhere_;
};

} // namespace zevir::cli
