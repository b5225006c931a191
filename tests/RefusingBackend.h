// A HID layer whose box is attached but whose node this user may not open,
// as hidapi sees it without the udev rule; or, when told so, no box at all.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/HidDevice.h"

namespace zevir::test {

class RefusingBackend : public HidBackend {
  public:
    explicit RefusingBackend(bool attached = true, std::string node = "/dev/hidraw3")
        : attached_(attached)
        , node_(std::move(node))
    {
    }

    std::vector<HidDeviceInfo> enumerate() override
    {
        if (!attached_)
            return {};
        return {{0x0416, 0xFE01, node_, {}}};
    }
    std::unique_ptr<HidDevice> open(std::uint16_t, std::uint16_t) override
    {
        ++opens;
        return nullptr;
    }
    std::unique_ptr<HidDevice> openPath(const std::string& path, OpenError* error) override
    {
        ++opens;
        if (error != nullptr)
            *error = attached_ && path == node_ ? OpenError::Refused : OpenError::NotFound;
        return nullptr;
    }
    std::string refusedNode(std::uint16_t vendorId, std::uint16_t productId) override
    {
        return attached_ && vendorId == 0x0416 && productId == 0xFE01 ? node_ : std::string();
    }
    void setChangeHandler(std::function<void()>) override {}

    int opens = 0;

  private:
    bool attached_;
    std::string node_;
};

} // namespace zevir::test
