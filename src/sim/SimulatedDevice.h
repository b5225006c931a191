// The simulated box as an opened HID device. It belongs to one plug-in of the
// box: once the box is unplugged it fails for good, like a real device handle.
#pragma once

#include <cstdint>
#include <memory>

#include "link/HidDevice.h"

namespace zevir {

class BoxSimulator;

class SimulatedDevice : public HidDevice {
  public:
    explicit SimulatedDevice(std::shared_ptr<BoxSimulator> box, HidDeviceInfo info = {});

    HidDeviceInfo attributes() const override;
    std::size_t outputReportLength() const override;
    std::size_t inputReportLength() const override;
    bool write(const std::uint8_t* data, std::size_t length) override;
    int read(std::uint8_t* frame, std::size_t frameSize, int timeoutMs) override;
    void flush() override;

    BoxSimulator& box() const { return *box_; }
    // The plug-in of the box this device belongs to.
    std::uint64_t generation() const { return generation_; }

  private:
    std::shared_ptr<BoxSimulator> box_;
    HidDeviceInfo info_;
    std::uint64_t generation_;
};

} // namespace zevir
