// What the tool needs of a HID device and of the layer that finds devices.
// Two backends implement it: hidapi (the real box) and the box simulator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zevir {

struct HidDeviceInfo {
    // Bounds for the texts a device reports about itself.
    static constexpr std::size_t MaxPathLength = 4096;
    static constexpr std::size_t MaxSerialLength = 126;

    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // Where the device is attached ("/dev/hidraw3", "sim:2"): what opens it again.
    std::string path = {};
    // The serial number the device reports, empty when it has none.
    std::string serial = {};

    bool isBox() const;
};

// One opened device. write() is called on the UI thread only; read() on the
// reader thread only; the backends guarantee that these two may overlap.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    virtual HidDeviceInfo attributes() const = 0;
    // Report lengths as the device states them, report ID byte included,
    // never more than the 513-byte frame.
    virtual std::size_t outputReportLength() const = 0;
    virtual std::size_t inputReportLength() const = 0;

    // Writes `length` bytes, data[0] being the report ID. Returns false on failure.
    virtual bool write(const std::uint8_t* data, std::size_t length) = 0;
    // Waits up to timeoutMs for one input report and stores it as a whole frame
    // (report ID at offset 0, data from offset 1). Returns the number of bytes
    // stored, 0 on timeout and -1 when the device cannot be read any more.
    virtual int read(std::uint8_t* frame, std::size_t frameSize, int timeoutMs) = 0;
    // Discards input reports that arrived before this call.
    virtual void flush() = 0;
};

// Enumeration, check-out and change notification.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Why a device named by its path could not be opened.
    enum class OpenError {
        None,
        NotFound, // nothing is attached there
        NotABox,  // a device is, but not the box
        Refused,  // the box is, but this user may not open its node
        Busy,     // the box is, but another program holds it
        Failed,   // the box is, but opening it failed otherwise
    };

    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // Opens the first device with these IDs, or returns null.
    virtual std::unique_ptr<HidDevice> open(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Opens the box at `path` (as enumerate() lists it); null, and why in
    // `error` when given, when there is no box there or it cannot be opened.
    virtual std::unique_ptr<HidDevice> openPath(const std::string& path,
                                                OpenError* error = nullptr) = 0;
    // The attached boxes, in the order enumerate() lists them.
    std::vector<HidDeviceInfo> boxes();
    // The node of an attached device with these IDs that this user may not
    // open, or empty: tells "not attached" from "attached but refused".
    virtual std::string refusedNode(std::uint16_t /*vendorId*/, std::uint16_t /*productId*/)
    {
        return {};
    }
    // Called on the UI thread whenever devices arrive or leave.
    virtual void setChangeHandler(std::function<void()> handler) = 0;
    // After a change notice: whether `device`, opened by this backend, is
    // still there and still the same device (not unplugged, not replaced).
    // A backend that cannot tell says no, and the link ends.
    virtual bool stillAttached(const HidDevice& /*device*/) { return false; }
};

}  // namespace zevir
