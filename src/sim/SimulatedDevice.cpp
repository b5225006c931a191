#include "sim/SimulatedDevice.h"

#include "protocol/Protocol.h"
#include "sim/BoxSimulator.h"

namespace zevir {

SimulatedDevice::SimulatedDevice(std::shared_ptr<BoxSimulator> box, HidDeviceInfo info)
    : box_(std::move(box))
    , info_(std::move(info))
    , generation_(box_->Generation())
{
    info_.vendorId = proto::VendorId;
    info_.productId = proto::ProductId;
}

HidDeviceInfo SimulatedDevice::attributes() const
{
    return info_;
}

std::size_t SimulatedDevice::outputReportLength() const
{
    return box_->OutputReportLength();
}

std::size_t SimulatedDevice::inputReportLength() const
{
    return box_->InputReportLength();
}

bool SimulatedDevice::write(const std::uint8_t* data, std::size_t length)
{
    return box_->Write(generation_, data, length);
}

int SimulatedDevice::read(std::uint8_t* frame, std::size_t frameSize, int timeoutMs)
{
    return box_->Read(generation_, frame, frameSize, timeoutMs);
}

void SimulatedDevice::flush()
{
    box_->Flush();
}

} // namespace zevir
