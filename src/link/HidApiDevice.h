// One opened box through hidapi. The hidapi calls it makes sit behind a table
// of function pointers so that the framing around them can be checked without
// a device.
#pragma once

#include <cstddef>
#include <utility>

#include "link/HidDevice.h"
#include "link/NodeLock.h"

struct hid_device_;

namespace zevir {

struct HidApiCalls {
    int (*write)(hid_device_* device, const unsigned char* data, std::size_t length);
    int (*readTimeout)(hid_device_* device, unsigned char* data, std::size_t length,
                       int milliseconds);
    void (*close)(hid_device_* device);

    // hidapi's own functions.
    static HidApiCalls System();
};

// hidapi cannot tell the report lengths of a device, so the box's known frame
// is used; reads and writes are bounded to it either way.
class HidApiDevice final : public HidDevice {
  public:
    HidApiDevice(hid_device_* handle, HidDeviceInfo info,
                 HidApiCalls calls = HidApiCalls::System());
    ~HidApiDevice() override;
    HidApiDevice(const HidApiDevice&) = delete;
    HidApiDevice& operator=(const HidApiDevice&) = delete;

    HidDeviceInfo attributes() const override { return info_; }
    std::size_t outputReportLength() const override;
    std::size_t inputReportLength() const override;

    bool write(const std::uint8_t* data, std::size_t length) override;
    int read(std::uint8_t* frame, std::size_t frameSize, int timeoutMs) override;
    void flush() override;

    // Holds the node's lock for as long as the device is open.
    void KeepLock(NodeLock lock) { lock_ = std::move(lock); }

  private:
    hid_device_* handle_;
    HidDeviceInfo info_;
    HidApiCalls calls_;
    NodeLock lock_; // released after the handle is closed
};

} // namespace zevir
