#include "link/HidApiBackend.h"

#include <hidapi/hidapi.h>

#include "link/HidApiDevice.h"
#include "link/UdevMonitor.h"

namespace zevir {

HidApiBackend::HidApiBackend() : initialised_(hid_init() == 0)
{
    monitor_ = std::make_unique<UdevMonitor>();
}

HidApiBackend::~HidApiBackend()
{
    monitor_.reset();
    if (initialised_)
        hid_exit();
}

std::vector<HidDeviceInfo> HidApiBackend::enumerate()
{
    std::vector<HidDeviceInfo> found;
    if (!initialised_)
        return found;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d != nullptr; d = d->next)
        found.push_back({d->vendor_id, d->product_id});
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidDevice> HidApiBackend::open(std::uint16_t vendorId, std::uint16_t productId)
{
    if (!initialised_)
        return nullptr;
    hid_device* handle = hid_open(vendorId, productId, nullptr);
    if (handle == nullptr)
        return nullptr;
    return std::make_unique<HidApiDevice>(handle, HidDeviceInfo{vendorId, productId});
}

void HidApiBackend::setChangeHandler(std::function<void()> handler)
{
    monitor_->setHandler(std::move(handler));
}

}  // namespace zevir
