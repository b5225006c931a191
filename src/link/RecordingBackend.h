// HidBackend and HidDevice decorators that pass everything through to the
// backend they wrap and put every report written and read into a
// ReportRecorder (the --record option of both programs).
#pragma once

#include <memory>

#include "link/HidDevice.h"
#include "link/ReportRecorder.h"

namespace zevir {

class RecordingDevice : public HidDevice {
  public:
    RecordingDevice(std::unique_ptr<HidDevice> device, std::shared_ptr<ReportRecorder> recorder)
        : device_(std::move(device))
        , recorder_(std::move(recorder))
    {
    }

    HidDeviceInfo attributes() const override { return device_->attributes(); }
    std::size_t outputReportLength() const override { return device_->outputReportLength(); }
    std::size_t inputReportLength() const override { return device_->inputReportLength(); }
    bool write(const std::uint8_t* data, std::size_t length) override;
    int read(std::uint8_t* frame, std::size_t frameSize, int timeoutMs) override;
    void flush() override { device_->flush(); }

    const HidDevice& inner() const { return *device_; }

  private:
    std::unique_ptr<HidDevice> device_;
    std::shared_ptr<ReportRecorder> recorder_;
};

class RecordingBackend : public HidBackend {
  public:
    RecordingBackend(std::unique_ptr<HidBackend> backend, std::shared_ptr<ReportRecorder> recorder)
        : backend_(std::move(backend))
        , recorder_(std::move(recorder))
    {
    }

    std::vector<HidDeviceInfo> enumerate() override { return backend_->enumerate(); }
    std::unique_ptr<HidDevice> open(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidDevice> openPath(const std::string& path,
                                        OpenError* error = nullptr) override;
    void setChangeHandler(std::function<void()> handler) override
    {
        backend_->setChangeHandler(std::move(handler));
    }

    bool stillAttached(const HidDevice& device) override
    {
        const auto* recording = dynamic_cast<const RecordingDevice*>(&device);
        return recording != nullptr && backend_->stillAttached(recording->inner());
    }
    std::string refusedNode(std::uint16_t vendorId, std::uint16_t productId) override
    {
        return backend_->refusedNode(vendorId, productId);
    }

    HidBackend& inner() { return *backend_; }

  private:
    std::unique_ptr<HidBackend> backend_;
    std::shared_ptr<ReportRecorder> recorder_;
};

} // namespace zevir
