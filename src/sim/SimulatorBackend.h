// HidBackend over one or more BoxSimulators: each box is listed while it is
// plugged in, at path "sim:1", "sim:2", ... with serial number "SIM0001",
// "SIM0002", ...; plugging one in or out raises the change handler on the
// thread that created the backend (through its event loop, as the udev
// monitor does). Several backends may share the same boxes, as several
// programs see the same USB devices.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "link/HidDevice.h"

namespace zevir {

class BoxSimulator;

class SimulatorBackend : public HidBackend {
  public:
    // A box with the --simulate defaults.
    SimulatorBackend();
    explicit SimulatorBackend(std::shared_ptr<BoxSimulator> box);
    explicit SimulatorBackend(std::vector<std::shared_ptr<BoxSimulator>> boxes);
    ~SimulatorBackend() override;

    // `count` boxes with the --simulate defaults.
    static std::vector<std::shared_ptr<BoxSimulator>> MakeBoxes(int count);
    // Where box `index` (0-based) is attached, and its serial number.
    static std::string PathOf(std::size_t index);
    static std::string SerialOf(std::size_t index);

    SimulatorBackend(const SimulatorBackend&) = delete;
    SimulatorBackend& operator=(const SimulatorBackend&) = delete;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidDevice> openPath(const std::string& path,
                                        OpenError* error = nullptr) override;
    void setChangeHandler(std::function<void()> handler) override;
    bool stillAttached(const HidDevice& device) override;

    // The first box.
    const std::shared_ptr<BoxSimulator>& box() const { return boxes_.at(0); }
    const std::vector<std::shared_ptr<BoxSimulator>>& simulators() const { return boxes_; }
    // The first box is unplugged or plugged in again.
    void unplug();
    void replug();
    // Another HID device (a mouse, a keyboard) arrived or left.
    void otherDeviceChanged();

  private:
    void Notify();
    std::unique_ptr<HidDevice> OpenBox(std::size_t index);

    std::vector<std::shared_ptr<BoxSimulator>> boxes_;
    // Lives on the creating thread; queued calls to a destroyed context are dropped.
    QObject context_;
    std::function<void()> handler_;
    std::vector<int> listenerIds_;
};

} // namespace zevir
