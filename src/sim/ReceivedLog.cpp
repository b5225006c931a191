#include "sim/ReceivedLog.h"

#include <algorithm>

namespace zevir {

void ReceivedLog::Record(const ReceivedReport& report)
{
    {
        std::lock_guard lock(mutex_);
        received_.push_back(report);
        ++total_;
        Trim();
    }
    recordedCv_.notify_all();
}

std::vector<ReceivedReport> ReceivedLog::Received() const
{
    std::lock_guard lock(mutex_);
    return {received_.begin(), received_.end()};
}

std::vector<std::uint32_t> ReceivedLog::ReceivedCodes() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> codes;
    codes.reserve(received_.size());
    for (const auto& r : received_)
        codes.push_back(r.code());
    return codes;
}

std::size_t ReceivedLog::Count() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

void ReceivedLog::Clear()
{
    std::lock_guard lock(mutex_);
    received_.clear();
    total_ = 0;
}

bool ReceivedLog::WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return recordedCv_.wait_for(lock, timeout, [&] { return total_ >= count; });
}

void ReceivedLog::SetLimit(std::size_t limit)
{
    std::lock_guard lock(mutex_);
    limit_ = std::max<std::size_t>(limit, 1);
    Trim();
}

void ReceivedLog::Trim()
{
    while (received_.size() > limit_)
        received_.pop_front();
}

} // namespace zevir
