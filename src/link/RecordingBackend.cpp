#include "link/RecordingBackend.h"

namespace zevir {

bool RecordingDevice::write(const std::uint8_t* data, std::size_t length)
{
    recorder_->Record(ReportRecorder::Direction::Out, data, length);
    return device_->write(data, length);
}

int RecordingDevice::read(std::uint8_t* frame, std::size_t frameSize, int timeoutMs)
{
    const int n = device_->read(frame, frameSize, timeoutMs);
    // The device stores a whole frame, report ID first, whatever it read.
    if (n > 0)
        recorder_->Record(ReportRecorder::Direction::In, frame, frameSize);
    return n;
}

std::unique_ptr<HidDevice> RecordingBackend::open(std::uint16_t vendorId, std::uint16_t productId)
{
    std::unique_ptr<HidDevice> device = backend_->open(vendorId, productId);
    if (!device)
        return nullptr;
    return std::make_unique<RecordingDevice>(std::move(device), recorder_);
}

std::unique_ptr<HidDevice> RecordingBackend::openPath(const std::string& path, OpenError* error)
{
    std::unique_ptr<HidDevice> device = backend_->openPath(path, error);
    if (!device)
        return nullptr;
    return std::make_unique<RecordingDevice>(std::move(device), recorder_);
}

} // namespace zevir
