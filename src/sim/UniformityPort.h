// The point data port of the box's uniformity bank: a point write opens it,
// selects an entry with two index bytes and puts the point into the
// channel's live correction with nine data bytes; writing 0 or 1 to the
// enable register closes it and switches the correction off or on.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/Protocol.h"
#include "sim/BoxRecords.h"

namespace zevir {

class UniformityPort {
  public:
    // One (register, value) pair written while the uniformity bank is selected.
    void Write(std::uint8_t address, std::uint8_t value, UniformityTables& live);

  private:
    bool open_ = false;
    int indexBytes_ = 0;
    std::uint32_t index_ = 0;
    int dataBytes_ = 0;
    std::array<std::uint8_t, proto::UniPointBytes> data_{};
};

} // namespace zevir
