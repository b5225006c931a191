#include "link/HidApiDevice.h"

#include <hidapi/hidapi.h>

#include <algorithm>

#include "protocol/Protocol.h"

namespace zevir {

HidApiCalls HidApiCalls::System()
{
    return {&hid_write, &hid_read_timeout, &hid_close};
}

HidApiDevice::HidApiDevice(hid_device_* handle, HidDeviceInfo info, HidApiCalls calls)
    : handle_(handle)
    , info_(info)
    , calls_(calls)
{
}

HidApiDevice::~HidApiDevice()
{
    calls_.close(handle_);
}

std::size_t HidApiDevice::outputReportLength() const
{
    return proto::ReportSize;
}

std::size_t HidApiDevice::inputReportLength() const
{
    return proto::ReportSize;
}

bool HidApiDevice::write(const std::uint8_t* data, std::size_t length)
{
    // The box's reports are unnumbered: byte 0 is the report ID 0 and goes
    // along with the 512 data bytes.
    length = std::min(length, proto::ReportSize);
    return calls_.write(handle_, data, length) == static_cast<int>(length);
}

int HidApiDevice::read(std::uint8_t* frame, std::size_t frameSize, int timeoutMs)
{
    if (frameSize < 2)
        return -1;
    // Unnumbered reports arrive without the report ID byte: keep the frame
    // layout by storing the data from offset 1.
    const std::size_t room = std::min(frameSize, proto::ReportSize) - 1;
    const int n = calls_.readTimeout(handle_, frame + 1, room, timeoutMs);
    if (n <= 0)
        return n;
    frame[0] = 0;
    return n + 1;
}

void HidApiDevice::flush()
{
    std::uint8_t scratch[proto::ReportSize];
    // Bounded: a box that streams reports must not keep the connect here.
    for (int i = 0; i < 256; ++i)
        if (calls_.readTimeout(handle_, scratch, sizeof scratch, 0) <= 0)
            break;
}

} // namespace zevir
