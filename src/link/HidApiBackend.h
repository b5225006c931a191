// The real box through hidapi's hidraw backend, with hot-plug notices from a
// udev monitor on the hidraw subsystem.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/HidDevice.h"

namespace zevir {

class UdevMonitor;

class HidApiBackend final : public HidBackend {
public:
    HidApiBackend();
    ~HidApiBackend() override;

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidDevice> openPath(const std::string& path,
                                        OpenError* error = nullptr) override;
    std::string refusedNode(std::uint16_t vendorId, std::uint16_t productId) override;
    void setChangeHandler(std::function<void()> handler) override;
    bool stillAttached(const HidDevice& device) override;

    // Whether the node exists but this user may not read and write it.
    static bool NodeRefused(const char* path);

private:
    std::unique_ptr<UdevMonitor> monitor_;
    bool initialised_ = false;
    // What the box opened last was, and whether its node has gone since.
    const HidDevice* opened_ = nullptr;
    std::string openedPath_;
    bool openedRemoved_ = false;
};

}  // namespace zevir
