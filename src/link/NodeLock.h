// An advisory lock on a device node, so that two programs of this tool (the
// window and the command line, or two command lines) never drive one box at
// once: hidraw itself lets any number of programs open it.
#pragma once

#include <string>

namespace zevir {

class NodeLock {
  public:
    enum class Result { Taken, Busy, Unavailable };

    NodeLock() = default;
    ~NodeLock();
    NodeLock(NodeLock&& other) noexcept;
    NodeLock& operator=(NodeLock&& other) noexcept;
    NodeLock(const NodeLock&) = delete;
    NodeLock& operator=(const NodeLock&) = delete;

    // Takes the lock on `path` without waiting. Busy: another program holds
    // it. Unavailable: the node cannot be locked at all (then nobody can).
    Result Take(const std::string& path);
    bool held() const { return fd_ >= 0; }

  private:
    void Release();

    int fd_ = -1;
};

} // namespace zevir
