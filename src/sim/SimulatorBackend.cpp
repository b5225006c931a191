#include "sim/SimulatorBackend.h"

#include <QMetaObject>

#include "link/Protocol.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatedDevice.h"

namespace zevir {

SimulatorBackend::SimulatorBackend()
    : SimulatorBackend(std::make_shared<BoxSimulator>())
{
}

SimulatorBackend::SimulatorBackend(std::shared_ptr<BoxSimulator> box)
    : box_(std::move(box))
{
    // The box may be plugged from any thread; the handler runs on ours.
    listenerId_ = box_->AddPlugListener([this] {
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (handler_)
                    handler_();
            },
            Qt::QueuedConnection);
    });
}

SimulatorBackend::~SimulatorBackend()
{
    box_->RemovePlugListener(listenerId_);
}

std::vector<HidDeviceInfo> SimulatorBackend::enumerate()
{
    if (!box_->IsPlugged())
        return {};
    return {HidDeviceInfo{proto::VendorId, proto::ProductId}};
}

std::unique_ptr<HidDevice> SimulatorBackend::open(std::uint16_t vendorId, std::uint16_t productId)
{
    if (vendorId != proto::VendorId || productId != proto::ProductId || !box_->IsPlugged())
        return nullptr;
    return std::make_unique<SimulatedDevice>(box_);
}

void SimulatorBackend::setChangeHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

bool SimulatorBackend::stillAttached(const HidDevice& device)
{
    const auto* simulated = dynamic_cast<const SimulatedDevice*>(&device);
    return simulated != nullptr && &simulated->box() == box_.get() && box_->IsPlugged() &&
           simulated->generation() == box_->Generation();
}

void SimulatorBackend::otherDeviceChanged()
{
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            if (handler_)
                handler_();
        },
        Qt::QueuedConnection);
}

void SimulatorBackend::unplug()
{
    box_->Unplug();
}

void SimulatorBackend::replug()
{
    box_->Replug();
}

} // namespace zevir
