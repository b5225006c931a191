#include "sim/SimulatorBackend.h"

#include <QMetaObject>

#include <cstdio>

#include "protocol/Protocol.h"
#include "sim/BoxSimulator.h"
#include "sim/SimulatedDevice.h"

namespace zevir {

SimulatorBackend::SimulatorBackend()
    : SimulatorBackend(std::make_shared<BoxSimulator>())
{
}

SimulatorBackend::SimulatorBackend(std::shared_ptr<BoxSimulator> box)
    : SimulatorBackend(std::vector<std::shared_ptr<BoxSimulator>>{std::move(box)})
{
}

SimulatorBackend::SimulatorBackend(std::vector<std::shared_ptr<BoxSimulator>> boxes)
    : boxes_(std::move(boxes))
{
    // A box may be plugged from any thread; the handler runs on ours.
    for (const auto& box : boxes_)
        listenerIds_.push_back(box->AddPlugListener([this] { Notify(); }));
}

SimulatorBackend::~SimulatorBackend()
{
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->RemovePlugListener(listenerIds_[i]);
}

std::vector<std::shared_ptr<BoxSimulator>> SimulatorBackend::MakeBoxes(int count)
{
    std::vector<std::shared_ptr<BoxSimulator>> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back(std::make_shared<BoxSimulator>());
    return boxes;
}

std::string SimulatorBackend::PathOf(std::size_t index)
{
    return "sim:" + std::to_string(index + 1);
}

std::string SimulatorBackend::SerialOf(std::size_t index)
{
    char serial[16];
    std::snprintf(serial, sizeof serial, "SIM%04u", static_cast<unsigned>((index + 1) % 10000));
    return serial;
}

void SimulatorBackend::Notify()
{
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            if (handler_)
                handler_();
        },
        Qt::QueuedConnection);
}

std::vector<HidDeviceInfo> SimulatorBackend::enumerate()
{
    std::vector<HidDeviceInfo> found;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->IsPlugged())
            found.push_back({proto::VendorId, proto::ProductId, PathOf(i), SerialOf(i)});
    return found;
}

std::unique_ptr<HidDevice> SimulatorBackend::OpenBox(std::size_t index)
{
    return std::make_unique<SimulatedDevice>(
        boxes_[index],
        HidDeviceInfo{proto::VendorId, proto::ProductId, PathOf(index), SerialOf(index)});
}

std::unique_ptr<HidDevice> SimulatorBackend::open(std::uint16_t vendorId, std::uint16_t productId)
{
    if (vendorId != proto::VendorId || productId != proto::ProductId)
        return nullptr;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->IsPlugged())
            return OpenBox(i);
    return nullptr;
}

std::unique_ptr<HidDevice> SimulatorBackend::openPath(const std::string& path, OpenError* error)
{
    OpenError unused = OpenError::None;
    OpenError& why = error != nullptr ? *error : unused;
    why = OpenError::None;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (PathOf(i) == path && boxes_[i]->IsPlugged())
            return OpenBox(i);
    }
    why = OpenError::NotFound;
    return nullptr;
}

void SimulatorBackend::setChangeHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

bool SimulatorBackend::stillAttached(const HidDevice& device)
{
    const auto* simulated = dynamic_cast<const SimulatedDevice*>(&device);
    if (simulated == nullptr)
        return false;
    for (const auto& box : boxes_)
        if (&simulated->box() == box.get())
            return box->IsPlugged() && simulated->generation() == box->Generation();
    return false;
}

void SimulatorBackend::otherDeviceChanged()
{
    Notify();
}

void SimulatorBackend::unplug()
{
    box()->Unplug();
}

void SimulatorBackend::replug()
{
    box()->Replug();
}

} // namespace zevir
