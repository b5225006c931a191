// What the simulated box was sent: every report written to it, with its
// length and arrival time, for tests to assert on.
//
// Thread-safe: every call holds the recorder's own lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "sim/BoxRecords.h"

namespace zevir {

class ReceivedLog {
  public:
    // Bound that keeps a long simulated run from growing without limit.
    static constexpr std::size_t DefaultLimit = 20000;

    void Record(const ReceivedReport& report);

    std::vector<ReceivedReport> Received() const;
    std::vector<std::uint32_t> ReceivedCodes() const;
    // Reports recorded since the last Clear(), also those that the limit has
    // pushed out.
    std::size_t Count() const;
    void Clear();
    bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const;
    // Keeps only the newest `limit` reports (at least one).
    void SetLimit(std::size_t limit);

  private:
    void Trim();

    mutable std::mutex mutex_;
    mutable std::condition_variable recordedCv_;
    std::deque<ReceivedReport> received_;
    std::size_t total_ = 0;
    std::size_t limit_ = DefaultLimit;
};

} // namespace zevir
