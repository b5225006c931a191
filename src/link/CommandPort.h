// The one OutputReport and the device it is written to. Every sender fills
// report() and calls send(); without a device nothing is written.
#pragma once

#include <cstddef>

#include "link/HidDevice.h"
#include "protocol/Report.h"

namespace zevir {

class CommandPort {
public:
    OutputReport& report() { return report_; }
    const OutputReport& report() const { return report_; }

    void attach(HidDevice* device) { device_ = device; }
    void detach() { device_ = nullptr; }
    HidDevice* device() const { return device_; }

    // Writes the device's output report length from the start of the buffer.
    // Returns false when there is no device or the write failed.
    bool send();

private:
    OutputReport report_;
    HidDevice* device_ = nullptr;
};

}  // namespace zevir
