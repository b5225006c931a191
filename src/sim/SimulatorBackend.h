// HidBackend over a BoxSimulator: the box is listed while it is plugged in,
// and plugging it in or out raises the change handler on the thread that
// created the backend (through its event loop, as the udev monitor does).
#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "link/HidDevice.h"

namespace zevir {

class BoxSimulator;

class SimulatorBackend : public HidBackend {
  public:
    // A box with the --simulate defaults.
    SimulatorBackend();
    explicit SimulatorBackend(std::shared_ptr<BoxSimulator> box);
    ~SimulatorBackend() override;

    SimulatorBackend(const SimulatorBackend&) = delete;
    SimulatorBackend& operator=(const SimulatorBackend&) = delete;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(std::uint16_t vendorId, std::uint16_t productId) override;
    void setChangeHandler(std::function<void()> handler) override;
    bool stillAttached(const HidDevice& device) override;

    const std::shared_ptr<BoxSimulator>& box() const { return box_; }
    void unplug();
    void replug();
    // Another HID device (a mouse, a keyboard) arrived or left.
    void otherDeviceChanged();

  private:
    std::shared_ptr<BoxSimulator> box_;
    // Lives on the creating thread; queued calls to a destroyed context are dropped.
    QObject context_;
    std::function<void()> handler_;
    int listenerId_ = 0;
};

} // namespace zevir
